// The folder chooser: the test seam, the desktop portal reached through a
// stand-in for gdbus that speaks like the portal, a chooser program found on
// PATH (a stand-in for zenity that answers like it), and a desktop without one.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "HeadlessUi.h"
#include "platform/ui/FolderChooser.h"

namespace {

using namespace platform::ui;
using quibex::test::HeadlessUi;
namespace fs = std::filesystem;

// Each test gets its own temporary tree whose sysroot holds drive_c and drive_d/Apps, with
// QUIBEX_SYSROOT pointing at it. PATH and the bus address are saved here and restored in TearDown,
// because the Install helpers replace them. QUIBEX_FOLDER_CHOICE is unset so only the tests that
// want the seam use it.
class FolderChooserTest : public HeadlessUi {
protected:
    void SetUp() override {
        HeadlessUi::SetUp();
        char pattern[] = "/tmp/quibex-chooser-XXXXXX";
        // mkdtemp replaces the XXXXXX in `pattern` in place, so `pattern` then names the directory
        // it created.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        world_ = pattern;
        setenv("QUIBEX_SYSROOT", (world_ / "sysroot").c_str(), 1);
        fs::create_directories(world_ / "sysroot" / "drive_c");
        fs::create_directories(world_ / "sysroot" / "drive_d" / "Apps");
        fs::create_directories(world_ / "bin");
        savedPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        savedBus_ = bus ? std::optional<std::string>(bus) : std::nullopt;
        unsetenv("QUIBEX_FOLDER_CHOICE");
    }
    // Restores the environment and removes the temporary tree, whether or not a test installed
    // scripts.
    void TearDown() override {
        setenv("PATH", savedPath_.c_str(), 1);
        if (savedBus_) {
            setenv("DBUS_SESSION_BUS_ADDRESS", savedBus_->c_str(), 1);
        } else {
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
        }
        unsetenv("QUIBEX_FOLDER_CHOICE");
        std::error_code ignored;
        fs::remove_all(world_, ignored);
        HeadlessUi::TearDown();
    }

    // A "zenity" on a PATH of its own that notes its arguments, prints
    // `answer` and ends with `status`, as zenity does.
    void InstallChooser(const std::string& answer, int status) {
        // The script writes each argument on its own line to world_/arguments for Arguments() to
        // read. It then prints the answer and exits with `status`.
        const fs::path script = world_ / "bin" / "zenity";
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '"
                              << (world_ / "arguments").string() << "'\nprintf '%s\\n' '" << answer
                              << "'\nexit " << status << "\n";
        // owner_all makes the script executable. PATH is narrowed to world_/bin so no other zenity
        // can be found.
        fs::permissions(script, fs::perms::owner_all);
        setenv("PATH", (world_ / "bin").c_str(), 1);
    }
    std::string Arguments() const {
        std::ifstream in(world_ / "arguments");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // A "gdbus" on the same PATH standing in for the session bus and its
    // portal: `call` notes its arguments and answers with the request object
    // of its handle token (or fails with `callStatus`, as without a portal
    // service); `monitor` then sends another request's response and ours,
    // `code` with `uri`.
    void InstallPortal(int code, const std::string& uri, int callStatus = 0) {
        // DIR, CALLSTATUS, CODE and URI are placeholders filled in below. `call` writes the handle
        // token to DIR/token, and `monitor` waits for that file. Monitor prints a response for an
        // unrelated request first, so the chooser must match the response by its own request path.
        std::string script = R"SH(#!/bin/sh
PATH=/usr/bin:/bin
case "$1" in
monitor)
  echo 'Monitoring signals from all objects owned by org.freedesktop.portal.Desktop'
  while [ ! -f 'DIR/token' ]; do sleep 0.02; done
  token=$(cat 'DIR/token')
  echo "/org/freedesktop/portal/desktop/request/1_7/other: org.freedesktop.portal.Request.Response (uint32 0, {'uris': <['file:///elsewhere']>})"
  echo "/org/freedesktop/portal/desktop/request/1_7/$token: org.freedesktop.portal.Request.Response (uint32 CODE, {'uris': <['URI']>, 'choices': <@a(ss) []>})"
  exec sleep 60
  ;;
call)
  printf '%s\n' "$@" > 'DIR/arguments'
  [ CALLSTATUS -eq 0 ] || exit CALLSTATUS
  token=$(printf '%s' "$*" | sed -n "s/.*'handle_token': <'\([^']*\)'>.*/\1/p")
  echo "(objectpath '/org/freedesktop/portal/desktop/request/1_7/$token',)"
  printf '%s' "$token" > 'DIR/token'
  ;;
esac
)SH";
        // Replaces every occurrence of the key, not only the first.
        const auto replace = [&script](const std::string& key, const std::string& value) {
            for (size_t at; (at = script.find(key)) != std::string::npos;) {
                script.replace(at, key.size(), value);
            }
        };
        replace("DIR", world_.string());
        replace("CALLSTATUS", std::to_string(callStatus));
        replace("CODE", std::to_string(code));
        replace("URI", uri);
        const fs::path program = world_ / "bin" / "gdbus";
        std::ofstream(program) << script;
        fs::permissions(program, fs::perms::owner_all);
        setenv("PATH", (world_ / "bin").c_str(), 1);
        // Gives the process a session-bus address. The script itself never reads it.
        setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
    }

    fs::path world_;
    std::string savedPath_;
    std::optional<std::string> savedBus_;
};

// The host path of sysroot/drive_d/Apps comes back as D:\Apps.
TEST_F(FolderChooserTest, TheSeamAnswersWithTheWindowsPathOfTheHostFolder) {
    setenv("QUIBEX_FOLDER_CHOICE", (world_ / "sysroot" / "drive_d" / "Apps").c_str(), 1);
    FolderChoice choice = ChooseFolder(WindowHandle::None, L"选择一个文件夹");
    EXPECT_EQ(choice.status, FolderChoiceStatus::Chosen);
    EXPECT_EQ(choice.folder, L"D:\\Apps");
}

// An empty seam counts as a cancel and leaves the folder empty.
TEST_F(FolderChooserTest, AnEmptySeamIsACancel) {
    setenv("QUIBEX_FOLDER_CHOICE", "", 1);
    FolderChoice choice = ChooseFolder(WindowHandle::None, L"选择一个文件夹");
    EXPECT_EQ(choice.status, FolderChoiceStatus::Cancelled);
    EXPECT_EQ(choice.folder, L"");
}

// The answer ends in "/", yet it still maps to C:\Games without a trailing separator. The start
// folder D:\Apps is passed as its host path in --filename.
TEST_F(FolderChooserTest, TheChooserProgramGetsTheTitleAndStartFolderAndItsAnswerIsMapped) {
    InstallChooser((world_ / "sysroot" / "drive_c" / "Games").string() + "/", 0);
    RegisterRecordingClass(L"ChooserOwner");
    WindowHandle owner = MakeWindow(L"ChooserOwner", Rect::fromSize(0, 0, 50, 50));
    FolderChoice choice = ChooseFolder(owner, L"选择一个文件夹", L"D:\\Apps");
    EXPECT_EQ(choice.status, FolderChoiceStatus::Chosen) << choice.message;
    EXPECT_EQ(choice.folder, L"C:\\Games");
    const std::string arguments = Arguments();
    EXPECT_NE(arguments.find("--directory\n"), std::string::npos) << arguments;
    EXPECT_NE(arguments.find("--title=选择一个文件夹\n"), std::string::npos) << arguments;
    EXPECT_NE(arguments.find("--filename=" + (world_ / "sysroot" / "drive_d" / "Apps").string()),
              std::string::npos)
        << arguments;
    EXPECT_TRUE(IsWindowEnabled(owner)) << "the owner is enabled again afterwards";
}

TEST_F(FolderChooserTest, ClosingTheChooserIsACancel) {
    InstallChooser("", 1);
    FolderChoice choice = ChooseFolder(WindowHandle::None, L"选择一个文件夹");
    EXPECT_EQ(choice.status, FolderChoiceStatus::Cancelled);
}

// The portal's URI carries "%20", which must come back as a space. The start folder is sent as a
// byte string in current_folder.
TEST_F(FolderChooserTest, ThePortalsFolderIsMappedAndItsStartFolderAndTitleAreAsked) {
    InstallPortal(0,
                  "file://" + (world_ / "sysroot" / "drive_d" / "Apps").string() + "/My%20Tools");
    RegisterRecordingClass(L"PortalOwner");
    WindowHandle owner = MakeWindow(L"PortalOwner", Rect::fromSize(0, 0, 50, 50));
    FolderChoice choice = ChooseFolder(owner, L"选择一个文件夹", L"D:\\Apps");
    EXPECT_EQ(choice.status, FolderChoiceStatus::Chosen) << choice.message;
    EXPECT_EQ(choice.folder, L"D:\\Apps\\My Tools");
    const std::string arguments = Arguments();
    EXPECT_NE(arguments.find("org.freedesktop.portal.FileChooser.OpenFile\n"), std::string::npos)
        << arguments;
    EXPECT_NE(arguments.find("'选择一个文件夹'\n"), std::string::npos) << arguments;
    EXPECT_NE(arguments.find("'directory': <true>"), std::string::npos) << arguments;
    EXPECT_NE(arguments.find("'current_folder': <b'" +
                             (world_ / "sysroot" / "drive_d" / "Apps").string() + "'>"),
              std::string::npos)
        << arguments;
    EXPECT_TRUE(IsWindowEnabled(owner)) << "the owner is enabled again afterwards";
}

// A cancelled portal answer (code 1) ends the choice. The zenity installed alongside must not be
// asked.
TEST_F(FolderChooserTest, ClosingThePortalsChooserIsACancel) {
    InstallPortal(1, "");
    InstallChooser("/should/not/be/asked", 0);
    FolderChoice choice = ChooseFolder(WindowHandle::None, L"选择一个文件夹");
    EXPECT_EQ(choice.status, FolderChoiceStatus::Cancelled);
}

// With the portal call failing (status 1), the chooser falls back to the zenity script.
TEST_F(FolderChooserTest, WithoutAPortalServiceZenityIsAsked) {
    InstallChooser((world_ / "sysroot" / "drive_c" / "Games").string(), 0);
    InstallPortal(0, "file:///never", 1);
    FolderChoice choice = ChooseFolder(WindowHandle::None, L"选择一个文件夹");
    EXPECT_EQ(choice.status, FolderChoiceStatus::Chosen) << choice.message;
    EXPECT_EQ(choice.folder, L"C:\\Games");
}

// PATH holds only the empty bin directory, so neither gdbus nor zenity can be found.
TEST_F(FolderChooserTest, WithoutAChooserItSaysSo) {
    setenv("PATH", (world_ / "bin").c_str(), 1);
    FolderChoice choice = ChooseFolder(WindowHandle::None, L"选择一个文件夹");
    EXPECT_EQ(choice.status, FolderChoiceStatus::Unavailable);
    EXPECT_NE(choice.message.find("no folder chooser"), std::string::npos) << choice.message;
}

}  // namespace
