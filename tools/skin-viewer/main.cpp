// skin-viewer: opens one window of a skin, centred, with its shadow, and
// prints every notification it receives (see ViewerFrame.h); a click on
// "closebtn" (or Alt+F4) closes it with exit code 0.
//   skin-viewer <skin folder or .7z archive | --builtin> <markup file>
//               [--select <tab layout name>=<page> ...] [--scale S]
// Exit codes: 0 closed, 2 a bad command line or a missing skin; a markup
// that makes no window shows the framework's failure box and exits with 1.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ViewerFrame.h"
#include "platform/Files.h"
#include "platform/Modules.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/ui/DisplayScale.h"
#include "platform/ui/Icon.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Ui.h"
#include "skinui/TabLayoutUI.h"
#include "skinui/WindowUIManager.h"
#include "skinui/WndShadow.h"

namespace {

using quibex::tools::ViewerFrame;
using SkinUI::CWindowUIManager;

constexpr int kBadUsage = 2;
constexpr std::uint32_t kProgramIcon = 145;
constexpr char kUsage[] =
    "usage: skin-viewer <skin folder or .7z archive | --builtin> <markup file> "
    "[--select <tab layout name>=<page> ...] [--scale S]\n";

struct ViewerOptions {
    std::string skin;  // "--builtin" or a host path
    std::string markup;
    std::vector<std::pair<std::wstring, int>> selections;
    std::optional<double> scale;  // 1 to 3; else the desktop's
};

bool ParseOptions(int argc, char** argv, ViewerOptions& options) {
    if (argc < 3) {
        return false;
    }
    options.skin = argv[1];
    options.markup = argv[2];
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--scale" && i + 1 < argc) {
            options.scale = platform::ui::ParseDisplayScale(argv[++i]);
            if (!options.scale) {
                return false;
            }
            continue;
        }
        if (arg != "--select" || i + 1 >= argc) {
            return false;
        }
        const std::string selection = argv[++i];
        const std::size_t equals = selection.rfind('=');
        if (equals == std::string::npos || equals == 0 || equals + 1 >= selection.size()) {
            return false;
        }
        char* end = nullptr;
        const long page = std::strtol(selection.c_str() + equals + 1, &end, 10);
        if (*end != '\0' || page < 0 || page > 1000) {
            return false;
        }
        options.selections.emplace_back(platform::Utf8ToWide(selection.substr(0, equals)),
                                        static_cast<int>(page));
    }
    return true;
}

bool EndsWith7z(const std::string& path) {
    return path.size() > 3 &&
           platform::EqualsIgnoreCase(platform::Utf8ToWide(path.substr(path.size() - 3)), L".7z");
}

// Opens the skin the way the installer's windows find theirs; the source
// the frame is to use, or 0 when there is no such skin.
int OpenSkin(const std::string& skin, std::string& archive) {
    if (skin == "--builtin") {
        // The frame loads the archive resource itself, as the installer's do.
        return platform::FindResource(L"ZIPRES", ViewerFrame::kArchiveResourceId).empty()
                   ? 0
                   : SkinUI::kSkinSourceArchiveResource;
    }
    const std::wstring path = platform::FromHostPath(skin);
    if (EndsWith7z(skin)) {
        const auto bytes = platform::ReadFileBytes(path);
        if (!bytes) {
            return 0;
        }
        archive = *bytes;
        CWindowUIManager::SetResourceArchive(archive.data(), archive.size());
        return SkinUI::kSkinSourceArchiveResource;
    }
    if (!platform::DirectoryExists(path)) {
        return 0;
    }
    CWindowUIManager::SetResourcePath(path);
    return SkinUI::kSkinSourceFolder;
}

}  // namespace

int main(int argc, char** argv) {
    ViewerOptions options;
    if (!ParseOptions(argc, argv, options)) {
        std::fputs(kUsage, stderr);
        return kBadUsage;
    }
    const platform::ui::UiStartResult started = platform::ui::InitializeUi();
    if (!started.ok) {
        std::fprintf(stderr, "skin-viewer: %s\n", started.message.c_str());
        return 1;
    }
    if (options.scale && !platform::ui::SetDisplayScale(*options.scale)) {
        std::fputs(kUsage, stderr);
        return kBadUsage;
    }
    std::string archive;  // the open archive reads from these bytes
    const int source = OpenSkin(options.skin, archive);
    if (source == 0) {
        std::fprintf(stderr, "skin-viewer: no skin at %s\n", options.skin.c_str());
        return kBadUsage;
    }
    CWndShadow::Initialize(0);

    ViewerFrame frame(source, platform::Utf8ToWide(options.markup));
    const std::wstring title = quibex::tools::WindowClassOf(platform::Utf8ToWide(options.markup));
    if (frame.Create(platform::ui::WindowHandle::None, title, platform::ui::kStyleOverlappedWindow,
                     0) == platform::ui::WindowHandle::None) {
        std::fprintf(stderr, "skin-viewer: the window cannot be made\n");
        return 1;
    }
    for (const auto& [name, page] : options.selections) {
        SkinUI::CControlUI* control = frame.GetManager().FindControl(name);
        auto* tabs = control == nullptr
                         ? nullptr
                         : static_cast<SkinUI::CTabLayoutUI*>(control->GetInterface(L"TabLayout"));
        if (tabs == nullptr || !tabs->SelectItem(page, false)) {
            std::fprintf(stderr, "skin-viewer: no tab layout %s with page %d\n",
                         platform::WideToUtf8(name).c_str(), page);
            return kBadUsage;
        }
    }
    if (!platform::FindResource(L"ICON", kProgramIcon).empty()) {
        frame.SetIcon(kProgramIcon);
    }
    frame.CenterWindow();
    frame.ShowModal();
    return 0;
}
