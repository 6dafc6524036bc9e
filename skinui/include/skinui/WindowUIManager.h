#pragma once
// The one facade of a skinned window: the process-wide skin source (resource
// path, the open skin archive), the window's picture and font tables beside
// the shared ones, default attribute lists, language strings, window
// attributes, the control tree with its layout and painting. One manager per
// window, used from the user-interface thread only; the process-wide
// settings are unsynchronised and belong to that thread too.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/DeviceContext.h"
#include "skinui/FontEntry.h"
#include "skinui/ImageData.h"
#include "skinui/SkinArchive.h"
#include "skinui/WindowSettings.h"

namespace SkinUI {

class CControlUI;
class CImageTable;
class CFontTable;
struct TNotifyMsg;

// Receives the framework's notifications ("tabselect", ...).
class INotifyUI {
public:
    virtual void OnNotify(TNotifyMsg& msg) = 0;
    virtual ~INotifyUI() = default;
};

struct TNotifyMsg {
    std::wstring sType;
    std::wstring sVirtualWnd;
    CControlUI* pSender = nullptr;
    std::uint32_t dwTimestamp = 0;
    platform::ui::Point ptMouse;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
};

class CWindowUIManager {
public:
    CWindowUIManager();
    ~CWindowUIManager();
    CWindowUIManager(const CWindowUIManager&) = delete;
    CWindowUIManager& operator=(const CWindowUIManager&) = delete;

    // Process-wide resource settings.
    static void SetInstance(std::uintptr_t instance);
    static std::uintptr_t GetInstance();
    static std::uintptr_t GetResourceInstance();
    static std::wstring GetInstancePath();
    static void SetResourcePath(std::wstring_view path);
    static const std::wstring& GetResourcePath();
    static void SetResourceArchive(const void* bytes, std::size_t length);
    static void SetResourceArchive(std::wstring_view name, bool keepOpen);
    static const std::wstring& GetResourceArchiveName();
    static bool IsArchiveKeptOpen();
    static CSkinArchive* GetArchiveHandle();
    // Forgets the skin source (archive, path): for tools and tests that load
    // several skins in one process.
    static void ResetResourcesForTesting();

    // Pictures. The key is the name as written; a second request with another
    // mask or type gets the first record.
    static ImagePtr LoadImage(std::wstring_view name, std::wstring_view type, std::uint32_t mask);
    ImagePtr AddImage(std::wstring_view name, std::wstring_view type, std::uint32_t mask,
                      bool shared);
    ImagePtr GetImage(std::wstring_view name) const;
    ImagePtr GetImageEx(std::wstring_view name, std::wstring_view type, std::uint32_t mask);
    void SetForceSharedResources(bool force) { forceShared_ = force; }

    // Fonts, keyed by id; -1 and unknown ids mean the default font.
    const TFontEntry* AddFont(int id, std::wstring_view face, int size, bool bold, bool underline,
                              bool italic, bool shared);
    void SetDefaultFont(std::wstring_view face, int size, bool bold, bool underline, bool italic,
                        bool shared);
    const TFontEntry& GetFontInfo(int id) const;
    const TFontEntry& GetDefaultFontInfo() const;

    // Default attribute lists per element name, the window's own first.
    void AddDefaultAttributeList(std::wstring_view control, std::wstring_view list, bool shared);
    const std::wstring* GetDefaultAttributeList(std::wstring_view control) const;

    // Language strings, process-wide: a new text replaces an older one.
    static void AddMultiLanguageString(int id, std::wstring_view text);
    static const std::wstring* GetMultiLanguageString(int id);
    static void RemoveAllMultiLanguageStrings();

    void SetWindowAttribute(std::wstring_view name, std::wstring_view value);
    const CWindowSettings& GetWindowSettings() const { return settings_; }
    const std::wstring* GetWindowCustomAttribute(std::wstring_view name) const;

    // The control tree. The manager owns the root.
    void AttachRoot(std::unique_ptr<CControlUI> root);
    CControlUI* GetRoot() const { return root_.get(); }
    CControlUI* FindControl(std::wstring_view name) const;
    CControlUI* FindControl(platform::ui::Point point) const;
    void NeedUpdate() { layoutNeeded_ = true; }
    bool IsLayoutNeeded() const { return layoutNeeded_; }
    void Invalidate(const platform::ui::Rect&) {}
    // Lays the tree out over the client rectangle when asked, then paints
    // `area` of it.
    void Paint(platform::ui::DeviceContext& dc, const platform::ui::Rect& client,
               const platform::ui::Rect& area);
    void Layout(const platform::ui::Rect& client);

    // Options sharing a group name; an option leaves when it is destroyed.
    void AddOptionGroup(std::wstring_view group, CControlUI* option);
    const std::vector<CControlUI*>& GetOptionGroup(std::wstring_view group) const;
    void RemoveOptionGroup(std::wstring_view group, CControlUI* option);

    void AddNotifier(INotifyUI* notifier);
    void RemoveNotifier(INotifyUI* notifier);
    void SendNotify(CControlUI* sender, std::wstring_view type, std::uintptr_t wParam = 0,
                    std::intptr_t lParam = 0);

private:
    void RegisterNames(CControlUI* control);

    std::unique_ptr<CImageTable> images_;
    std::unique_ptr<CFontTable> fonts_;
    std::map<std::wstring, std::wstring, std::less<>> defaultAttributes_;
    CWindowSettings settings_;
    // Before the root: options leave their group while the tree is destroyed.
    std::map<std::wstring, std::vector<CControlUI*>, std::less<>> optionGroups_;
    std::unique_ptr<CControlUI> root_;
    std::map<std::wstring, CControlUI*, std::less<>> names_;
    std::vector<INotifyUI*> notifiers_;
    bool forceShared_ = false;
    bool layoutNeeded_ = true;
};

}  // namespace SkinUI
