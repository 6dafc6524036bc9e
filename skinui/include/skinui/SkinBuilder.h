#pragma once
// Turns a window description into resources (fonts, default attribute
// lists, pictures, language strings), window attributes and a tree of
// controls. Used on the user-interface thread.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "skinui/ControlUI.h"
#include "skinui/SkinMarkup.h"

namespace SkinUI {

class CWindowUIManager;

// Makes the controls the framework does not know by element name.
class IDialogBuilderCallback {
public:
    virtual std::unique_ptr<CControlUI> CreateCustomControl(std::wstring_view name) = 0;
    virtual ~IDialogBuilderCallback() = default;
};

// A control of the framework's own element names ("Label", "VBox", ...);
// null for names it does not make.
std::unique_ptr<CControlUI> CreateFrameworkControl(std::wstring_view elementName);
// The frame-sequence controls ("SequenceLabel", "SequenceButton", any case)
// for a window's custom-control factory; null for any other name.
std::unique_ptr<CControlUI> CreateSequenceControl(std::wstring_view elementName);

class CSkinBuilder {
public:
    CSkinBuilder() = default;

    // The source is a markup text starting with "<", a file name of the
    // skin, or, with a resource `type` ("xml"), the decimal id of the
    // executable's resource of that type; includes read the same way.
    // Returns the first top-level control, owned by the caller; null when
    // the description cannot be read or makes no control.
    std::unique_ptr<CControlUI> Create(std::wstring_view source, std::wstring_view type = {},
                                       IDialogBuilderCallback* callback = nullptr,
                                       CWindowUIManager* manager = nullptr);
    // Builds the top-level controls into `parent` (a container) and returns
    // the first of them, owned by the parent.
    CControlUI* Create(std::wstring_view source, std::wstring_view type,
                       IDialogBuilderCallback* callback, CWindowUIManager* manager,
                       CControlUI* parent);

    const CSkinMarkup& GetMarkup() const { return markup_; }
    const std::wstring& GetLastErrorMessage() const { return markup_.GetLastErrorMessage(); }
    const std::wstring& GetLastErrorLocation() const { return markup_.GetLastErrorLocation(); }

private:
    bool Load(std::wstring_view source);
    void ApplyResources(const CSkinMarkupNode& root);
    // Loads `source` and builds its top-level controls as BuildChildren does,
    // with the source on the include chain meanwhile; builds nothing when the
    // description cannot be read.
    void BuildSource(std::wstring_view source, CControlUI* parent,
                     std::vector<std::unique_ptr<CControlUI>>* topLevel, CControlUI** first);
    // Builds the children of `node`: into `parent`, or, without one, into
    // `topLevel`. False when the parent cannot hold children.
    bool BuildChildren(const CSkinMarkupNode& node, CControlUI* parent,
                       std::vector<std::unique_ptr<CControlUI>>* topLevel, CControlUI** first);
    void Include(const CSkinMarkupNode& node, CControlUI* parent,
                 std::vector<std::unique_ptr<CControlUI>>* topLevel);

    CSkinMarkup markup_;
    std::wstring type_;
    IDialogBuilderCallback* callback_ = nullptr;
    CWindowUIManager* manager_ = nullptr;
    // What one window's build shares with the builders of its includes.
    struct IncludeScope {
        // The descriptions being built, outermost first: an Include of one
        // of them would never end.
        std::vector<std::wstring> chain;
        int included = 0;  // descriptions built through includes so far
    };
    IncludeScope* scope_ = nullptr;
};

}  // namespace SkinUI
