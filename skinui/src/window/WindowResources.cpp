// The manager's picture, font, default-list and language-string half.
#include <map>

#include "archive/FontTable.h"
#include "archive/ImageTable.h"
#include "archive/PictureScales.h"
#include "archive/SkinFiles.h"
#include "markup/AttributeValues.h"
#include "platform/Files.h"
#include "platform/Modules.h"
#include "skinui/ControlUI.h"
#include "skinui/ImageDraw.h"
#include "skinui/LogicalPixels.h"
#include "skinui/WindowUIManager.h"
#include "window/PictureDecodeAhead.h"
#include "window/SkinResources.h"

namespace SkinUI {
namespace {

// Views the owned vector as a read-only span for DecodeImage. The span refers to the vector, which
// must outlive the call.
std::span<const std::byte> AsBytes(const std::vector<std::byte>& bytes) {
    return bytes;
}

}  // namespace

// Sources are tried in order. The colour type builds the image from the name itself. A non-empty
// type reads the name as a numeric resource id of that type. An empty type asks the skin archive
// for a rendering at the display scale. If all of these yield no bytes and the name is an absolute
// path, the file is read. Returns null when no source gives bytes.
ImagePtr CWindowUIManager::LoadImage(std::wstring_view name, std::wstring_view type,
                                     std::uint32_t mask) {
    if (type == kColorImageType) {
        return MakeColorImage(name);
    }
    std::optional<std::vector<std::byte>> bytes;
    // Stays 1.0 for resources and plain files. Only the archive path reports the scale its
    // rendering was made for, and DecodeImage is told that scale.
    double pictureScale = 1.0;
    if (!type.empty()) {
        const int id = ParseInt(name);
        const auto resource = platform::FindResource(type, static_cast<std::uint32_t>(id));
        if (!resource.empty()) {
            bytes.emplace(resource.begin(), resource.end());
        }
    } else if (auto rendering = ReadSkinPictureForScale(name, GetDisplayScale())) {
        bytes = std::move(rendering->bytes);
        pictureScale = rendering->scale;
    }
    // The last resort reads the name as a file of its own, but only when it is
    // absolute: a relative name would be looked up in whatever folder the
    // installer was started from.
    if ((!bytes || bytes->empty()) && IsAbsoluteWindowsPath(name)) {
        const auto file = platform::ReadFileBytes(name);
        if (file && !file->empty()) {
            const auto* first = reinterpret_cast<const std::byte*>(file->data());
            bytes.emplace(first, first + file->size());
        }
    }
    if (!bytes || bytes->empty()) {
        return nullptr;
    }
    return DecodeImage(AsBytes(*bytes), mask, pictureScale);
}

// Empty names are refused. For archive pictures (empty type), a decode already started by
// DecodeBackgroundAhead is taken first, and otherwise the picture loads synchronously. The image
// is stored under its name in the process-shared table when shared or forceShared_ is set, and in
// this manager's own table otherwise.
ImagePtr CWindowUIManager::AddImage(std::wstring_view name, std::wstring_view type,
                                    std::uint32_t mask, bool shared) {
    if (name.empty()) {
        return nullptr;
    }
    ImagePtr image = type.empty() ? decodeAhead_->Take(name, mask) : nullptr;
    if (!image) {
        image = LoadImage(name, type, mask);
    }
    if (!image) {
        return nullptr;
    }
    image->resType = type;
    image->mask = mask;
    (shared || forceShared_ ? SharedImageTable() : *images_).Set(name, image);
    return image;
}

// The own table is searched first, so a window's image shadows a shared one with the same name.
ImagePtr CWindowUIManager::GetImage(std::wstring_view name) const {
    if (ImagePtr own = images_->Find(name)) {
        return own;
    }
    return SharedImageTable().Find(name);
}

// Starts decoding the root's background picture ahead of the first paint, which AddImage can then
// take. Nothing starts when there is no background, when it names a resource, when it is already
// loaded, or when the archive has no bytes for it.
void CWindowUIManager::DecodeBackgroundAhead() {
    if (!root_ || root_->GetBkImage().empty()) {
        return;
    }
    TImageDraw draw;
    ParseImageDrawString(root_->GetBkImage(), draw);
    if (draw.bResource || draw.sImageName.empty() || GetImage(draw.sImageName)) {
        return;
    }
    auto rendering = ReadSkinPictureForScale(draw.sImageName, GetDisplayScale());
    if (rendering && !rendering->bytes.empty()) {
        decodeAhead_->Start(draw.sImageName, draw.dwMask, std::move(rendering->bytes),
                            rendering->scale);
    }
}

// Lookup comes first, then a load. A new image goes to the own table unless forceShared_ is set.
ImagePtr CWindowUIManager::GetImageEx(std::wstring_view name, std::wstring_view type,
                                      std::uint32_t mask) {
    if (ImagePtr found = GetImage(name)) {
        return found;
    }
    return AddImage(name, type, mask, false);
}

// Stores the entry under id in the shared or the own table, by the same rule as images, and
// returns the table's pointer to it.
const TFontEntry* CWindowUIManager::AddFont(int id, std::wstring_view face, int size, bool bold,
                                            bool underline, bool italic, bool shared) {
    TFontEntry entry = MakeFontEntry(face, size, bold, underline, italic);
    return (shared || forceShared_ ? SharedFontTable() : *fonts_).Set(id, std::move(entry));
}

void CWindowUIManager::SetDefaultFont(std::wstring_view face, int size, bool bold, bool underline,
                                      bool italic, bool shared) {
    TFontEntry entry = MakeFontEntry(face, size, bold, underline, italic);
    (shared || forceShared_ ? SharedFontTable() : *fonts_).SetDefault(std::move(entry));
}

// Falls back from the own default to the shared default, then to a fixed built-in entry (size 12,
// no bold, underline or italic). That entry is built once, on first use.
const TFontEntry& CWindowUIManager::GetDefaultFontInfo() const {
    if (const TFontEntry* own = fonts_->Default()) {
        return *own;
    }
    if (const TFontEntry* shared = SharedFontTable().Default()) {
        return *shared;
    }
    static const TFontEntry system = MakeFontEntry(L"微软雅黑", 12, false, false, false);
    return system;
}

// A negative id skips both tables. An id found in neither table also yields the default, so the
// caller always gets a valid reference.
const TFontEntry& CWindowUIManager::GetFontInfo(int id) const {
    if (id >= 0) {
        if (const TFontEntry* own = fonts_->Find(id)) {
            return *own;
        }
        if (const TFontEntry* shared = SharedFontTable().Find(id)) {
            return *shared;
        }
    }
    return GetDefaultFontInfo();
}

// Shared lists go to the process-wide resources. Own lists replace any earlier list for the same
// control name.
void CWindowUIManager::AddDefaultAttributeList(std::wstring_view control, std::wstring_view list,
                                               bool shared) {
    if (shared || forceShared_) {
        SkinResources::Process().AddSharedDefaultList(control, list);
    } else {
        defaultAttributes_.insert_or_assign(std::wstring(control), std::wstring(list));
    }
}

// The own list shadows the shared one. The result is null when neither has a list for the control.
const std::wstring* CWindowUIManager::GetDefaultAttributeList(std::wstring_view control) const {
    if (const auto own = defaultAttributes_.find(control); own != defaultAttributes_.end()) {
        return &own->second;
    }
    return SkinResources::Process().SharedDefaultList(control);
}

// Names known to WindowSettings set typed fields. Any other name goes to its custom map.
void CWindowUIManager::SetWindowAttribute(std::wstring_view name, std::wstring_view value) {
    settings_.Apply(name, value);
}

// Only the custom map is searched, so names that Apply consumes, such as "size", are never found
// here.
const std::wstring* CWindowUIManager::GetWindowCustomAttribute(std::wstring_view name) const {
    const auto it = settings_.custom.find(name);
    return it == settings_.custom.end() ? nullptr : &it->second;
}

}  // namespace SkinUI
