// Attribute values as the skins write them: colours, integer lists,
// attribute lists and picture strings.
#include <gtest/gtest.h>

#include "skinui/ImageDraw.h"
#include "src/markup/AttributeValues.h"

namespace quibex::test {
namespace {

struct ColorCase {
    const wchar_t* text;
    std::uint32_t argb;
};

TEST(SkinValues, ColoursAreHexadecimalArgb) {
    // A leading "#" or "0x" is optional. Trailing non-hex characters are ignored, and empty text
    // or a lone "#" gives 0.
    const ColorCase kCases[] = {{L"#FFEDF0F4", 0xFFEDF0F4},
                                {L"0xFF1890FF", 0xFF1890FF},
                                {L"FF0000FF", 0xFF0000FF},
                                {L"#80FFFFFFzz", 0x80FFFFFF},
                                {L"", 0},
                                {L"#", 0}};
    for (const ColorCase& c : kCases) {
        EXPECT_EQ(SkinUI::ParseColor(c.text), c.argb);
    }
}

struct ListCase {
    const wchar_t* text;
    int values[4];
};

TEST(SkinValues, IntegerListsSkipOneSeparatorAndMissingNumbersAreZero) {
    const ListCase kCases[] = {
        {L"10", {10, 0, 0, 0}},       {L"1,2,3,4", {1, 2, 3, 4}},
        {L"0,0,10,0", {0, 0, 10, 0}}, {L"1, 2", {1, 2, 0, 0}},
        {L"-5,7", {-5, 7, 0, 0}},     {L"", {0, 0, 0, 0}},
        {L"1,", {1, 0, 0, 0}},        {L"99999999999,1", {0x7FFFFFFF, 1, 0, 0}},
    };
    for (const ListCase& c : kCases) {
        // The output is pre-filled with -1 so that the test proves missing numbers are actually
        // written as 0 rather than left untouched.
        int out[4] = {-1, -1, -1, -1};
        SkinUI::ParseIntList(c.text, out);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(out[i], c.values[i]) << "number " << i;
        }
    }
}

TEST(SkinValues, AttributeListsNeedExactlyOneSpaceBetweenPairs) {
    const struct {
        const wchar_t* list;
        std::vector<std::pair<std::wstring, std::wstring>> pairs;
    } kCases[] = {
        {L"width=\"10\" height=\"20\"", {{L"width", L"10"}, {L"height", L"20"}}},
        {L"width=\"10\"  height=\"20\"", {{L"width", L"10"}}},
        {L"width=\"10\",height=\"20\"", {{L"width", L"10"}}},
        {L"width=10", {}},
        {L"width=\"10", {}},
        {L"", {}},
    };
    for (const auto& c : kCases) {
        std::vector<std::pair<std::wstring, std::wstring>> seen;
        SkinUI::ForEachListedAttribute(
            c.list, [&](std::wstring_view n, std::wstring_view v) { seen.emplace_back(n, v); });
        EXPECT_EQ(seen, c.pairs);
    }
}

TEST(SkinValues, PictureStringsReadPairsUntilSomethingElseFollows) {
    SkinUI::TImageDraw bare;
    // Text with no `key='value'` pairs is taken whole as the picture name.
    SkinUI::ParseImageDrawString(L"res\\mainWnd\\bg1.png", bare);
    EXPECT_EQ(bare.sImageName, L"res\\mainWnd\\bg1.png");

    SkinUI::TImageDraw full;
    SkinUI::ParseImageDrawString(
        L"file='a.png' dest='1,2,3,4' source='5,6,7,8' corner='2,2,2,2' mask='#FFFF00FF' "
        L"fade='128' hole='true' xtiled='true' ytiled='false' hsl='true' other='x'",
        full);
    EXPECT_EQ(full.sImageName, L"a.png");
    EXPECT_EQ(full.rcDest, (platform::ui::Rect{1, 2, 3, 4}));
    EXPECT_EQ(full.rcSource, (platform::ui::Rect{5, 6, 7, 8}));
    EXPECT_EQ(full.rcCorner, (platform::ui::Rect{2, 2, 2, 2}));
    EXPECT_EQ(full.dwMask, 0xFFFF00FFU);
    EXPECT_EQ(full.uFade, 128);
    EXPECT_TRUE(full.bHole);
    EXPECT_TRUE(full.bTiledX);
    EXPECT_FALSE(full.bTiledY);

    SkinUI::TImageDraw twoSpaces;
    SkinUI::ParseImageDrawString(L"file='a.png'  fade='100'", twoSpaces);
    EXPECT_EQ(twoSpaces.uFade, 100) << "two spaces still read both pairs";

    SkinUI::TImageDraw comma;
    SkinUI::ParseImageDrawString(L"file='a.png', fade='100'", comma);
    // 255 is the fade value when none was read, so the comma stopped parsing before `fade` was
    // reached.
    EXPECT_EQ(comma.uFade, 255) << "a comma after the quote ends the string";

    SkinUI::TImageDraw color;
    SkinUI::ParseImageDrawString(L"color='#FF00FF00'", color);
    // `color` stores the colour text as the picture name and marks the resource type as "*COLOR*".
    EXPECT_EQ(color.sImageName, L"#FF00FF00");
    EXPECT_EQ(color.sResType, L"*COLOR*");
}

TEST(SkinValues, AnUnterminatedQuoteInAPictureStringStopsAtItsEnd) {
    const wchar_t* kCases[] = {L"file='a.png", L"file='",   L"file=",
                               L"file",        L"fade='12", L"file='a.png' fade='"};
    for (const wchar_t* text : kCases) {
        SkinUI::TImageDraw draw;
        SkinUI::ParseImageDrawString(text, draw);
        // None of these texts may change the fade from its default of 255.
        EXPECT_EQ(draw.uFade, 255);
    }
    SkinUI::TImageDraw partial;
    SkinUI::ParseImageDrawString(L"file='a.png' dest='1,2", partial);
    EXPECT_EQ(partial.sImageName, L"a.png");
    // An unterminated `dest` leaves the rectangle empty but keeps the file name read before it.
    EXPECT_EQ(partial.rcDest, (platform::ui::Rect{}));
}

}  // namespace
}  // namespace quibex::test
