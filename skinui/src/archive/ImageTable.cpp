#include "archive/ImageTable.h"

namespace SkinUI {

ImagePtr CImageTable::Find(std::wstring_view name) const {
    const auto it = images_.find(name);
    return it == images_.end() ? nullptr : it->second;
}

void CImageTable::Set(std::wstring_view name, ImagePtr image) {
    images_.insert_or_assign(std::wstring(name), std::move(image));
}

CImageTable& SharedImageTable() {
    static CImageTable table;
    return table;
}

}  // namespace SkinUI
