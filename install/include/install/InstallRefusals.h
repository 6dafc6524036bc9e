#pragma once
// The checks that refuse an installation before it starts, and the texts the
// window shows for them. Main thread.

#include <cstdint>
#include <string>

enum class InstallRefusal {
    None,
    UninstallerCopyRunning,  // "Quibex_un_asa.exe" runs
    ProductRunning,          // "Quibex.exe" runs
    InvalidFolder,           // not a folder on a drive (X:\...), or it cannot be created
    NotEnoughSpace,          // less than 1 GiB available on the folder's drive
};

// The window's texts for the refusals (caption "温馨提示"), and their ids in
// the skin's language table.
inline constexpr wchar_t kPromptCaption[] = L"温馨提示";
inline constexpr wchar_t kProductRunningText[] =
    L"安装程序检测到Quibex\r\n正在运行，请退出程序后再安装";
inline constexpr wchar_t kInvalidFolderText[] = L"无效路径";
inline constexpr wchar_t kNoNetworkText[] = L"当前网络环境较差，请在网络通畅时进行安装";
// Used where no language table gives text 104.
inline constexpr wchar_t kNotEnoughSpaceFallbackText[] = L"磁盘空间不足，安装至少需要1GB可用空间";
inline constexpr int kNotEnoughSpaceTextId = 104;
inline constexpr int kPromptCaptionTextId = 116;
inline constexpr int kProductRunningTextId = 133;
inline constexpr int kInvalidFolderTextId = 134;
inline constexpr int kNoNetworkTextId = 135;

// The checks of the install button, in their order: the product or its
// uninstaller copy running (skipped under InsNew), creating the folder, the
// free space of its drive. The folder exists afterwards unless refused so.
InstallRefusal CheckInstallStart(const std::wstring& folder, bool insNew);

// The message a refusal shows; `notEnoughSpaceText` is language text 104.
std::wstring RefusalText(InstallRefusal refusal, const std::wstring& notEnoughSpaceText);

// True when a process with exactly this executable file name runs
// (case-sensitive, as the installer compares snapshot names).
bool IsProcessNameRunning(const std::wstring& exeFileName);

// The connectivity check (COM set up around it): true when the machine reaches
// the Internet. `result` receives the whole connectivity result.
bool CheckInternet(uint32_t* result = nullptr);
