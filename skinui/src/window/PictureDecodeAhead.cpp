/*
 * Runs a picture decode on its own thread and keeps the future under the picture's name and mask
 * until a draw takes it. Take waits for the result and drops the entry.
 */
#include "window/PictureDecodeAhead.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace SkinUI {

void PictureDecodeAhead::Start(std::wstring_view name, std::uint32_t mask,
                               std::vector<std::byte> bytes, double pictureScale) {
    try {
        // The bytes are moved into the task, so the thread reads only its own copy. If the thread
        // cannot start, nothing is recorded.
        std::future<ImagePtr> picture =
            std::async(std::launch::async, [bytes = std::move(bytes), mask, pictureScale] {
                return DecodeImage(bytes, mask, pictureScale);
            });
        pending_.push_back(Pending{std::wstring(name), mask, std::move(picture)});
    } catch (const std::system_error&) {
        // No thread: the first draw decodes it.
    }
}

ImagePtr PictureDecodeAhead::Take(std::wstring_view name, std::uint32_t mask) {
    const auto found = std::find_if(pending_.begin(), pending_.end(), [&](const Pending& p) {
        return p.mask == mask && p.name == name;
    });
    if (found == pending_.end()) {
        return nullptr;
    }
    // `get` blocks until the decode finishes. Erasing the entry makes a second Take for the same
    // name and mask return null.
    ImagePtr picture = found->picture.get();
    pending_.erase(found);
    return picture;
}

}  // namespace SkinUI
