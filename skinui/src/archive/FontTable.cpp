/*
 * Fonts live in a map keyed by the id's decimal text, so both Find and Set turn the id into text
 * with to_wstring first. One table serves the whole process as a function-local static.
 * MakeFontEntry builds the entry and its platform font together, and reads the font's metrics
 * right after creating it.
 */
#include "archive/FontTable.h"

#include "skinui/LogicalPixels.h"

namespace SkinUI {

const TFontEntry* FontTable::Find(int id) const {
    const auto it = fonts_.find(std::to_wstring(id));
    return it == fonts_.end() ? nullptr : &it->second;
}

const TFontEntry* FontTable::Set(int id, TFontEntry entry) {
    // A repeated id overwrites the entry in place. The returned address points into the map node,
    // which std::map never moves.
    auto [it, added] = fonts_.insert_or_assign(std::to_wstring(id), std::move(entry));
    (void)added;
    return &it->second;
}

FontTable& SharedFontTable() {
    static FontTable table;
    return table;
}

TFontEntry MakeFontEntry(std::wstring_view face, int size, bool bold, bool underline, bool italic) {
    TFontEntry entry;
    entry.sFontName = std::wstring(face.substr(0, kMaxFaceNameLength));
    entry.iSize = size;
    entry.bBold = bold;
    entry.bUnderline = underline;
    entry.bItalic = italic;
    platform::ui::FontAttributes attributes;
    attributes.face = entry.sFontName;
    // The entry keeps the size as the skin writes it; the font is made at
    // the display's scale.
    attributes.pixelHeight = ScaleLength(size);
    attributes.bold = bold;
    attributes.underline = underline;
    attributes.italic = italic;
    entry.hFont = platform::ui::Font(attributes);
    entry.tm = entry.hFont.metrics();
    return entry;
}

}  // namespace SkinUI
