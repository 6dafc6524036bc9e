#pragma once
// The installer's built-in skin as the tests see it: the archive compiled
// into this test program through the same resource mechanism as the
// installer, its files, its six window descriptions parsed and its language
// table read.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "MarkupReader.h"
#include "SkinArchiveReader.h"

namespace skintest {

// Names of the window descriptions at the archive's root.
inline const std::vector<std::string> kWindowDescriptions = {
    "mainWnd.xml",       "MessageBox1Wnd.xml", "MessageBox2Wnd.xml", "InstalledPathTipWnd.xml",
    "NetworkTipWnd.xml", "exitTipWnd.xml"};

// The language table: id → language code → text.
using LanguageTable = std::map<int, std::map<std::string, std::string>>;

struct PictureReference {
    std::string window;     // description file
    std::string attribute;  // e.g. "normalimage"
    std::string file;       // picture path as written
};

class BuiltSkin {
public:
    // Read once per test program.
    static const BuiltSkin& Get();

    [[nodiscard]] const ArchiveContents& archive() const { return archive_; }
    // Parse result of a description; tests assert ok before using the root.
    [[nodiscard]] const MarkupParseResult& markup(const std::string& window) const;
    // Every picture any description names, the animation frames expanded.
    [[nodiscard]] std::vector<PictureReference> pictureReferences() const;
    // "language.json" of the archive; empty when it has none or it is no table.
    [[nodiscard]] const LanguageTable& languageTable() const { return languages_; }
    // `text` as a window shows it in `code`: every %{id} token replaced by
    // the table's text; a token without one stays as written.
    [[nodiscard]] std::string shownText(const std::string& text,
                                        const std::string& code = "zh-CN") const;

private:
    BuiltSkin();
    ArchiveContents archive_;
    std::map<std::string, MarkupParseResult> markup_;
    LanguageTable languages_;
};

// Depth-first search for the element whose "name" attribute is name.
[[nodiscard]] const MarkupElement* FindNamed(const MarkupElement& root, const std::string& name);
// The chain of elements from root down to (and including) target.
[[nodiscard]] std::vector<const MarkupElement*> PathTo(const MarkupElement& root,
                                                       const MarkupElement* target);
// Calls visit for root and every element below it.
void ForEachElement(const MarkupElement& root,
                    const std::function<void(const MarkupElement&)>& visit);

}  // namespace skintest
