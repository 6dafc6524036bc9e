/*
 * Gives the pipeline tests their sample machine: each case starts from default installer settings,
 * the built sample programs are found, Windows paths are mapped to host paths, files are placed,
 * and the sample product is installed by running its own package silently.
 */
#include "SampleMachine.h"

#include "ProcessRunner.h"
#include "app/settings/InstallerSettings.h"
#include "platform/Paths.h"
#include "platform/Text.h"

namespace quibex::test {

void SampleMachine::SetUp() {
    FreshMachine::SetUp();
    // Each case runs in a process of its own; start every one from the defaults.
    InstallerSettings& settings = InstallerSettings::Instance();
    // The settings object is shared by the whole process, so each case resets the fields the tests
    // change; DownloadType 1 is the default downloader.
    settings.InstCmd.clear();
    settings.InsNew = false;
    settings.DownloadType = 1;
    settings.IsCheckNet = false;
}

std::filesystem::path SampleMachine::BuiltPackage() {
    return BuiltProgram("tools/sample-package/QuibexSetup.exe");
}

std::filesystem::path SampleMachine::BuiltProduct() {
    return BuiltProgram("tools/sample-package/Quibex.exe");
}

std::filesystem::path SampleMachine::BuiltUninstaller() {
    return BuiltProgram("tools/sample-package/uninst.exe");
}

std::filesystem::path SampleMachine::Host(const std::wstring& windowsPath) {
    auto host = platform::ToHostPath(windowsPath);
    // If there is no host path, the case is marked failed but goes on with an empty path.
    if (!host) {
        ADD_FAILURE() << "no host path for " << Utf8(windowsPath);
        return {};
    }
    return *host;
}

void SampleMachine::Place(const std::filesystem::path& from, const std::wstring& windowsPath) {
    auto to = Host(windowsPath);
    std::filesystem::create_directories(to.parent_path());
    // overwrite_existing lets a case place a file again over an earlier copy.
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}

void SampleMachine::InstallDirectly(const std::wstring& folder) {
    // The package runs silently (/S) into `folder`; success needs exit status 0 and a
    // "State=Success" line in its output.
    auto result = RunProcess({BuiltPackage().string(), "/S", "-instdir=" + Utf8(folder)});
    ASSERT_EQ(result.exitStatus, 0) << result.out << result.err;
    ASSERT_NE(result.out.find("State=Success"), std::string::npos) << result.out;
}

std::string SampleMachine::Utf8(const std::wstring& text) {
    return platform::WideToMultiByte(text, platform::kCodePageUtf8);
}

}  // namespace quibex::test
