// The native single-line edit: typing, keyboard editing, the clipboard,
// notifications to its parent, limits and styles.

#include "HeadlessUi.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Keys.h"

namespace {

using namespace platform::ui;
using quibex::test::HeadlessUi;
using quibex::test::Seen;
using namespace platform::ui::headless;

// The control id given at creation. The parent's command notifications carry it in the low word of
// wParam.
constexpr std::intptr_t kEditId = 77;

// Each test gets a recording parent window, and its edits are created as children of it.
class EditTest : public HeadlessUi {
protected:
    void SetUp() override {
        HeadlessUi::SetUp();
        RegisterRecordingClass(L"EditParent");
        parent_ = MakeWindow(L"EditParent", Rect::fromSize(100, 100, 300, 100));
    }

    // Focus is given and the queue pumped before the log is cleared. Creation and focus messages
    // therefore never count as notifications in the test.
    WindowHandle MakeEdit(std::uint32_t editStyle = kEditAutoHScroll, const wchar_t* text = L"") {
        WindowHandle e =
            CreateWindowEx(0, kEditClassName, text, kStyleChild | kStyleVisible | editStyle, 10, 10,
                           200, 30, parent_, kEditId, nullptr);
        EXPECT_NE(e, WindowHandle::None);
        Made().push_back(e);
        SetFocus(e);
        Pump();
        Log().clear();
        return e;
    }

    // Counts command messages to the parent whose high word is `code`. Each one must also carry
    // kEditId in the low word and the edit's handle in lParam.
    int Notifications(WindowHandle edit, unsigned code) {
        int n = 0;
        for (const Seen& s : Log()) {
            if (s.window == parent_ && s.message == kMsgCommand && HighWord(s.wParam) == code) {
                EXPECT_EQ(LowWord(s.wParam), static_cast<unsigned>(kEditId));
                EXPECT_EQ(s.lParam, static_cast<LParam>(edit));
                ++n;
            }
        }
        return n;
    }

    // Holds Control around one key tap and pumps, so the edit's reaction is visible when the
    // helper returns.
    static void Ctrl(unsigned key) {
        PressKey(kKeyControl);
        TapKey(key);
        ReleaseKey(kKeyControl);
        Pump();
    }

    // Holds Shift around one key tap and pumps; used below to extend the selection and for
    // Shift+Insert.
    static void Shifted(unsigned key) {
        PressKey(kKeyShift);
        TapKey(key);
        ReleaseKey(kKeyShift);
        Pump();
    }

    WindowHandle parent_ = WindowHandle::None;
};

// "Quibex安装" is 8 UTF-16 units and gives 8 change notifications. The modify flag reads 1
// afterwards.
TEST_F(EditTest, TypedTextReachesTheEditAndEachChangeIsReported) {
    WindowHandle e = MakeEdit();
    TypeText(u"Quibex安装");
    Pump();
    EXPECT_EQ(GetWindowText(e), L"Quibex安装");
    EXPECT_EQ(Notifications(e, kEditNotifyChange), 8) << "one change per character";
    EXPECT_EQ(SendMessage(e, kEditGetModify, 0, 0), 1);
}

// The steps share one edit, so each step's text depends on the caret and selection left by the one
// before. For example, Home then Right leaves the caret after 'h'. Shift+Right then selects the
// 'e', and typing 'E' replaces it.
TEST_F(EditTest, KeyboardEditingMovesTheCaretAndReplacesTheSelection) {
    WindowHandle e = MakeEdit(kEditAutoHScroll, L"");
    struct Step {
        std::function<void()> act;
        const wchar_t* expected;
    };
    const Step kSteps[] = {
        {[] { TypeText(u"hello world"); }, L"hello world"},
        {[] {
             TapKey(kKeyHome);
             TypeText(u">");
         },
         L">hello world"},
        {[] {
             TapKey(kKeyEnd);
             // Backspace is tapped together with its "\b" character, the same way the Ctrl+A step
             // below does it.
             TapKey(kKeyBack, u"\b");
         },
         L">hello worl"},
        {[] {
             TapKey(kKeyHome);
             TapKey(kKeyDelete);
         },
         L"hello worl"},
        {[] {
             TapKey(kKeyRight);
             Shifted(kKeyRight);
             TypeText(u"E");
         },
         L"hEllo worl"},
        {[] {
             TapKey(kKeyHome);
             Shifted(kKeyEnd);
             TypeText(u"new");
         },
         L"new"},
        {[] {
             Ctrl('A');
             TapKey(kKeyBack, u"\b");
         },
         L""},
    };
    for (const auto& step : kSteps) {
        step.act();
        Pump();
        EXPECT_EQ(GetWindowText(e), step.expected);
    }
}

// Passing null for both pointers makes kEditGetSelection return start in the low word and end in
// the high word. (0, −1) selects to the end, here 9 characters.
TEST_F(EditTest, SelectionMessagesSetAndReport) {
    WindowHandle e = MakeEdit(kEditAutoHScroll, L"0123456789");
    SendMessage(e, kEditSetSelection, 2, 5);
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    SendMessage(e, kEditGetSelection, reinterpret_cast<WParam>(&start),
                reinterpret_cast<LParam>(&end));
    EXPECT_EQ(start, 2u);
    EXPECT_EQ(end, 5u);
    std::wstring insert = L"ab";
    // Replacing the selection 2..5, "234", with "ab" gives "01ab56789".
    SendMessage(e, kEditReplaceSelection, 0, reinterpret_cast<LParam>(insert.c_str()));
    EXPECT_EQ(GetWindowText(e), L"01ab56789");
    SendMessage(e, kEditSetSelection, 0, -1);
    auto all = SendMessage(e, kEditGetSelection, 0, 0);
    EXPECT_EQ(LowWord(static_cast<std::uintptr_t>(all)), 0u);
    EXPECT_EQ(HighWord(static_cast<std::uintptr_t>(all)), 9u) << "(0, -1) selects everything";
}

// Paste stops at the first "\r\n". Copying selection 1..3 puts "D:" on the clipboard, Ctrl+X
// removes it, and Shift+Insert pastes it back at the caret.
TEST_F(EditTest, PasteTakesUnicodeTextUpToTheFirstLineBreak) {
    WindowHandle e = MakeEdit();
    ASSERT_TRUE(SetClipboardText(L"D:\\软件\\Quibex\r\nsecond line"));
    TypeText(u">");
    Ctrl('V');
    EXPECT_EQ(GetWindowText(e), L">D:\\软件\\Quibex");
    SendMessage(e, kEditSetSelection, 1, 3);
    Ctrl('C');
    EXPECT_EQ(GetClipboardText(), std::optional<std::wstring>(L"D:"));
    Ctrl('X');
    EXPECT_EQ(GetWindowText(e), L">\\软件\\Quibex");
    Shifted(kKeyInsert);
    EXPECT_EQ(GetWindowText(e), L">D:\\软件\\Quibex") << "Shift+Insert pastes too";
}

// Return is reported to the parent once and inserts nothing into a single-line edit.
TEST_F(EditTest, ReturnIsToldToTheParent) {
    WindowHandle e = MakeEdit();
    TypeText(u"x");
    TapKey(kKeyReturn, u"\r");
    Pump();
    EXPECT_EQ(Notifications(e, kEditNotifyReturn), 1);
    EXPECT_EQ(GetWindowText(e), L"x") << "Return adds nothing to a single line";
}

struct LimitCase {
    std::uint32_t style;
    int limit;
    std::u16string typed;
    const wchar_t* expected;
    const char* what;
};

// Each edit is destroyed before the next case is made. The max-text notification is checked only
// for the row that sets a limit.
TEST_F(EditTest, LimitsAndStylesFilterWhatIsTyped) {
    const LimitCase kCases[] = {
        {kEditAutoHScroll, 5, u"abcdefgh", L"abcde", "character limit"},
        {kEditNumber, 0, u"1a2b3", L"123", "digits only"},
        {kEditReadOnly, 0, u"abc", L"", "read-only"},
    };
    for (const auto& c : kCases) {
        WindowHandle e = MakeEdit(c.style);
        if (c.limit > 0) {
            SendMessage(e, kEditLimitText, static_cast<WParam>(c.limit), 0);
        }
        TypeText(c.typed);
        Pump();
        EXPECT_EQ(GetWindowText(e), c.expected) << c.what;
        if (c.limit > 0) {
            EXPECT_GE(Notifications(e, kEditNotifyMaxText), 1) << c.what;
        }
        DestroyWindow(e);
    }
    // A paste containing any non-digit is refused whole rather than filtered down to "12".
    WindowHandle numbers = MakeEdit(kEditNumber);
    ASSERT_TRUE(SetClipboardText(L"12x"));
    Ctrl('V');
    EXPECT_EQ(GetWindowText(numbers), L"") << "a paste with letters is refused whole";
}

// A plain edit that really holds "****" is placed at y = 50, below the password edit at y = 10.
// Their 200×30 areas are compared pixel by pixel. Focus goes to the parent before capturing, so
// neither edit is drawn focused.
TEST_F(EditTest, PasswordEditsShowStarsAndKeepTheTextOffTheClipboard) {
    WindowHandle plain = CreateWindowEx(0, kEditClassName, L"****", kStyleChild | kStyleVisible, 10,
                                        50, 200, 30, parent_, 1, nullptr);
    Made().push_back(plain);
    WindowHandle secret = MakeEdit(kEditPassword, L"pass");
    EXPECT_EQ(SendMessage(secret, kEditGetPasswordChar, 0, 0), L'*');
    SetFocus(parent_);
    Pump();
    Surface pixels;
    ASSERT_TRUE(CaptureWindow(parent_, pixels));
    bool same = true;
    for (int y = 0; y < 30 && same; ++y) {
        for (int x = 0; x < 200 && same; ++x) {
            same = pixels.pixel(10 + x, 10 + y) == pixels.pixel(10 + x, 50 + y);
        }
    }
    EXPECT_TRUE(same) << "\"pass\" is drawn exactly as \"****\"";
    EXPECT_EQ(GetWindowText(secret), L"pass");
    // Copying from a password edit must leave this earlier clipboard text in place.
    SetClipboardText(L"unchanged");
    SetFocus(secret);
    Ctrl('A');
    Ctrl('C');
    EXPECT_EQ(GetClipboardText(), std::optional<std::wstring>(L"unchanged"));
}

// The scan looks for non-white pixels inside the edit's 200×30 area starting at (10, 10). The
// midpoint of the inked span must lie within 4 pixels of 110, the area's centre.
TEST_F(EditTest, CentredTextIsDrawnInTheMiddle) {
    WindowHandle e = MakeEdit(kEditCenter, L"ii");
    SetFocus(parent_);
    Pump();
    Surface pixels;
    ASSERT_TRUE(CaptureWindow(parent_, pixels));
    int left = 1000;
    int right = -1;
    for (int y = 10; y < 40; ++y) {
        for (int x = 10; x < 210; ++x) {
            if ((pixels.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    ASSERT_GE(right, left) << "text was drawn";
    EXPECT_NEAR((left + right) / 2, 110, 4);
    (void)e;
}

// A click at x = 199, past the end of the text, puts the caret at 10, the length of "alpha beta".
// Two clicks at the same point make a double click that selects 0..5, the word "alpha".
TEST_F(EditTest, ClicksPlaceTheCaretAndDoubleClicksSelectAWord) {
    WindowHandle e = MakeEdit(kEditAutoHScroll, L"alpha beta");
    Click(e, Point{199, 15});
    Pump();
    auto sel = SendMessage(e, kEditGetSelection, 0, 0);
    EXPECT_EQ(LowWord(static_cast<std::uintptr_t>(sel)), 10u)
        << "a click past the text puts the caret at its end";
    Click(e, Point{1, 15});
    Click(e, Point{1, 15});
    Pump();
    sel = SendMessage(e, kEditGetSelection, 0, 0);
    EXPECT_EQ(LowWord(static_cast<std::uintptr_t>(sel)), 0u);
    EXPECT_EQ(HighWord(static_cast<std::uintptr_t>(sel)), 5u) << "the word \"alpha\"";
    EXPECT_EQ(GetCursorShape(), CursorShape::IBeam);
}

// The captureless lambda converts to a WindowProc function pointer, so its state lives in static
// locals. Return is counted and not passed on to the edit's procedure. Every other message goes to
// the original procedure through CallWindowProc.
TEST_F(EditTest, ASubclassOfTheEditClassWorksLikeTheEdit) {
    static WindowProc base = nullptr;
    static int returns = 0;
    WindowClass edit;
    ASSERT_TRUE(GetWindowClassInfo(kEditClassName, edit));
    base = edit.procedure;
    edit.name = L"SkinEdit";
    edit.procedure = [](WindowHandle w, MessageId m, WParam wp, LParam lp) -> MessageResult {
        if (m == kMsgKeyDown && wp == kKeyReturn) {
            ++returns;
            return 0;
        }
        return CallWindowProc(base, w, m, wp, lp);
    };
    ASSERT_EQ(RegisterWindowClass(edit), RegisterResult::Registered);
    WindowHandle e = CreateWindowEx(0, L"SkinEdit", L"", kStyleChild | kStyleVisible, 10, 10, 200,
                                    30, parent_, 5, nullptr);
    ASSERT_NE(e, WindowHandle::None);
    Made().push_back(e);
    SetFocus(e);
    TypeText(u"ok");
    TapKey(kKeyReturn, u"\r");
    Pump();
    EXPECT_EQ(GetWindowText(e), L"ok");
    EXPECT_EQ(returns, 1) << "the subclass saw Return itself";
}

}  // namespace
