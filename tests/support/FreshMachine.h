#pragma once
// A fresh emulated machine for one test: its own temporary system root and
// the environment variables the installer reads, removed again afterwards.
// Tests run one case per process (ctest), so changing the environment here
// touches no other test.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace quibex::test {

class FreshMachine : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Host path of the system root ($QUIBEX_SYSROOT).
    const std::filesystem::path& sysroot() const { return sysroot_; }
    // Host path of drive C: inside the system root.
    std::filesystem::path driveC() const { return sysroot_ / "drive_c"; }

    // Sets (or, with nullopt, unsets) a variable for the rest of this test.
    void setEnv(const std::string& name, const std::optional<std::string>& value);

    // Writes a host file, creating its folders.
    static void writeFile(const std::filesystem::path& path, const std::string& bytes);
    static std::string readFile(const std::filesystem::path& path);

private:
    std::filesystem::path sysroot_;
    std::map<std::string, std::optional<std::string>> savedEnv_;
};

}  // namespace quibex::test
