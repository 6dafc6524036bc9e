#pragma once
// Decoded pictures by name. Entries are shared pointers: replacing one
// leaves the old picture alive for the controls that still draw it.
#include <map>
#include <string>
#include <string_view>

#include "skinui/ImageData.h"

namespace SkinUI {

class ImageTable {
public:
    ImagePtr Find(std::wstring_view name) const;
    void Set(std::wstring_view name, ImagePtr image);
    void Clear() { images_.clear(); }

private:
    std::map<std::wstring, ImagePtr, std::less<>> images_;
};

// The table every window shares, for the life of the process.
ImageTable& SharedImageTable();

}  // namespace SkinUI
