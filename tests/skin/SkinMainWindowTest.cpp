// The main window's description: the controls its code looks up, on the pages
// and title pages where the wizard expects them, in their initial states.
#include <gtest/gtest.h>

#include "BuiltSkin.h"

namespace skintest {
namespace {

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros work only in functions returning
// void; on a failed parse, callers go on with whatever root holds.
const MarkupElement& MainWindow() {
    const MarkupParseResult& parsed = BuiltSkin::Get().markup("mainWnd.xml");
    EXPECT_TRUE(parsed.ok) << parsed.error;
    return parsed.root;
}

// Where a control lives: a page of one of the two tab layouts, or elsewhere.
struct Place {
    const char* tab;  // "mainTabLt", "titleTabLt" or "" for anywhere
    int page;
};

// The page (child index) of the named tab layout that holds target, or -1.
int PageOf(const MarkupElement& root, const char* tab, const MarkupElement* target) {
    // At the first element on the root-to-target path named tab, returns the index of its child
    // that comes next on the path: root, winCtn, mainTabLt, page 2, progressLb gives 2. An element
    // with no name never equals tab.
    const std::vector<const MarkupElement*> path = PathTo(root, target);
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        if (path[i]->attribute("name") == tab) {
            const auto& pages = path[i]->children;
            for (size_t p = 0; p < pages.size(); ++p) {
                if (&pages[p] == path[i + 1]) {
                    return static_cast<int>(p);
                }
            }
        }
    }
    return -1;
}

struct ControlCase {
    const char* name;
    const char* element;
    Place place;
};

// element is the expected tag; an empty tab means the control must not sit in any mainTabLt page.
const ControlCase kControls[] = {
    {"winCtn", "VerticalLayout", {"", 0}},
    {"titleTabLt", "TabLayout", {"", 0}},
    {"mainTabLt", "TabLayout", {"", 0}},
    {"titleGrpCtn", "HorizontalLayout", {"", 0}},
    {"minbtn", "Button", {"", 0}},
    {"closebtn", "Button", {"", 0}},
    {"backBtn", "Button", {"titleTabLt", 1}},
    {"defaultInstallBtn", "Button", {"mainTabLt", 0}},
    {"customeBtn", "Button", {"mainTabLt", 0}},
    {"treatyCb", "CheckBox", {"mainTabLt", 0}},
    {"treatyBtn", "CheckBox", {"mainTabLt", 0}},
    {"tipLbl", "Label", {"mainTabLt", 0}},
    {"installDirEdit", "Edit", {"mainTabLt", 1}},
    {"chDirBtn", "Button", {"mainTabLt", 1}},
    {"createDSCb", "CheckBox", {"mainTabLt", 1}},
    {"createQSCb", "CheckBox", {"mainTabLt", 1}},
    {"customeInstallBtn", "Button", {"mainTabLt", 1}},
    {"progressAnLb", "SequenceLabel", {"mainTabLt", 2}},
    {"progressLb", "Label", {"mainTabLt", 2}},
    {"installPrg", "Progress", {"mainTabLt", 2}},
    {"openProduceBtn", "Button", {"mainTabLt", 3}},
};

TEST(SkinMainWindow, HasEveryControlOnItsPage) {
    const MarkupElement& root = MainWindow();
    for (const ControlCase& c : kControls) {
        const MarkupElement* control = FindNamed(root, c.name);
        ASSERT_NE(control, nullptr) << c.name << " is missing";
        EXPECT_EQ(control->name, c.element) << c.name;
        if (*c.place.tab != '\0') {
            EXPECT_EQ(PageOf(root, c.place.tab, control), c.place.page)
                << c.name << " in " << c.place.tab;
        } else {
            // Only mainTabLt is checked for the controls placed outside; titleTabLt is not looked
            // at here.
            EXPECT_EQ(PageOf(root, "mainTabLt", control), -1)
                << c.name << " must be outside the pages";
        }
    }
}

TEST(SkinMainWindow, LeavesOutTheOptionalControls) {
    const char* const kAbsent[] = {"serviceCb",     "softNameLbl", "installLogo", "languageCombo",
                                   "finishedLbl",   "ableftBtn",   "abrightBtn",  "lbLanguage",
                                   "lbInstallPath", "bTitleLbl1",  "bTitleLbl2",  "bTitleLbl3"};
    for (const char* name : kAbsent) {
        EXPECT_EQ(FindNamed(MainWindow(), name), nullptr) << name << " is not part of this skin";
    }
}

TEST(SkinMainWindow, HasFourPagesAndThreeTitlePagesUnderTheRoot) {
    const MarkupElement& root = MainWindow();
    const MarkupElement* winCtn = FindNamed(root, "winCtn");
    ASSERT_NE(winCtn, nullptr);
    // A path of two, the root and winCtn, puts winCtn directly under the Window element.
    EXPECT_EQ(PathTo(root, winCtn).size(), 2u) << "winCtn is the window's one top-level control";
    EXPECT_EQ(winCtn->attribute("bkimage"), "res\\mainWnd\\bg1.png");
    ASSERT_NE(FindNamed(root, "mainTabLt"), nullptr);
    ASSERT_NE(FindNamed(root, "titleTabLt"), nullptr);
    EXPECT_EQ(FindNamed(root, "mainTabLt")->children.size(), 4u);
    EXPECT_EQ(FindNamed(root, "titleTabLt")->children.size(), 3u);
    const MarkupElement* group = FindNamed(root, "titleGrpCtn");
    ASSERT_NE(group, nullptr);
    // Measured from titleGrpCtn, a path of two makes each button its direct child.
    EXPECT_EQ(PathTo(*group, FindNamed(root, "minbtn")).size(), 2u);
    EXPECT_EQ(PathTo(*group, FindNamed(root, "closebtn")).size(), 2u);
}

// Checks the ancestors only: the loop stops before the control itself, so tipLbl's own
// visible="false" does not count.
bool HiddenByAnAncestor(const MarkupElement& root, const MarkupElement* control) {
    const std::vector<const MarkupElement*> path = PathTo(root, control);
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        // A missing visible attribute compares unequal to "false" and does not hide.
        if (path[i]->attribute("visible") == "false") {
            return true;
        }
    }
    return false;
}

TEST(SkinMainWindow, StartsInTheInitialStates) {
    const MarkupElement& root = MainWindow();
    struct StateCase {
        const char* name;
        const char* attribute;
        const char* value;
    };
    const StateCase kStates[] = {
        {"treatyCb", "selected", "true"},
        {"createDSCb", "selected", "true"},
        {"createQSCb", "selected", "true"},
        {"tipLbl", "visible", "false"},
        {"progressLb", "text", "正在安装中:0%，请稍候..."},
        {"progressAnLb", "width", "160"},
        {"progressAnLb", "height", "160"},
        {"progressAnLb", "sequencebkimage", "res\\mainWnd\\installBtnAnimate\\%.3d.png"},
        {"progressAnLb", "sequencecount", "24"},
        {"progressAnLb", "sequenceround", "false"},
        {"progressAnLb", "sequencespan", "30"},
        {"progressAnLb", "autostart", "true"},
        {"installPrg", "min", "0"},
        {"installPrg", "max", "100"},
        {"installPrg", "value", "0"},
    };
    for (const StateCase& c : kStates) {
        const MarkupElement* control = FindNamed(root, c.name);
        ASSERT_NE(control, nullptr) << c.name;
        const std::optional<std::string> value = control->attribute(c.attribute);
        ASSERT_TRUE(value) << c.name << " " << c.attribute;
        // Each value goes through shownText in its default language, so a %{n} token is compared
        // as shown text; the progressLb case expects the Chinese text.
        EXPECT_EQ(BuiltSkin::Get().shownText(*value), c.value) << c.name << " " << c.attribute;
    }
    // The agreement check boxes sit under a hidden container, while the two install buttons do
    // not.
    EXPECT_TRUE(HiddenByAnAncestor(root, FindNamed(root, "treatyCb")));
    EXPECT_TRUE(HiddenByAnAncestor(root, FindNamed(root, "treatyBtn")));
    EXPECT_FALSE(HiddenByAnAncestor(root, FindNamed(root, "defaultInstallBtn")));
    EXPECT_FALSE(HiddenByAnAncestor(root, FindNamed(root, "customeBtn")));
}

TEST(SkinMainWindow, ShowsNoProductNameTheCodeWouldChange) {
    // The wordmark is drawn into the page backgrounds; the only texts are
    // fixed ones and the progress text the code rewrites in progressLb.
    ForEachElement(MainWindow(), [](const MarkupElement& e) {
        // Elements with no name compare unequal to "progressLb" and are checked too.
        if (e.attribute("text") && e.attribute("name") != "progressLb") {
            for (const char* code : {"zh-CN", "en-US"}) {
                // Any '%' in the shown text, in either language, counts as a formatted text.
                EXPECT_EQ(BuiltSkin::Get().shownText(*e.attribute("text"), code).find('%'),
                          std::string::npos)
                    << "line " << e.line << ": a formatted text outside progressLb in " << code;
            }
        }
    });
    EXPECT_EQ(FindNamed(MainWindow(), "softNameLbl"), nullptr);
}

}  // namespace
}  // namespace skintest
