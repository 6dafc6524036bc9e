// Picture strings ("file='a.png' dest='0,0,9,9' ..."): any text reads
// without reading past its end and keeps its values in range, and a string
// written from values reads back as those values. The first byte chooses:
// even, the rest is a picture string as written in a skin; odd, the rest
// gives the values of a string to write.

#include <cstdint>
#include <string>

#include "FuzzInput.h"
#include "markup/AttributeValues.h"
#include "skinui/ImageDraw.h"

using namespace quibex::fuzz;
using SkinUI::TImageDraw;

namespace {

constexpr const char* kTarget = "picture_string";

std::wstring RectText(const platform::ui::Rect& r) {
    return std::to_wstring(r.left) + L"," + std::to_wstring(r.top) + L"," +
           std::to_wstring(r.right) + L"," + std::to_wstring(r.bottom);
}

// A file name that a picture string can carry: no quote, not empty.
std::wstring FileName(std::string_view bytes) {
    std::wstring name = WideFromUtf8(bytes);
    std::erase(name, L'\'');
    return name.empty() ? std::wstring(L"a.png") : name;
}

int Number(FuzzInput& input) {
    return static_cast<int>(input.Range(0, 20000)) - 10000;
}

void CheckWritten(FuzzInput& input) {
    const std::wstring file = FileName(input.Until('\x01'));
    const platform::ui::Rect dest{Number(input), Number(input), Number(input), Number(input)};
    const platform::ui::Rect source{Number(input), Number(input), Number(input), Number(input)};
    const platform::ui::Rect corner{Number(input), Number(input), Number(input), Number(input)};
    const std::uint32_t mask = input.Range(0, 0xFFFFFF) << 8 | input.Byte();
    const int fade = static_cast<int>(input.Range(0, 255));
    const bool hole = input.Byte() & 1;
    const bool xtiled = input.Byte() & 1;
    const bool ytiled = input.Byte() & 1;
    wchar_t maskText[16];
    std::swprintf(maskText, 16, L"#%08X", mask);
    const std::wstring text =
        L"file='" + file + L"' dest='" + RectText(dest) + L"' source='" + RectText(source) +
        L"' corner='" + RectText(corner) + L"' mask='" + maskText + L"' fade='" +
        std::to_wstring(fade) + L"' hole='" + (hole ? L"true" : L"false") + L"' xtiled='" +
        (xtiled ? L"true" : L"false") + L"' ytiled='" + (ytiled ? L"true" : L"false") + L"'";
    TImageDraw draw(text);
    SkinUI::ParseImageDrawString(text, draw);
    QUIBEX_FUZZ_CHECK(kTarget, draw.sImageName == file, "the file name reads back different");
    QUIBEX_FUZZ_CHECK(kTarget,
                      draw.rcDest == dest && draw.rcSource == source && draw.rcCorner == corner,
                      "a rectangle reads back different");
    QUIBEX_FUZZ_CHECK(kTarget, draw.dwMask == mask, "the mask reads back different");
    QUIBEX_FUZZ_CHECK(kTarget, draw.uFade == fade, "the fade reads back different");
    QUIBEX_FUZZ_CHECK(kTarget,
                      draw.bHole == hole && draw.bTiledX == xtiled && draw.bTiledY == ytiled,
                      "a switch reads back different");
    QUIBEX_FUZZ_CHECK(kTarget, !draw.bResource, "a file picture reads as a resource");
}

void CheckAnyText(std::string_view bytes) {
    const std::wstring text = WideFromUtf8(bytes);
    TImageDraw draw(text);
    SkinUI::ParseImageDrawString(text, draw);
    QUIBEX_FUZZ_CHECK(kTarget, draw.sDrawString == text, "reading changed the string as written");
    QUIBEX_FUZZ_CHECK(kTarget, draw.sImageName.size() <= text.size(),
                      "the picture name is longer than the string");
    // Reading is a function of the text alone.
    TImageDraw again(text);
    SkinUI::ParseImageDrawString(text, again);
    QUIBEX_FUZZ_CHECK(kTarget,
                      again.sImageName == draw.sImageName && again.rcDest == draw.rcDest &&
                          again.dwMask == draw.dwMask && again.uFade == draw.uFade,
                      "the same string reads two ways");
    // The value readers the string uses, on the raw text.
    int list[4] = {};
    SkinUI::ParseIntList(text, list);
    (void)SkinUI::ParseColor(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    if (input.Byte() % 2 == 0) {
        CheckAnyText(input.Rest());
    } else {
        CheckWritten(input);
    }
    return 0;
}
