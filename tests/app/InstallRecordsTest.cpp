// The installation record: registry values, set.ini, the analytics time
// file and the "IsOverride" check.

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <string>

#include "FreshMachine.h"
#include "TestLocale.h"
#include "app/settings/InstallRecords.h"
#include "app/settings/RegistryHelpers.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/Registry.h"

namespace {

using platform::RegistryRoot;

// True when `text` has the shape of `pattern`, where "9" stands for a digit.
bool HasShape(const std::string& text, const std::string& pattern) {
    // Lengths must match first, so "99:99" rejects "7:45" though both digits would otherwise pass.
    if (text.size() != pattern.size()) {
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        // A '9' in the pattern accepts any ASCII digit; every other pattern character must match
        // the text exactly.
        if (pattern[i] == '9' ? !digit : text[i] != pattern[i]) {
            return false;
        }
    }
    return true;
}

class InstallRecords : public quibex::test::FreshMachine {
protected:
    // Reads values straight from the key that ReadInstallRecord and WriteInstallRecord use,
    // bypassing the code under test.
    static std::optional<platform::RegistryValue> stored(const wchar_t* name) {
        return platform::RegistryGetValue(RegistryRoot::CurrentUser, L"Software\\KeltoSoft\\Quibex",
                                          name);
    }
    // ASSERT_TRUE in a void helper only returns from the helper, so the calling test continues
    // after a failed store.
    static void store(const wchar_t* name, const platform::RegistryValue& value) {
        ASSERT_TRUE(platform::RegistrySetValue(RegistryRoot::CurrentUser,
                                               L"Software\\KeltoSoft\\Quibex", name, value));
    }
};

TEST_F(InstallRecords, CleanAccountHasNoEarlierInstallation) {
    // Preset values prove that ReadInstallRecord clears its outputs when nothing is recorded,
    // rather than leaving them as they were.
    std::wstring folder = L"x";
    std::wstring uninstaller = L"y";
    ReadInstallRecord(folder, uninstaller);
    EXPECT_EQ(folder, L"");
    EXPECT_EQ(uninstaller, L"");
}

TEST_F(InstallRecords, MissingUninstallerDefaultsToUninstEpInTheFolder) {
    store(L"InstallPath", platform::RegistryStringValue(L"D:\\Apps\\Quibex", false));
    std::wstring folder;
    std::wstring uninstaller;
    ReadInstallRecord(folder, uninstaller);
    EXPECT_EQ(folder, L"D:\\Apps\\Quibex");
    EXPECT_EQ(uninstaller, L"D:\\Apps\\Quibex\\uninst.ep") << "its existence is not required";
}

struct StoredTextCase {
    const char* what;
    platform::RegistryValue value;
    bool read;
    std::wstring text;
};

TEST_F(InstallRecords, StringsAreReadWithOrWithoutTheirTerminatingZero) {
    // The odd byte count case stores three bytes: the first two form the wide character 'C', and
    // the lone third byte is dropped.
    const StoredTextCase cases[] = {
        {"with zero", platform::RegistryStringValue(L"C:\\Q", true), true, L"C:\\Q"},
        {"without zero", platform::RegistryStringValue(L"C:\\Q", false), true, L"C:\\Q"},
        {"empty", platform::RegistryStringValue(L"", false), true, L""},
        {"a number is no text", platform::RegistryDwordValue(5), false, L""},
        {"odd byte count", {platform::RegistryType::String, {'C', 0, ':'}}, true, L"C"},
    };
    // Each case overwrites the same "Probe" value, so every read sees only that case's data.
    for (const StoredTextCase& c : cases) {
        store(L"Probe", c.value);
        std::wstring text;
        EXPECT_EQ(Utils::RegReadString(L"Probe", text), c.read) << c.what;
        if (c.read) {
            EXPECT_EQ(text, c.text) << c.what;
        }
    }
    // A missing value returns false and leaves the output string unchanged.
    std::wstring untouched = L"keep";
    EXPECT_FALSE(Utils::RegReadString(L"Absent", untouched));
    EXPECT_EQ(untouched, L"keep");
}

TEST_F(InstallRecords, WrittenStringsCarryNoTerminatingZero) {
    ASSERT_TRUE(Utils::RegWriteString(L"InstallPath", L"C:\\Quibex"));
    const auto value = stored(L"InstallPath");
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(value->type, platform::RegistryType::String);
    // "C:\Quibex" has nine wide characters, so exactly 18 bytes are stored, with no trailing zero
    // pair.
    EXPECT_EQ(value->bytes.size(), 2u * std::wstring(L"C:\\Quibex").size());
    std::wstring back;
    ASSERT_TRUE(Utils::RegReadString(L"InstallPath", back));
    EXPECT_EQ(back, L"C:\\Quibex");
}

TEST_F(InstallRecords, UninstallerIsRecordedOnlyWhenItExists) {
    // No uninst.ep exists yet, so only InstallPath is written.
    WriteInstallRecord(L"C:\\Quibex", L"");
    EXPECT_TRUE(stored(L"InstallPath").has_value());
    EXPECT_FALSE(stored(L"UnInstallEp").has_value());

    writeFile(driveC() / "Quibex" / "uninst.ep", "uninstaller");
    // With the file now present, the derived uninstaller path is recorded.
    WriteInstallRecord(L"C:\\Quibex", L"");
    std::wstring folder;
    std::wstring uninstaller;
    ReadInstallRecord(folder, uninstaller);
    EXPECT_EQ(folder, L"C:\\Quibex");
    EXPECT_EQ(uninstaller, L"C:\\Quibex\\uninst.ep");

    writeFile(driveC() / "Other" / "remove.exe", "uninstaller");
    // An explicitly given uninstaller that exists replaces the derived one.
    WriteInstallRecord(L"C:\\Other", L"C:\\Other\\remove.exe");
    ReadInstallRecord(folder, uninstaller);
    EXPECT_EQ(folder, L"C:\\Other");
    EXPECT_EQ(uninstaller, L"C:\\Other\\remove.exe");
}

TEST_F(InstallRecords, AReportedUninstallerThatDoesNotExistIsNotRecorded) {
    WriteInstallRecord(L"C:\\Quibex", L"C:\\Quibex\\gone.exe");
    EXPECT_FALSE(stored(L"UnInstallEp").has_value());
}

TEST_F(InstallRecords, SetIniNamesTheInstallerAndTheAnalyticsTimeFile) {
    std::filesystem::create_directories(driveC() / "Quibex");
    // The Quibex folder is created first, because WriteSetIni writes into it.
    WriteSetIni(L"C:\\Quibex");
    const std::wstring ini = L"C:\\Quibex\\set.ini";
    EXPECT_EQ(platform::GetProfileString(L"Install", L"APPStore", L"", ini),
              platform::FileNamePart(platform::ExecutablePath()));
    EXPECT_EQ(platform::GetProfileString(L"Install", L"AppName", L"", ini), L"Quibex");
    const std::wstring deviceId = platform::GetProfileString(L"Install", L"DeviceID", L"", ini);
    // Only the DeviceID's length is fixed; its content differs on every write.
    EXPECT_EQ(deviceId.size(), 32u);

    const std::wstring dataFolder = GetUserDataFolder();
    EXPECT_EQ(dataFolder, platform::GetSpecialFolder(platform::SpecialFolder::AppData) +
                              L"\\KeltoData\\Quibex");
    const std::wstring timeFile =
        platform::GetProfileString(L"Install", L"KTUsageAnalyticsIni", L"", ini);
    EXPECT_EQ(timeFile, dataFolder + L"\\KTUsageAnalytics.ini");
    const std::wstring updated = platform::GetProfileString(L"Init", L"UpdateTime", L"", timeFile);
    // Each wide character is narrowed by truncation, enough for the digits, dashes, colons and the
    // space the shape allows.
    const std::string narrow(updated.begin(), updated.end());
    EXPECT_TRUE(HasShape(narrow, "9999-99-99 99:99:99")) << narrow;
}

// Worker threads format numbers while the window writes set.ini: the
// process locale must stay as it was (it used to become en_GB.UTF-8).
TEST_F(InstallRecords, SetIniLeavesTheProcessLocaleAlone) {
    const auto locales = sysroot() / "locales";
    std::string error;
    // The locale is generated and shown to be settable, so a change made by WriteSetIni would
    // actually take effect and be detectable.
    ASSERT_TRUE(quibex::test::GenerateLocale(locales, "en_GB", &error)) << error;
    setEnv("LOCPATH", locales.string());
    ASSERT_NE(std::setlocale(LC_ALL, "en_GB.UTF-8"), nullptr) << "the locale can be set";
    // The process returns to "C" before the call, so any other locale afterwards was set by
    // WriteSetIni.
    ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);

    std::filesystem::create_directories(driveC() / "Quibex");
    WriteSetIni(L"C:\\Quibex");
    const std::string after = std::setlocale(LC_ALL, nullptr);
    // The locale is restored before the check, so a failure cannot leak into later tests.
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(after, "C");
    EXPECT_EQ(platform::GetProfileString(L"Install", L"AppName", L"", L"C:\\Quibex\\set.ini"),
              L"Quibex");
}

// Profile and registry names are compared without regard to case, so the
// spelling is checked in the stored files themselves.
TEST_F(InstallRecords, NamesAreStoredExactlyAsSpelled) {
    std::filesystem::create_directories(driveC() / "Quibex");
    writeFile(driveC() / "Quibex" / "uninst.ep", "uninstaller");
    WriteInstallRecord(L"C:\\Quibex", L"");
    WriteSetIni(L"C:\\Quibex");

    // The raw HKCU.reg text is searched because lookups through the registry API would accept a
    // differently cased name.
    const std::string registry = readFile(sysroot() / "registry" / "HKCU.reg");
    EXPECT_NE(registry.find("[Software\\KeltoSoft\\Quibex]\n"), std::string::npos) << registry;
    EXPECT_NE(registry.find("\nInstallPath="), std::string::npos) << registry;
    EXPECT_NE(registry.find("\nUnInstallEp="), std::string::npos) << registry;

    const std::string setIni = readFile(driveC() / "Quibex" / "set.ini");
    for (const char* line :
         {"[Install]", "APPStore=", "AppName=Quibex", "DeviceID=", "KTUsageAnalyticsIni="}) {
        EXPECT_NE(setIni.find(line), std::string::npos) << line << " in\n" << setIni;
    }
    EXPECT_NE(setIni.find("\\KeltoData\\Quibex\\KTUsageAnalytics.ini"), std::string::npos)
        << setIni;

    // The names on disk, as the file system lists them.
    std::filesystem::path timeFile;
    // Walks the whole sysroot and keeps the path whose file name matches exactly, so a differently
    // cased name would not be found.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(sysroot())) {
        if (entry.path().filename() == "KTUsageAnalytics.ini") {
            timeFile = entry.path();
        }
    }
    ASSERT_FALSE(timeFile.empty()) << "no file named exactly KTUsageAnalytics.ini";
    EXPECT_EQ(timeFile.parent_path().filename(), "Quibex");
    EXPECT_EQ(timeFile.parent_path().parent_path().filename(), "KeltoData");
    const std::string times = readFile(timeFile);
    EXPECT_NE(times.find("[Init]"), std::string::npos) << times;
    EXPECT_NE(times.find("UpdateTime="), std::string::npos) << times;
}

TEST_F(InstallRecords, EveryWriteGivesANewDeviceId) {
    std::filesystem::create_directories(driveC() / "Quibex");
    WriteSetIni(L"C:\\Quibex");
    const std::wstring first =
        platform::GetProfileString(L"Install", L"DeviceID", L"", L"C:\\Quibex\\set.ini");
    // A second write regenerates the DeviceID instead of keeping the first.
    WriteSetIni(L"C:\\Quibex");
    const std::wstring second =
        platform::GetProfileString(L"Install", L"DeviceID", L"", L"C:\\Quibex\\set.ini");
    EXPECT_NE(first, second);
}

TEST_F(InstallRecords, SetIniKeepsThePackagesOwnKeys) {
    // A set.ini already in the folder keeps its [Uninstall] key after WriteSetIni adds the
    // [Install] section.
    writeFile(driveC() / "Quibex" / "set.ini", "[Uninstall]\r\nIsOverride=false\r\n");
    WriteSetIni(L"C:\\Quibex");
    EXPECT_EQ(platform::GetProfileString(L"Uninstall", L"IsOverride", L"", L"C:\\Quibex\\set.ini"),
              L"false");
}

TEST_F(InstallRecords, DataFolderFallsBackToSharedDocumentsWithoutAppData) {
    // An empty APPDATA makes the data folder fall back to the shared documents folder.
    setEnv("APPDATA", std::string());
    EXPECT_EQ(GetUserDataFolder(),
              platform::GetSpecialFolder(platform::SpecialFolder::CommonDocuments) +
                  L"\\KeltoData\\Quibex");
}

TEST_F(InstallRecords, AnUnusableDataFolderLeavesOutTheAnalyticsKey) {
    setEnv("APPDATA", "Q:\\no\\such\\drive");
    std::filesystem::create_directories(driveC() / "Quibex");
    WriteSetIni(L"C:\\Quibex");
    const std::wstring ini = L"C:\\Quibex\\set.ini";
    EXPECT_EQ(platform::GetProfileString(L"Install", L"AppName", L"", ini), L"Quibex");
    // The "none" default tells a missing key apart from one written empty; the other keys are
    // still written.
    EXPECT_EQ(platform::GetProfileString(L"Install", L"KTUsageAnalyticsIni", L"none", ini),
              L"none");
}

struct OverrideCase {
    const char* what;
    const wchar_t* earlier;
    const wchar_t* target;
    const char* setIni;  // nullptr: no set.ini in the target
    bool disabled;
};

// The cases show that folder comparison ignores case and a trailing backslash, that the value must
// be exactly "false" in [Uninstall], and that an empty earlier folder never disables.
const OverrideCase kOverrideCases[] = {
    {"same folder, IsOverride false", L"C:\\Quibex", L"C:\\Quibex",
     "[Uninstall]\nIsOverride=false\n", true},
    {"same folder written differently", L"C:\\Quibex\\", L"c:\\quibex",
     "[Uninstall]\nIsOverride=false\n", true},
    {"same folder, IsOverride FALSE", L"C:\\Quibex", L"C:\\Quibex",
     "[Uninstall]\nIsOverride=FALSE\n", false},
    {"same folder, IsOverride true", L"C:\\Quibex", L"C:\\Quibex", "[Uninstall]\nIsOverride=true\n",
     false},
    {"same folder, no set.ini", L"C:\\Quibex", L"C:\\Quibex", nullptr, false},
    {"same folder, key in another section", L"C:\\Quibex", L"C:\\Quibex",
     "[Install]\nIsOverride=false\n", false},
    {"another folder is never forbidden", L"C:\\Old", L"C:\\Quibex",
     "[Uninstall]\nIsOverride=false\n", false},
    {"a sub-folder is another folder", L"C:\\Quibex", L"C:\\Quibex\\New",
     "[Uninstall]\nIsOverride=false\n", false},
    {"another drive", L"D:\\Quibex", L"C:\\Quibex", "[Uninstall]\nIsOverride=false\n", false},
    {"no earlier folder", L"", L"C:\\Quibex", "[Uninstall]\nIsOverride=false\n", false},
};

TEST_F(InstallRecords, OverrideIsForbiddenOnlyForTheSameFolderWithFalse) {
    for (const OverrideCase& c : kOverrideCases) {
        // Each case starts from an empty folder, so one case's set.ini does not leak into the
        // next.
        std::filesystem::remove_all(driveC() / "Quibex");
        std::filesystem::create_directories(driveC() / "Quibex" / "New");
        if (c.setIni != nullptr) {
            writeFile(driveC() / "Quibex" / "set.ini", c.setIni);
            // The sub-folder gets the same set.ini, so its case fails only on the folder
            // comparison, not on a missing file.
            writeFile(driveC() / "Quibex" / "New" / "set.ini", c.setIni);
        }
        EXPECT_EQ(IsOverrideDisabled(c.earlier, c.target), c.disabled) << c.what;
    }
}

TEST_F(InstallRecords, CorruptSetIniAllowsTheOverride) {
    // The explicit length keeps the embedded zero byte; content that cannot be parsed leaves the
    // override allowed.
    writeFile(driveC() / "Quibex" / "set.ini", std::string("\xFF\x00\x13[Uninst", 10));
    EXPECT_FALSE(IsOverrideDisabled(L"C:\\Quibex", L"C:\\Quibex"));
}

TEST_F(InstallRecords, ACorruptRegistryStoreReadsAsNoInstallation) {
    // Unparseable registry content reads as no installation rather than failing.
    writeFile(sysroot() / "registry" / "HKCU.reg", std::string("\x00\xFFjunk[[[\x01\x02", 11));
    std::wstring folder = L"x";
    std::wstring uninstaller = L"y";
    ReadInstallRecord(folder, uninstaller);
    EXPECT_EQ(folder, L"");
    EXPECT_EQ(uninstaller, L"");
    // The next installation is recorded again.
    WriteInstallRecord(L"C:\\Quibex", L"");
    ReadInstallRecord(folder, uninstaller);
    EXPECT_EQ(folder, L"C:\\Quibex");
}

TEST_F(InstallRecords, AnUnreadableRegistryStoreIsAFailureNotACrash) {
    // A directory in place of the store file makes every read and write fail without crashing.
    std::filesystem::create_directories(sysroot() / "registry" / "HKCU.reg");
    std::wstring folder = L"x";
    std::wstring uninstaller = L"y";
    ReadInstallRecord(folder, uninstaller);
    EXPECT_EQ(folder, L"");
    EXPECT_FALSE(Utils::RegWriteString(L"InstallPath", L"C:\\Quibex"));
    // WriteInstallRecord returns nothing, so its failure shows only in the empty read that
    // follows.
    WriteInstallRecord(L"C:\\Quibex", L"");  // ignored failure
    ReadInstallRecord(folder, uninstaller);
    EXPECT_EQ(folder, L"");
}

TEST_F(InstallRecords, AnUnwritableSetIniIsIgnored) {
    // A directory named set.ini cannot be written; WriteSetIni leaves it in place, and the
    // override check finds no file to read.
    std::filesystem::create_directories(driveC() / "Quibex" / "set.ini");
    WriteSetIni(L"C:\\Quibex");
    EXPECT_TRUE(std::filesystem::is_directory(driveC() / "Quibex" / "set.ini"));
    EXPECT_FALSE(IsOverrideDisabled(L"C:\\Quibex", L"C:\\Quibex"));
}

}  // namespace
