// Building windows from markup samples: resources, window attributes,
// default attribute lists, the control tree, includes and bad trees.
#include <gtest/gtest.h>

#include <filesystem>

#include "SkinFixture.h"
#include "platform/Modules.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "skinui/ContainerUI.h"
#include "skinui/LabelUI.h"
#include "skinui/SkinBuilder.h"

namespace quibex::test {
namespace {

using SkinUI::CSkinBuilder;

// Fixture for building from the builder test data; SetUp points the manager's resource path there
// so plain file names given to Build resolve inside that folder.
class SkinBuilderTest : public SkinFixture {
protected:
    // The resource path must be set before any Build call, because file sources such as tree.xml
    // are looked up against it, and missing.xml must fail there with an open error.
    void SetUp() override {
        SkinFixture::SetUp();
        SkinUI::CWindowUIManager::SetResourcePath(
            platform::FromHostPath(std::string(SKINUI_TEST_DATA) + "/builder"));
    }
    // Builds with an empty resource type (so a number is read as a file name) and no custom
    // factory, and returns ownership of the root; the caller must attach it to the manager or the
    // tree is destroyed at the end of the statement.
    std::unique_ptr<SkinUI::CControlUI> Build(const wchar_t* source) {
        CSkinBuilder builder;
        return builder.Create(source, {}, nullptr, manager.get());
    }
    // Returns -1 for a control without the IContainer interface, so a count check on a leaf fails
    // with a clear value instead of a wrong child count.
    static int CountOf(SkinUI::CControlUI* control) {
        auto* container = static_cast<SkinUI::IContainerUI*>(control->GetInterface(L"IContainer"));
        return container == nullptr ? -1 : container->GetCount();
    }
};

// Checks in order: the tree, the window settings, fonts and language strings, default attribute
// lists, and covers, all from one build of tree.xml.
TEST_F(SkinBuilderTest, BuildsTheTreeWithResourcesAndWindowAttributes) {
    manager->AttachRoot(Build(L"tree.xml"));
    SkinUI::CControlUI* root = manager->GetRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetName(), L"root") << "the first top-level control is the window's";
    EXPECT_EQ(root->GetClass(), L"VerticalLayout");
    EXPECT_EQ(root->GetBkColor(), 0xFFEDF0F4U);
    EXPECT_EQ(CountOf(root), 3);
    // The title holds two children because the unknown element is dropped along with everything
    // under it, which the next check confirms by name.
    EXPECT_EQ(CountOf(manager->FindControl(L"title")), 2) << "the unknown element is skipped";
    EXPECT_EQ(manager->FindControl(L"lost"), nullptr) << "with its children";
    EXPECT_EQ(manager->FindControl(L"second"), nullptr) << "only one top-level control";

    // Window attributes land in the manager's settings, not on the root control; unknown window
    // attributes are kept as custom strings, and a duplicate keeps its first value.
    const SkinUI::WindowSettings& window = manager->GetWindowSettings();
    EXPECT_EQ(window.initSize, (platform::ui::Size{360, 180}));
    EXPECT_EQ(window.caption, (platform::ui::Rect{0, 0, 0, 30}));
    EXPECT_EQ(window.roundCorner, (platform::ui::Size{4, 4}));
    EXPECT_EQ(window.opacity, 200) << "window attribute names ignore case";
    EXPECT_EQ(window.defaultFontColor, 0xFF000000U);
    ASSERT_NE(manager->GetWindowCustomAttribute(L"showshadow"), nullptr);
    EXPECT_EQ(*manager->GetWindowCustomAttribute(L"showshadow"), L"true") << "the first wins";
    EXPECT_EQ(*manager->GetWindowCustomAttribute(L"shadowsize"), L"6");

    // Font 1 comes from markup; id 2 was never added, so its lookup gives the default font's size
    // of 12.
    EXPECT_EQ(manager->GetFontInfo(1).iSize, 14);
    EXPECT_TRUE(manager->GetFontInfo(1).bBold);
    EXPECT_EQ(manager->GetDefaultFontInfo().iSize, 12);
    EXPECT_EQ(manager->GetFontInfo(2).iSize, 12) << "a font without id is not added";
    // Language strings are read through a static accessor of CWindowUIManager, not through this
    // manager instance.
    ASSERT_NE(SkinUI::CWindowUIManager::GetMultiLanguageString(7), nullptr);
    EXPECT_EQ(*SkinUI::CWindowUIManager::GetMultiLanguageString(7), L"安装");

    // The caption takes its text colour from the default attribute list for its class; plain sets
    // textcolor itself, which overrides the list.
    auto* caption = static_cast<SkinUI::CLabelUI*>(manager->FindControl(L"caption"));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->GetTextColor(), 0xFF333333U) << "from the default list";
    EXPECT_EQ(caption->GetFont(), 1);
    auto* plain = static_cast<SkinUI::CLabelUI*>(manager->FindControl(L"plain"));
    EXPECT_EQ(plain->GetTextColor(), 0xFF00FF00U) << "the element's own attribute wins";
    EXPECT_EQ(plain->GetFont(), 0);
    // An attribute the label does not know is kept word for word as a custom attribute, with the
    // name spelled exactly as in the markup.
    ASSERT_NE(plain->GetCustomAttribute(L"hotborercolor"), nullptr);
    EXPECT_EQ(*plain->GetCustomAttribute(L"hotborercolor"), L"#FF123456");

    // The cover is held apart from the children, so the box counts one child and still returns the
    // cover.
    SkinUI::CControlUI* box = manager->FindControl(L"box");
    EXPECT_EQ(CountOf(box), 1);
    ASSERT_NE(box->GetCover(), nullptr);
    EXPECT_EQ(box->GetCover()->GetName(), L"cover");
}

// A source that is markup text rather than a file name is parsed directly; the HBox tag gives a
// control of class HorizontalLayout.
TEST_F(SkinBuilderTest, MarkupTextBuildsLikeAFile) {
    manager->AttachRoot(Build(L"<Window><HBox name=\"h\"><VBox /><Control /></HBox></Window>"));
    ASSERT_NE(manager->GetRoot(), nullptr);
    EXPECT_EQ(manager->GetRoot()->GetClass(), L"HorizontalLayout");
    EXPECT_EQ(CountOf(manager->GetRoot()), 2);
}

// Every case builds nothing; the last two build nothing yet leave the error message empty, because
// the markup holds no control or no text at all.
TEST_F(SkinBuilderTest, MissingOrBrokenMarkupBuildsNothing) {
    const struct {
        const wchar_t* source;
        const wchar_t* error;
    } kCases[] = {
        {L"missing.xml", L"Error opening file"},
        {L"<Window><Label></Window>", L"Unmatched closing tag"},
        {L"<Window />", L""},
        {L"", L""},
    };
    // A fresh builder for each case, so an error message left by one case cannot satisfy the check
    // of the next.
    for (const auto& c : kCases) {
        CSkinBuilder builder;
        EXPECT_FALSE(builder.Create(c.source, {}, nullptr, manager.get()));
        EXPECT_EQ(builder.GetLastErrorMessage(), c.error);
    }
}

// The registrations are static, so each resource is registered only once even if the test body
// runs again, and the strings they point into outlive every build.
TEST_F(SkinBuilderTest, ANumberWithAResourceTypeIsAnExecutableResource) {
    static const std::string window =
        R"(<Window size="120,40"><HBox name="fromResource"><Include source="9202" count="2" />)"
        R"(</HBox></Window>)";
    static const std::string part = R"(<Part><Label text="piece" /></Part>)";
    static platform::ResourceRegistration windowResource(L"xml", 9201, window.data(),
                                                         window.size());
    static platform::ResourceRegistration partResource(L"xml", 9202, part.data(), part.size());

    const struct {
        const wchar_t* source;
        const wchar_t* type;
        const wchar_t* root;  // null: nothing is built
        const wchar_t* error;
    } kCases[] = {
        {L"9201", L"xml", L"fromResource", L""},
        {L"9203", L"xml", nullptr, L"Could not find resource"},
        {L"9201", L"ZIPRES", nullptr, L"Could not find resource"},
        // Without a type a number is a file name; with one, other names still are.
        {L"9201", L"", nullptr, L"Error opening file"},
        {L"tree.xml", L"xml", L"root", L""},
        {L"92x1", L"xml", nullptr, L"Error opening file"},
        {L"99999999999", L"xml", nullptr, L"Error opening file"},
    };
    // The label joins the source and its type so that a failing case can be recognised in the
    // output.
    for (const auto& c : kCases) {
        const std::string what =
            platform::WideToUtf8(c.source) + " as " + platform::WideToUtf8(c.type);
        CSkinBuilder builder;
        std::unique_ptr<SkinUI::CControlUI> built =
            builder.Create(c.source, c.type, nullptr, manager.get());
        EXPECT_EQ(builder.GetLastErrorMessage(), c.error) << what;
        if (c.root == nullptr) {
            EXPECT_EQ(built, nullptr) << what;
            continue;
        }
        ASSERT_NE(built, nullptr) << what;
        EXPECT_EQ(built->GetName(), c.root) << what;
    }

    // The resource window includes resource 9202 with count 2; two children prove the include was
    // resolved by number and type, just as the outer source was.
    manager->AttachRoot(CSkinBuilder().Create(L"9201", L"xml", nullptr, manager.get()));
    EXPECT_EQ(CountOf(manager->GetRoot()), 2) << "the include did not read its resource";
    EXPECT_EQ(manager->GetWindowSettings().initSize, (platform::ui::Size{120, 40}));
}

// Self-includes in the description are skipped, while the part itself is still included twice.
TEST_F(SkinBuilderTest, ASelfIncludingDescriptionIsBuiltOnce) {
    manager->AttachRoot(Build(L"self_include.xml"));
    SkinUI::CControlUI* outer = manager->GetRoot();
    ASSERT_NE(outer, nullptr);
    // Two copies of the part, each with its label; the self-includes add nothing.
    ASSERT_EQ(CountOf(outer), 2);
    auto* container = static_cast<SkinUI::IContainerUI*>(outer->GetInterface(L"IContainer"));
    EXPECT_EQ(container->GetItemAt(0)->GetText(), L"part");
    EXPECT_EQ(container->GetItemAt(1)->GetText(), L"part");
}

// Include counts come from the markup; 64 is accepted as it stands, while a larger count is cut to
// 64 and logged. Log lines go to the file named by QUIBEX_DEBUG_OUTPUT.
TEST_F(SkinBuilderTest, IncludeCountsAreClampedTo64WithALogLine) {
    const auto log = sysroot() / "debug.log";
    setEnv("QUIBEX_DEBUG_OUTPUT", log.string());
    struct Case {
        const wchar_t* source;
        int rows;
        bool logged;
    };
    const Case kCases[] = {
        {L"include_limit.xml", 64, false},
        {L"include_many.xml", 64, true},  // asks for two thousand million
    };
    for (const Case& c : kCases) {
        // The log is removed before each case, so a line written by an earlier case cannot satisfy
        // the check of a later one.
        std::filesystem::remove(log);
        manager->AttachRoot(Build(c.source));
        ASSERT_NE(manager->GetRoot(), nullptr);
        EXPECT_EQ(CountOf(manager->GetRoot()), c.rows);
        // A case that writes no log leaves no file, which counts as empty text.
        const std::string lines = std::filesystem::exists(log) ? readFile(log) : "";
        EXPECT_EQ(
            lines.find("SkinUI: Include \"include_row.xml\" count 2000000000 clamped to 64") !=
                std::string::npos,
            c.logged)
            << lines;
    }
}

TEST_F(SkinBuilderTest, NestedIncludesStopAtTheWindowsBudget) {
    // 64 parts of 64 parts of 64 rows would be 266 305 descriptions.
    const auto log = sysroot() / "debug.log";
    setEnv("QUIBEX_DEBUG_OUTPUT", log.string());
    manager->AttachRoot(Build(L"include_deep.xml"));
    SkinUI::CControlUI* outer = manager->GetRoot();
    ASSERT_NE(outer, nullptr);
    auto* parts = static_cast<SkinUI::IContainerUI*>(outer->GetInterface(L"IContainer"));
    // Only one part hangs off the root, because the budget of 1024 runs out inside that first
    // part.
    ASSERT_EQ(parts->GetCount(), 1);
    // The first part and 15 of its parts whole (1 + 15 x 65), then the 16th
    // with 47 of its rows: 1024 descriptions.
    SkinUI::CControlUI* firstPart = parts->GetItemAt(0);
    EXPECT_EQ(CountOf(firstPart), 16);
    auto* inner = static_cast<SkinUI::IContainerUI*>(firstPart->GetInterface(L"IContainer"));
    EXPECT_EQ(CountOf(inner->GetItemAt(0)), 64);
    EXPECT_EQ(CountOf(inner->GetItemAt(15)), 47);
    EXPECT_NE(readFile(log).find("SkinUI: Include \"include_row.xml\" skipped: 1024 "
                                 "descriptions already included in this window"),
              std::string::npos);
}

// A control that is not a container discards its children, so the names below it are absent, while
// its siblings are kept.
TEST_F(SkinBuilderTest, ChildrenOfAControlThatHoldsNoneAreDroppedWithIt) {
    manager->AttachRoot(Build(L"not_container.xml"));
    SkinUI::CControlUI* outer = manager->GetRoot();
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(CountOf(outer), 1);
    EXPECT_EQ(manager->FindControl(L"leaf"), nullptr);
    EXPECT_EQ(manager->FindControl(L"a"), nullptr);
    EXPECT_NE(manager->FindControl(L"kept"), nullptr);
}

// Records every element name the builder asks about and supplies a label only for SequenceLabel;
// returning null for any other name makes the builder drop that element.
class CustomFactory : public SkinUI::IDialogBuilderCallback {
public:
    std::unique_ptr<SkinUI::CControlUI> CreateCustomControl(std::wstring_view name) override {
        asked.emplace_back(name);
        if (name == L"SequenceLabel") {
            return std::make_unique<SkinUI::CLabelUI>();
        }
        return nullptr;
    }
    std::vector<std::wstring> asked;
};

// Only names the builder does not know reach the factory: VBox and Label are built without asking
// it, and Nothing is asked about, then dropped.
TEST_F(SkinBuilderTest, UnknownElementsGoToTheCustomFactory) {
    CustomFactory factory;
    CSkinBuilder builder;
    auto root = builder.Create(
        L"<Window><VBox><SequenceLabel name=\"seq\" /><Label /><Nothing /></VBox></Window>", {},
        &factory, manager.get());
    manager->AttachRoot(std::move(root));
    EXPECT_NE(manager->FindControl(L"seq"), nullptr);
    EXPECT_EQ(factory.asked, (std::vector<std::wstring>{L"SequenceLabel", L"Nothing"}));
}

}  // namespace
}  // namespace quibex::test
