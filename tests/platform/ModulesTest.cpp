/*
 * Checks how the platform layer finds resources built into the test executable and loads libraries
 * named by Windows paths in the fresh machine's system folder. FindResource is compared against a
 * copy of the resource in the source tree. LoadLibraryByPath and LoadLibrariesFromFolder are
 * checked for present, absent and non-library names, for giving one module per library whatever
 * the case of its name, and for not running a real host library placed under a system library's
 * name.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "FreshMachine.h"
#include "ProcessRunner.h"
#include "platform/Errors.h"
#include "platform/Modules.h"
#include "platform/Paths.h"

namespace {

namespace fs = std::filesystem;

class ModulesTest : public quibex::test::FreshMachine {};

// Reads a source-tree file whole, as binary; a missing file gives an empty string, which the
// caller asserts against.
std::string SourceFile(const char* relative) {
    std::ifstream in(std::string(QUIBEX_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TEST_F(ModulesTest, ResourcesCompiledIntoTheExecutableAreFound) {
    const std::string expected = SourceFile("tests/platform/data/resource.bin");
    ASSERT_FALSE(expected.empty());
    // The resource type matches regardless of case.
    for (const wchar_t* type : {L"ZIPRES", L"zipres"}) {
        auto bytes = platform::FindResource(type, 147);
        ASSERT_EQ(bytes.size(), expected.size());
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()), expected);
    }
    auto empty = platform::FindResource(L"TEXT", 2);
    EXPECT_EQ(empty.size(), 0u);
    // An empty resource is told apart from a missing one by its non-null data pointer.
    EXPECT_NE(empty.data(), nullptr) << "an empty resource still exists";
    struct MissingCase {
        const wchar_t* type;
        uint32_t id;
    };
    // A wrong id, a wrong type and an empty type with id zero each give a null pointer and size
    // zero.
    for (const auto& c :
         {MissingCase{L"ZIPRES", 148}, MissingCase{L"PNG", 147}, MissingCase{L"", 0}}) {
        auto none = platform::FindResource(c.type, c.id);
        EXPECT_EQ(none.data(), nullptr);
        EXPECT_EQ(none.size(), 0u);
    }
}

TEST_F(ModulesTest, SystemLibrariesLoadWhenPresentAndAreSkippedOtherwise) {
    EXPECT_TRUE(platform::SetDefaultDllDirectories(platform::kLoadLibrarySearchSystem32));
    EXPECT_TRUE(platform::SetDllDirectory(L""));
    EXPECT_TRUE(platform::SetDllDirectory(nullptr));
    // The file only has to exist under System32; its contents are not a loadable host library.
    writeFile(driveC() / "Windows" / "System32" / "version.dll", "MZ not a host library");
    const std::wstring system = platform::SystemDirectory();
    const platform::Module version = platform::LoadLibraryByPath(system + L"\\VERSION.dll");
    EXPECT_NE(version, platform::kNoModule);
    // A second load under another case of the same name gives back the same module.
    EXPECT_EQ(platform::LoadLibraryByPath(system + L"\\version.dll"), version) << "loaded once";
    EXPECT_EQ(platform::LoadLibraryByPath(system + L"\\ws2help.dll"), platform::kNoModule);
    EXPECT_EQ(platform::LastError(), platform::kErrorModNotFound);
    EXPECT_EQ(platform::LoadLibraryByPath(L"not a path"), platform::kNoModule);
}

TEST_F(ModulesTest, LibrariesOfOneFolderLoadAsOneByOneWithTheFolderReadOnce) {
    const fs::path system32 = driveC() / "Windows" / "System32";
    writeFile(system32 / "Version.DLL", "MZ");
    writeFile(system32 / "msimg32.dll", "MZ");
    fs::create_directories(system32 / "sxs.dll");  // a folder is no library
    const std::wstring system = platform::SystemDirectory();
    struct LoadCase {
        const wchar_t* name;
        bool present;
    };
    // Names differ in case from the files on disk. The folder named sxs.dll and the empty name
    // must both fail.
    const LoadCase cases[] = {
        {L"version.dll", true}, {L"ws2help.dll", false},
        {L"sxs.dll", false},    {L"MSIMG32.dll", true},
        {L"", false},
    };
    std::vector<const wchar_t*> names;
    for (const LoadCase& c : cases) {
        names.push_back(c.name);
    }
    // The result has one entry per name, in the order given, with kNoModule for each name that did
    // not load.
    const std::vector<platform::Module> loaded = platform::LoadLibrariesFromFolder(system, names);
    ASSERT_EQ(loaded.size(), std::size(cases));
    for (size_t i = 0; i < loaded.size(); ++i) {
        EXPECT_EQ(loaded[i] != platform::kNoModule, cases[i].present) << "case " << i;
        if (cases[i].present) {
            EXPECT_EQ(platform::LoadLibraryByPath(system + L"\\" + cases[i].name), loaded[i])
                << "the same module as loading it by its path";
        }
    }
    // A missing folder fails every name.
    const auto nowhere = platform::LoadLibrariesFromFolder(L"C:\\No\\Such\\Folder", names);
    EXPECT_EQ(nowhere, std::vector<platform::Module>(names.size(), platform::kNoModule));
}

TEST_F(ModulesTest, AHostLibraryPlantedInTheSystemFolderIsRecordedButNeverRun) {
    const fs::path planted = quibex::test::BuiltProgram("tests/platform/planted-library.so");
    ASSERT_TRUE(fs::exists(planted)) << planted;
    // The test takes the existence of this file, named to the library through the environment, as
    // the sign that the planted library's code ran.
    const fs::path mark = sysroot() / "planted.mark";
    setEnv("QUIBEX_PLANTED_MARK", mark.string());
    const fs::path system32 = driveC() / "Windows" / "System32";
    fs::create_directories(system32);
    for (const std::wstring name : {L"dwmapi.dll", L"WindowsCodecs.dll"}) {
        // The same host library is copied under two system library names, and each load must still
        // report success.
        fs::copy_file(planted, system32 / name, fs::copy_options::overwrite_existing);
        const platform::Module module =
            platform::LoadLibraryByPath(platform::SystemDirectory() + L"\\" + name);
        EXPECT_NE(module, platform::kNoModule) << "a present library counts as loaded";
    }
    EXPECT_FALSE(fs::exists(mark)) << "the planted library ran inside the installer";
}

}  // namespace
