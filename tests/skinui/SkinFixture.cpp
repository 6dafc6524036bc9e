/*
 * Test helpers for skin rendering. A test's files are either packed into a 7z archive held in
 * memory or written as loose files, and the process-wide skin source of `CWindowUIManager` is
 * pointed at them. `SetUp` clears the shared resources and language strings before it makes a
 * fresh `manager`, so no test sees another test's skin. After `UseArchive` or `UseFolder`,
 * `Render` builds markup into that manager and paints it. `RectOf` and `Find` then query the
 * controls of that render, and `Keep` saves a surface as a PNG.
 */
#include "SkinFixture.h"

#include <fstream>

#include "platform/Paths.h"
#include "platform/Text.h"
#include "skinui/SkinBuilder.h"

namespace quibex::test {

std::string MakeSevenZip(const std::vector<SkinFile>& files) {
    const auto packed = PackSevenZip(files);
    // A failed pack is recorded as a test failure but does not stop the test; the caller then gets
    // an empty string.
    EXPECT_TRUE(packed) << "the 7z writer refuses the skin's files";
    return packed.value_or("");
}

void SkinFixture::SetUp() {
    FreshMachine::SetUp();
    SkinUI::CWindowUIManager::ResetResourcesForTesting();
    SkinUI::CWindowUIManager::RemoveAllMultiLanguageStrings();
    manager = std::make_unique<SkinUI::CWindowUIManager>();
}

void SkinFixture::TearDown() {
    // Runs in reverse of `SetUp`: the manager goes first, then the shared resources, then the
    // machine state.
    manager.reset();
    SkinUI::CWindowUIManager::ResetResourcesForTesting();
    FreshMachine::TearDown();
}

void SkinFixture::UseArchive(const std::vector<SkinFile>& files) {
    // The bytes stay in `archive_` for the fixture's life, and the manager is given only their
    // address and length.
    archive_ = MakeSevenZip(files);
    SkinUI::CWindowUIManager::SetResourceArchive(archive_.data(), archive_.size());
}

void SkinFixture::UseFolder(const std::vector<SkinFile>& files) {
    for (const auto& [name, bytes] : files) {
        writeFile(skinFolder() / name, bytes);
    }
    SkinUI::CWindowUIManager::SetResourcePath(platform::FromHostPath(skinFolder().string()));
}

namespace {

// Answers what the installer's windows add to the framework's elements.
class SequenceFactory : public SkinUI::IDialogBuilderCallback {
public:
    std::unique_ptr<SkinUI::CControlUI> CreateCustomControl(std::wstring_view name) override {
        return SkinUI::CreateSequenceControl(name);
    }
};

}  // namespace

platform::ui::Surface SkinFixture::Render(const std::wstring& source, platform::ui::Size size) {
    SkinUI::CSkinBuilder builder;
    SequenceFactory factory;
    // Custom element names in the markup are handed to `factory`, which turns them into
    // frame-sequence controls.
    auto root = builder.Create(source, {}, &factory, manager.get());
    EXPECT_TRUE(root) << "the markup builds no control: "
                      << platform::WideToMultiByte(builder.GetLastErrorMessage(), 65001);
    manager->AttachRoot(std::move(root));
    // A width of zero means no size was asked for, so the window's own initial size from the
    // markup is used instead.
    if (size.width == 0) {
        size = manager->GetWindowSettings().initSize;
    }
    platform::ui::Surface surface(size.width, size.height);
    platform::ui::DeviceContext dc(surface);
    const platform::ui::Rect client{0, 0, size.width, size.height};
    // The whole surface is passed as both rectangles.
    manager->Paint(dc, client, client);
    return surface;
}

platform::ui::Rect SkinFixture::RectOf(const std::wstring& name) const {
    SkinUI::CControlUI* control = Find(name);
    // {-1,-1,-1,-1} marks a name with no control, so it cannot be mistaken for a real rectangle at
    // the origin.
    return control == nullptr ? platform::ui::Rect{-1, -1, -1, -1} : control->GetPos();
}

SkinUI::CControlUI* SkinFixture::Find(const std::wstring& name) const {
    return manager->FindControl(name);
}

void SkinFixture::Keep(const platform::ui::Surface& surface, const std::string& name) const {
    // Output goes to <build dir>/test-output/skinui/<name>.png. `create_directories` does nothing
    // if the folder already exists.
    const auto folder = std::filesystem::path(QUIBEX_BUILD_DIR) / "test-output" / "skinui";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(surface.savePng((folder / (name + ".png")).string()));
}

}  // namespace quibex::test
