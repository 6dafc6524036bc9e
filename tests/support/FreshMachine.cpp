/*
 * Gives each test a private system root under the host's temp directory and a controlled
 * environment. SetUp creates the root with its drive_c folder, points QUIBEX_SYSROOT at it, and
 * clears host-dependent and locale variables. Every change goes through `setEnv`, which remembers
 * the value a name had before the test. TearDown puts those values back and then removes the root.
 */
#include "FreshMachine.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace quibex::test {

namespace {

// Variables that would make a test depend on the host it runs on.
const char* const kMachineVariables[] = {
    "APPDATA",
    "LOCALAPPDATA",
    "TEMP",
    "TMP",
    "USERNAME",
    "USERPROFILE",
    "ProgramFiles",
    "ProgramFiles(x86)",
    "PUBLIC",
    "QUIBEX_ACP",
    "QUIBEX_WINDOWS_VERSION",
    "QUIBEX_WOW64",
    "QUIBEX_DEBUG_OUTPUT",
    "QUIBEX_SHELL_OPEN_LOG",
    "QUIBEX_NETWORK",
    "QUIBEX_COLLECTOR_URL",
    "QUIBEX_LOCATION_URL",
    "QUIBEX_UI_BACKEND",
};

}  // namespace

void FreshMachine::SetUp() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quibex-machine-XXXXXX").string();
    // mkdtemp replaces the XXXXXX suffix in place, so afterwards `pattern` holds the created
    // directory; FAIL ends SetUp here.
    if (mkdtemp(pattern.data()) == nullptr) {
        FAIL() << "cannot create a temporary system root";
    }
    sysroot_ = pattern;
    std::filesystem::create_directories(driveC());
    setEnv("QUIBEX_SYSROOT", sysroot_.string());
    for (const char* name : kMachineVariables) {
        // QUIBEX_NETWORK is cleared here and set again below, and `savedEnv_` still holds its host
        // value from the first call.
        setEnv(name, std::nullopt);
    }
    // The machine has Internet unless a test says otherwise.
    setEnv("QUIBEX_NETWORK", "internet");
    // Its desktop names no locale, so the installer speaks the skin's own
    // language, Chinese, unless a test chooses one.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        setEnv(name, std::nullopt);
    }
}

void FreshMachine::TearDown() {
    // Each name's value from before the test is restored, whether it was set or unset.
    for (const auto& [name, value] : savedEnv_) {
        if (value) {
            setenv(name.c_str(), value->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }
    savedEnv_.clear();
    // The environment has already been restored here, so QUIBEX_KEEP_SYSROOT is read from the host
    // and can keep the root for inspection.
    if (!sysroot_.empty() && std::getenv("QUIBEX_KEEP_SYSROOT") == nullptr) {
        std::error_code ignored;
        std::filesystem::remove_all(sysroot_, ignored);
    }
}

void FreshMachine::setEnv(const std::string& name, const std::optional<std::string>& value) {
    // Only the first change of a name records the old value, so several calls in one test still
    // restore the value from before the test.
    if (!savedEnv_.count(name)) {
        const char* old = std::getenv(name.c_str());
        savedEnv_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) {
        setenv(name.c_str(), value->c_str(), 1);
    } else {
        unsetenv(name.c_str());
    }
}

void FreshMachine::writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    // `trunc` replaces any existing content rather than appending to it.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string FreshMachine::readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace quibex::test
