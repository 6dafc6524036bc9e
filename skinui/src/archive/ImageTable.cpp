/*
 * Maps names to shared images, looked up by string_view without copying. Set replaces a same-named
 * entry, and one table serves the whole process.
 */
#include "archive/ImageTable.h"

namespace SkinUI {

ImagePtr ImageTable::Find(std::wstring_view name) const {
    const auto it = images_.find(name);
    return it == images_.end() ? nullptr : it->second;
}

void ImageTable::Set(std::wstring_view name, ImagePtr image) {
    images_.insert_or_assign(std::wstring(name), std::move(image));
}

ImageTable& SharedImageTable() {
    static ImageTable table;
    return table;
}

}  // namespace SkinUI
