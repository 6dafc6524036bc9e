#pragma once
// Fonts by id (kept as decimal text, as the markup writes them), plus the
// default font of a table.
#include <map>
#include <optional>
#include <string>

#include "skinui/FontEntry.h"

namespace SkinUI {

class FontTable {
public:
    const TFontEntry* Find(int id) const;
    const TFontEntry* Set(int id, TFontEntry entry);
    void SetDefault(TFontEntry entry) { default_ = std::move(entry); }
    const TFontEntry* Default() const { return default_ ? &*default_ : nullptr; }

private:
    std::map<std::wstring, TFontEntry, std::less<>> fonts_;
    std::optional<TFontEntry> default_;
};

FontTable& SharedFontTable();

// A font entry as the builder describes it; the face is cut to what the
// system's face buffer holds.
TFontEntry MakeFontEntry(std::wstring_view face, int size, bool bold, bool underline, bool italic);

}  // namespace SkinUI
