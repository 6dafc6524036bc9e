/*
 * Builds the frame record for the installer's skinned windows and adjusts the style bits of a
 * created window.
 */
#include "ui/InstallerSkin.h"

#include "platform/ui/Window.h"

namespace ui = platform::ui;

SkinUI::TSkinFrameRecord MakeSkinFrameRecord(std::wstring_view markupName) {
    SkinUI::TSkinFrameRecord record;
    record.SkinSource = SkinUI::kSkinSourceArchiveResource;
    record.nResourceId = kInstallerSkinResourceId;
    record.sSkinMarkupName = markupName;
    // The class name is the markup name up to its first dot. For example, "message.xml" gives
    // "message", and a name without a dot is kept whole.
    record.sWindowClassName = markupName.substr(0, markupName.find(L'.'));
    return record;
}

void ApplyInstallerWindowStyles(ui::WindowHandle window) {
    ui::SetWindowStyle(
        window, (ui::GetWindowStyle(window) & ~kInstallerStylesCleared) | kInstallerStylesSet);
    // Drops the topmost extended style while the other extended bits stay.
    ui::SetWindowExStyle(window, ui::GetWindowExStyle(window) & ~ui::kExStyleTopmost);
}
