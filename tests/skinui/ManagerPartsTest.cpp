// The window manager's parts on their own, without a manager or a window:
// the name table with its option groups, and deferred deletion.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "skinui/ContainerUI.h"
#include "skinui/ControlUI.h"
#include "window/ControlNameTable.h"
#include "window/DeferredDeletion.h"

namespace quibex::test {
namespace {

using SkinUI::CControlUI;

std::unique_ptr<CControlUI> Named(std::wstring_view name) {
    auto control = std::make_unique<CControlUI>();
    control->SetName(name);
    return control;
}

// body { first, row { second, "first" again }, unnamed } with a named cover on row.
struct SmallTree {
    std::unique_ptr<SkinUI::CContainerUI> body = std::make_unique<SkinUI::CContainerUI>();
    CControlUI* first = nullptr;
    CControlUI* row = nullptr;
    CControlUI* second = nullptr;
    CControlUI* firstAgain = nullptr;
    CControlUI* cover = nullptr;

    SmallTree() {
        body->SetName(L"body");
        auto rowOwned = std::make_unique<SkinUI::CContainerUI>();
        rowOwned->SetName(L"row");
        auto secondOwned = Named(L"second");
        auto againOwned = Named(L"first");
        second = secondOwned.get();
        firstAgain = againOwned.get();
        rowOwned->Add(std::move(secondOwned));
        rowOwned->Add(std::move(againOwned));
        auto coverOwned = Named(L"rowCover");
        cover = coverOwned.get();
        rowOwned->SetCover(std::move(coverOwned));
        auto firstOwned = Named(L"first");
        first = firstOwned.get();
        row = rowOwned.get();
        body->Add(std::move(firstOwned));
        body->Add(std::move(rowOwned));
        body->Add(std::make_unique<CControlUI>());
    }
};

TEST(ControlNameTableTest, FindsEveryNamedControlOfTheTreeTheLaterOfTwoNamesWinning) {
    SmallTree tree;
    SkinUI::ControlNameTable table;
    table.RegisterTree(tree.body.get());

    const struct {
        const wchar_t* name;
        CControlUI* expected;
    } cases[] = {
        {L"body", tree.body.get()},  {L"row", tree.row},        {L"second", tree.second},
        {L"first", tree.firstAgain}, {L"rowCover", tree.cover}, {L"", nullptr},
        {L"missing", nullptr},       {L"FIRST", nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(table.Find(c.name), c.expected) << std::wstring(c.name).size();
    }

    table.ClearNames();
    EXPECT_EQ(table.Find(L"body"), nullptr);
}

TEST(ControlNameTableTest, GroupsKeepJoiningOrderTakeAMemberOnceAndVanishWhenEmpty) {
    CControlUI a;
    CControlUI b;
    SkinUI::ControlNameTable table;
    table.AddToGroup(L"page", &a);
    table.AddToGroup(L"page", &b);
    table.AddToGroup(L"page", &a);
    table.AddToGroup(L"other", &b);
    EXPECT_EQ(table.Group(L"page"), (std::vector<CControlUI*>{&a, &b}));
    EXPECT_EQ(table.Group(L"other"), (std::vector<CControlUI*>{&b}));
    EXPECT_TRUE(table.Group(L"none").empty());

    table.RemoveFromGroup(L"page", &a);
    table.RemoveFromGroup(L"none", &a);
    EXPECT_EQ(table.Group(L"page"), (std::vector<CControlUI*>{&b}));
    table.RemoveFromGroup(L"page", &b);
    EXPECT_TRUE(table.Group(L"page").empty());
}

TEST(ControlNameTableTest, AForgottenControlLeavesItsNameAndEveryGroup) {
    SmallTree tree;
    SkinUI::ControlNameTable table;
    table.RegisterTree(tree.body.get());
    table.AddToGroup(L"page", tree.second);
    table.AddToGroup(L"page", tree.first);
    table.AddToGroup(L"alone", tree.second);

    table.Forget(tree.second);

    EXPECT_EQ(table.Find(L"second"), nullptr);
    EXPECT_EQ(table.Find(L"row"), tree.row);
    EXPECT_EQ(table.Group(L"page"), (std::vector<CControlUI*>{tree.first}));
    EXPECT_TRUE(table.Group(L"alone").empty());
}

// Tells when it is deleted, and may hand another control to deferred
// deletion from its destructor, as a container's children do.
class WatchedControl : public CControlUI {
public:
    WatchedControl(std::vector<std::wstring>& deleted, std::wstring name)
        : deleted_(deleted), name_(std::move(name)) {}
    ~WatchedControl() override {
        deleted_.push_back(name_);
        if (onDelete) {
            onDelete();
        }
    }
    std::function<void()> onDelete;

private:
    std::vector<std::wstring>& deleted_;
    std::wstring name_;
};

TEST(DeferredDeletionTest, KeepsControlsUntilAskedThenDeletesThoseTheirDeletionQueuedToo) {
    std::vector<std::wstring> deleted;
    SkinUI::DeferredDeletion deletion;
    EXPECT_FALSE(deletion.Add(nullptr));
    EXPECT_TRUE(deletion.IsEmpty());

    auto parent = std::make_unique<WatchedControl>(deleted, L"parent");
    parent->onDelete = [&] {
        deletion.Add(std::make_unique<WatchedControl>(deleted, L"queuedWhileDeleting"));
    };
    EXPECT_TRUE(deletion.Add(std::move(parent)));
    EXPECT_TRUE(deletion.Add(std::make_unique<WatchedControl>(deleted, L"sibling")));
    EXPECT_TRUE(deleted.empty()) << "a control was deleted before the deferred work ran";

    deletion.DeleteAll();

    ASSERT_EQ(deleted.size(), 3u);
    EXPECT_EQ(std::count(deleted.begin(), deleted.end(), L"parent"), 1);
    EXPECT_EQ(std::count(deleted.begin(), deleted.end(), L"sibling"), 1);
    EXPECT_EQ(deleted.back(), L"queuedWhileDeleting");
    EXPECT_TRUE(deletion.IsEmpty());
}

TEST(DeferredDeletionTest, DeletesWhatStillWaitsWhenItGoes) {
    std::vector<std::wstring> deleted;
    {
        SkinUI::DeferredDeletion deletion;
        deletion.Add(std::make_unique<WatchedControl>(deleted, L"waiting"));
    }
    EXPECT_EQ(deleted, (std::vector<std::wstring>{L"waiting"}));
}

}  // namespace
}  // namespace quibex::test
