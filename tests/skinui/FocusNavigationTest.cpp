// Where Tab, Shift+Tab and Alt shortcuts move the focus, on a small tree of
// controls without a manager or a window.
#include <gtest/gtest.h>

#include <memory>

#include "skinui/ButtonUI.h"
#include "skinui/ContainerUI.h"
#include "window/FocusNavigation.h"

namespace quibex::test {
namespace {

using SkinUI::CButtonUI;
using SkinUI::CControlUI;

// root { first, row { hidden, disabled, noKeyboard, second }, label, third }
struct TabTree {
    // The root owns the whole tree. Every raw pointer below points into it and is valid only while
    // this TabTree lives.
    std::unique_ptr<SkinUI::CContainerUI> root = std::make_unique<SkinUI::CContainerUI>();
    CControlUI* first = nullptr;
    CControlUI* hidden = nullptr;
    CControlUI* disabled = nullptr;
    CControlUI* noKeyboard = nullptr;
    CControlUI* second = nullptr;
    CControlUI* label = nullptr;
    CControlUI* third = nullptr;
    SkinUI::CContainerUI* row = nullptr;

    // Creates a T, sets its shortcut only when one is given, moves ownership into `parent`, and
    // returns the raw pointer.
    template <class T>
    static CControlUI* Add(SkinUI::CContainerUI& parent, std::wstring_view shortcut = {}) {
        auto control = std::make_unique<T>();
        if (!shortcut.empty()) {
            control->SetAttribute(L"shortcut", shortcut);
        }
        CControlUI* raw = control.get();
        parent.Add(std::move(control));
        return raw;
    }

    // Each of `hidden`, `disabled` and `noKeyboard` is unusable for Tab for a different reason,
    // and `label` is a plain control. The upper-case 'S' on `third` repeats `second`'s 's', which
    // lets the shortcut test show tree order deciding between them.
    TabTree() {
        first = Add<CButtonUI>(*root, L"f");
        auto rowOwned = std::make_unique<SkinUI::CContainerUI>();
        row = rowOwned.get();
        root->Add(std::move(rowOwned));
        hidden = Add<CButtonUI>(*row, L"h");
        hidden->SetVisible(false);
        disabled = Add<CButtonUI>(*row, L"d");
        disabled->SetEnabled(false);
        noKeyboard = Add<CButtonUI>(*row, L"k");
        noKeyboard->SetKeyboardEnabled(false);
        second = Add<CButtonUI>(*row, L"s");
        label = Add<CControlUI>(*root, L"l");
        third = Add<CButtonUI>(*root, L"S");
    }
};

// Only `first`, `second` and `third` are tab stops, so `label` is not one even though it is
// visible and enabled. With no current control, forward gives the first stop and backward gives
// the last. A current control that is not a tab stop, such as `label` or `hidden`, gives the same
// result as no current control. The ends wrap around.
TEST(FocusNavigationTest, TabAndShiftTabVisitTheUsableTabStopsInTreeOrderAndWrap) {
    TabTree tree;
    const struct {
        CControlUI* current;
        bool forward;
        CControlUI* expected;
    } cases[] = {
        {nullptr, true, tree.first},      {nullptr, false, tree.third},
        {tree.first, true, tree.second},  {tree.second, true, tree.third},
        {tree.third, true, tree.first},   {tree.first, false, tree.third},
        {tree.third, false, tree.second}, {tree.label, true, tree.first},
        {tree.hidden, false, tree.third},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SkinUI::NextTabStop(tree.root.get(), c.current, c.forward), c.expected)
            << "from " << c.current << (c.forward ? " forward" : " backward");
    }
    // Within `row`, the three unusable buttons are skipped and `second` is found. A control with
    // no tab stops gives null.
    EXPECT_EQ(SkinUI::FirstTabStop(tree.row), tree.second);
    EXPECT_EQ(SkinUI::FirstTabStop(tree.label), nullptr);
}

// Hiding `row` removes `second`, so `first` moves forward to `third`. Disabling the root leaves no
// stops at all, and a null root gives null.
TEST(FocusNavigationTest, AHiddenOrDisabledBranchHasNoTabStops) {
    TabTree tree;
    tree.row->SetVisible(false);
    EXPECT_EQ(SkinUI::NextTabStop(tree.root.get(), tree.first, true), tree.third);
    tree.root->SetEnabled(false);
    EXPECT_EQ(SkinUI::NextTabStop(tree.root.get(), nullptr, true), nullptr);
    EXPECT_EQ(SkinUI::NextTabStop(nullptr, nullptr, true), nullptr);
}

// Matching ignores case: 'F' finds the 'f' on `first`. 'S' finds `second` before `third` because
// of tree order. `label` and `noKeyboard` are found although they are not tab stops. Hidden or
// disabled controls are not found, and an unused letter gives null.
TEST(FocusNavigationTest, AShortcutFindsTheFirstVisibleEnabledControlIgnoringCase) {
    TabTree tree;
    const struct {
        wchar_t wanted;
        CControlUI* expected;
    } cases[] = {
        {L'F', tree.first}, {L'S', tree.second}, {L'L', tree.label}, {L'K', tree.noKeyboard},
        {L'H', nullptr},    {L'D', nullptr},     {L'Z', nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SkinUI::FindShortcut(tree.root.get(), c.wanted), c.expected)
            << static_cast<char>(c.wanted);
    }
    // Once `second` is hidden, the same letter reaches `third`.
    tree.second->SetVisible(false);
    EXPECT_EQ(SkinUI::FindShortcut(tree.root.get(), L'S'), tree.third);
}

}  // namespace
}  // namespace quibex::test
