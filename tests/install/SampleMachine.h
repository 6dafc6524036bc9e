#pragma once
// A fresh machine with the sample Quibex package of this build at hand.

#include <filesystem>
#include <string>

#include "FreshMachine.h"

namespace quibex::test {

class SampleMachine : public FreshMachine {
protected:
    void SetUp() override;

    // The built sample package, Quibex.exe and the uninstaller (host paths).
    static std::filesystem::path BuiltPackage();
    static std::filesystem::path BuiltProduct();
    static std::filesystem::path BuiltUninstaller();

    // Host path of a Windows path of this machine.
    static std::filesystem::path Host(const std::wstring& windowsPath);
    // Copies a host file to a Windows path (creating its folders).
    static void Place(const std::filesystem::path& from, const std::wstring& windowsPath);
    // Installs the sample product into `folder` by running the package itself.
    static void InstallDirectly(const std::wstring& folder);
    static std::string Utf8(const std::wstring& text);
};

}  // namespace quibex::test
