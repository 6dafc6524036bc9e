#include <cstdint>
#include <memory>

#include "platform/Modules.h"
#include "platform/ui/DeviceContext.h"
#include "platform/ui/Icon.h"
#include "platform/ui/Window.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wcast-align"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wpedantic"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace platform::ui {

namespace {

constexpr wchar_t kIconType[] = L"ICON";

struct FreePixels {
    void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

}  // namespace

Surface LoadIconResource(std::uint32_t id, int size) {
    const auto bytes = platform::FindResource(kIconType, id);
    if (bytes.empty() || size <= 0 || bytes.size() > static_cast<std::size_t>(INT32_MAX)) {
        return Surface();
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    std::unique_ptr<stbi_uc, FreePixels> pixels(
        stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                              static_cast<int>(bytes.size()), &width, &height, &channels, 4));
    if (!pixels || width <= 0 || height <= 0) {
        return Surface();
    }
    const Surface decoded = Surface::fromRgba(pixels.get(), width, height);
    if (width == size && height == size) {
        return decoded;
    }
    Surface scaled(size, size);
    DeviceContext dc(scaled);
    dc.alphaBlend(Rect{0, 0, size, size}, decoded, Rect{0, 0, width, height},
                  BlendFunction{255, true});
    return scaled;
}

bool SetWindowIconFromResource(WindowHandle window, std::uint32_t id) {
    const Surface small = LoadIconResource(id, kSmallIconPixels);
    const Surface big = LoadIconResource(id, kBigIconPixels);
    if (small.isEmpty() || big.isEmpty() || !IsWindow(window)) {
        return false;
    }
    return SetWindowIcon(window, IconSize::Small, small) &&
           SetWindowIcon(window, IconSize::Big, big);
}

}  // namespace platform::ui
