/*
 * Renders one skin window to a PNG without a real window. It sets the resource source (compiled-in
 * archive, .7z file or folder), optionally loads a language, builds the control tree from the
 * markup and lays it out at the given size or the markup's own. Tab selections and then attribute
 * overrides follow before painting onto an off-screen surface and saving it, with an optional
 * clipped-text check at the end. Resources must be set before the builder runs and selections need
 * the layout; each failure returns its exit code with message set.
 */
#include "SkinRender.h"

#include "platform/Files.h"
#include "platform/Modules.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/ui/DeviceContext.h"
#include "platform/ui/DisplayScale.h"
#include "skinui/LogicalPixels.h"
#include "skinui/SkinBuilder.h"
#include "skinui/TabLayoutUI.h"
#include "skinui/TextFit.h"
#include "skinui/WindowUIManager.h"
#include "ui/Language.h"

namespace skin_render {
namespace {

using SkinUI::CWindowUIManager;

bool EndsWith7z(const std::string& path) {
    // Compares the last three characters ignoring case, so "skin.7Z" counts; ".7z" alone does not,
    // since the length must exceed 3.
    return path.size() > 3 &&
           platform::EqualsIgnoreCase(
               platform::MultiByteToWide(path.substr(path.size() - 3), platform::kCodePageUtf8),
               L".7z");
}

// The texts that say the markup file itself is missing, not wrong.
bool IsMissingFileError(const std::wstring& error) {
    // Exact builder texts that separate a missing markup file (kMissingFile) from a malformed one
    // (kMarkupError).
    return error == L"Error opening file" || error == L"Could not find ziped file" ||
           error == L"Error opening zip file";
}

// The installer's own skin, compiled in as resource "ZIPRES" 147.
constexpr std::uint32_t kBuiltinSkinResource = 147;

// The controls the installer's windows add to the framework's own.
class InstallerControls : public SkinUI::IDialogBuilderCallback {
public:
    // Every custom control name the markup uses is handed to CreateSequenceControl.
    std::unique_ptr<SkinUI::CControlUI> CreateCustomControl(std::wstring_view name) override {
        return SkinUI::CreateSequenceControl(name);
    }
};

std::string Utf8(std::wstring_view text) {
    return platform::WideToMultiByte(text, platform::kCodePageUtf8);
}

// One line per text that does not fit; empty when all fit.
std::string DescribeClippedTexts(SkinUI::CWindowUIManager& manager) {
    std::string report;
    for (const SkinUI::ClippedText& clipped : SkinUI::FindClippedTexts(manager)) {
        // Gives lines such as: Title: "Install" needs 120 px of width, has 96.
        report += Utf8(clipped.control) + ": \"" + Utf8(clipped.text) + "\" needs " +
                  std::to_string(clipped.needed) + " px " +
                  (clipped.height ? "of height" : "of width") + ", has " +
                  std::to_string(clipped.available) + "\n";
    }
    return report;
}

}  // namespace

int RenderSkinWindow(const RenderOptions& options, std::string& message) {
    // Applied before any resource, layout or size work, and refused outside 1 to 3 just as the
    // option parser refuses it.
    if (options.scale && !platform::ui::SetDisplayScale(*options.scale)) {
        message = "the scale must lie in 1 to 3";
        return kMarkupError;
    }
    // Converted even with --builtin, where it stays empty and unused.
    const std::wstring skin = platform::FromHostPath(options.skin);
    std::string archive;
    if (options.builtin) {
        const auto bytes = platform::FindResource(L"ZIPRES", kBuiltinSkinResource);
        if (bytes.empty()) {
            message = "this skin-render has no built-in skin";
            return kMissingFile;
        }
        CWindowUIManager::SetResourceArchive(bytes.data(), bytes.size());
    } else if (EndsWith7z(options.skin)) {
        const auto bytes = platform::ReadFileBytes(skin);
        if (!bytes) {
            message = "no skin archive at " + options.skin;
            return kMissingFile;
        }
        // archive lives until this function returns, so the pointer given to SetResourceArchive
        // stays valid through building and painting.
        archive = *bytes;
        CWindowUIManager::SetResourceArchive(archive.data(), archive.size());
    } else {
        if (!platform::DirectoryExists(skin)) {
            message = "no skin folder at " + options.skin;
            return kMissingFile;
        }
        CWindowUIManager::SetResourcePath(skin);
    }
    if (!options.language.empty()) {
        if (!LanguageTableHas(options.language)) {
            message = "the skin's language table has no texts in " + Utf8(options.language);
            return kMissingFile;
        }
        // LanguageTableHas was checked first, so the result of loading is not needed.
        static_cast<void>(LoadLanguage(0, options.language));
    }
    CWindowUIManager manager;
    SkinUI::CSkinBuilder builder;
    InstallerControls controls;
    const std::wstring markup = platform::MultiByteToWide(options.markup, platform::kCodePageUtf8);
    auto root = builder.Create(markup, {}, &controls, &manager);
    if (!root) {
        const std::wstring& error = builder.GetLastErrorMessage();
        message = error.empty() ? "the markup makes no control"
                                : platform::WideToMultiByte(error, platform::kCodePageUtf8);
        if (!builder.GetLastErrorLocation().empty()) {
            message += " at: " + platform::WideToMultiByte(builder.GetLastErrorLocation(),
                                                           platform::kCodePageUtf8);
        }
        // Only the known missing-file texts give kMissingFile; any other builder failure is a
        // markup error.
        return IsMissingFileError(error) ? kMissingFile : kMarkupError;
    }
    manager.AttachRoot(std::move(root));
    // An explicit --size is passed through ScaleSize; otherwise the markup's initial size is used,
    // and a zero or negative result is refused below.
    const platform::ui::Size size =
        options.size ? SkinUI::ScaleSize(*options.size) : manager.GetWindowSettings().initSize;
    if (size.width <= 0 || size.height <= 0) {
        message = "the window has no size: give --size WxH";
        return kMarkupError;
    }
    const platform::ui::Rect client{0, 0, size.width, size.height};
    // Layout runs before tab selection and attribute changes, which act on the laid-out controls.
    manager.Layout(client);
    for (const auto& [name, page] : options.selections) {
        SkinUI::CControlUI* control = manager.FindControl(name);
        auto* tabs = control == nullptr
                         ? nullptr
                         : static_cast<SkinUI::CTabLayoutUI*>(control->GetInterface(L"TabLayout"));
        // A name that is not found, is not a tab layout, or whose SelectItem refuses the page
        // stops the render.
        if (tabs == nullptr || !tabs->SelectItem(page, false)) {
            message = "no tab layout " + platform::WideToMultiByte(name, platform::kCodePageUtf8) +
                      " with page " + std::to_string(page);
            return kMarkupError;
        }
    }
    for (const auto& [name, attribute, value] : options.attributes) {
        SkinUI::CControlUI* control = manager.FindControl(name);
        if (control == nullptr) {
            message = "no control " + platform::WideToMultiByte(name, platform::kCodePageUtf8);
            return kMarkupError;
        }
        // Applied after page selection, in the options' order, so a later override of the same
        // attribute wins.
        control->SetAttribute(attribute, value);
    }
    platform::ui::Surface surface(size.width, size.height);
    platform::ui::DeviceContext dc(surface);
    // Marks the tree for update, then paints the whole client area onto the surface.
    manager.NeedUpdate();
    manager.Paint(dc, client, client);
    // A failed save is reported under kMissingFile as well.
    if (!surface.savePng(options.output)) {
        message = "cannot write " + options.output;
        return kMissingFile;
    }
    // The check runs after the PNG is saved, so the image exists even when kClippedText is
    // returned.
    if (options.checkFit) {
        message = DescribeClippedTexts(manager);
        if (!message.empty()) {
            // Drops the final line feed of the last report line.
            message.pop_back();
            return kClippedText;
        }
    }
    return kRendered;
}

}  // namespace skin_render
