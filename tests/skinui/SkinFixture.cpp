#include "SkinFixture.h"

#include <archive.h>
#include <archive_entry.h>

#include <fstream>

#include "platform/Paths.h"
#include "platform/Text.h"
#include "skinui/SkinBuilder.h"

namespace quibex::test {

std::string MakeSevenZip(const std::vector<SkinFile>& files) {
    // The writer turns names into UTF-16 through the C library's locale.
    const platform::Utf8ConversionScope utf8Names;
    std::vector<char> buffer(64 * 1024 * 1024);
    std::size_t used = 0;
    archive* writer = archive_write_new();
    archive_write_set_format_7zip(writer);
    archive_write_set_format_option(writer, "7zip", "compression", "lzma2");
    EXPECT_EQ(archive_write_open_memory(writer, buffer.data(), buffer.size(), &used), ARCHIVE_OK);
    for (const auto& [name, bytes] : files) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname_utf8(entry, name.c_str());
        if (!name.empty() && name.back() == '/') {
            archive_entry_set_filetype(entry, AE_IFDIR);
            archive_entry_set_perm(entry, 0755);
            archive_entry_set_size(entry, 0);
        } else {
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_perm(entry, 0644);
            archive_entry_set_size(entry, static_cast<la_int64_t>(bytes.size()));
        }
        EXPECT_EQ(archive_write_header(writer, entry), ARCHIVE_OK);
        if (!bytes.empty()) {
            archive_write_data(writer, bytes.data(), bytes.size());
        }
        archive_entry_free(entry);
    }
    archive_write_close(writer);
    archive_write_free(writer);
    return std::string(buffer.data(), used);
}

void SkinFixture::SetUp() {
    FreshMachine::SetUp();
    SkinUI::CWindowUIManager::ResetResourcesForTesting();
    SkinUI::CWindowUIManager::RemoveAllMultiLanguageStrings();
    manager = std::make_unique<SkinUI::CWindowUIManager>();
}

void SkinFixture::TearDown() {
    manager.reset();
    SkinUI::CWindowUIManager::ResetResourcesForTesting();
    FreshMachine::TearDown();
}

void SkinFixture::UseArchive(const std::vector<SkinFile>& files) {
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
    auto root = builder.Create(source, {}, &factory, manager.get());
    EXPECT_TRUE(root) << "the markup builds no control: "
                      << platform::WideToMultiByte(builder.GetLastErrorMessage(), 65001);
    manager->AttachRoot(std::move(root));
    if (size.width == 0) {
        size = manager->GetWindowSettings().initSize;
    }
    platform::ui::Surface surface(size.width, size.height);
    platform::ui::DeviceContext dc(surface);
    const platform::ui::Rect client{0, 0, size.width, size.height};
    manager->Paint(dc, client, client);
    return surface;
}

platform::ui::Rect SkinFixture::RectOf(const std::wstring& name) const {
    SkinUI::CControlUI* control = Find(name);
    return control == nullptr ? platform::ui::Rect{-1, -1, -1, -1} : control->GetPos();
}

SkinUI::CControlUI* SkinFixture::Find(const std::wstring& name) const {
    return manager->FindControl(name);
}

void SkinFixture::Keep(const platform::ui::Surface& surface, const std::string& name) const {
    const auto folder = std::filesystem::path(QUIBEX_BUILD_DIR) / "test-output" / "skinui";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(surface.savePng((folder / (name + ".png")).string()));
}

}  // namespace quibex::test
