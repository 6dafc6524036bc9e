#include "utils/Folders.h"

#include <cstdio>
#include <mutex>
#include <vector>

#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/PrivateFolder.h"
#include "utils/Log.h"
#include "utils/Md5Stream.h"

namespace Utils {

namespace {

constexpr size_t kMaxTreePath = 260;
// Reads of 64 KiB give the same digest as small ones at a fraction of the
// calls; packages are hundreds of megabytes.
constexpr size_t kMd5BlockBytes = 64 * 1024;

std::wstring WithoutTrailingBackslash(std::wstring path) {
    while (path.size() > 1 && path.back() == L'\\') {
        path.pop_back();
    }
    return path;
}

// Creates one level; a folder that appeared meanwhile counts as created.
bool EnsureDirectory(const std::wstring& path) {
    const std::wstring folder = WithoutTrailingBackslash(path);
    if (platform::DirectoryExists(folder)) {
        return true;
    }
    return platform::CreateDirectory(folder) || platform::DirectoryExists(folder);
}

// The folder of this run, and the temporary folder it was made in; a new
// system temporary folder (another TMP) gets a folder of its own.
struct RunTempFolder {
    std::mutex lock;
    std::wstring systemTemp;
    std::wstring folder;  // without a trailing backslash
};

RunTempFolder& TheRunTempFolder() {
    static RunTempFolder run;
    return run;
}

}  // namespace

std::wstring GetTempDir() {
    const std::wstring systemTemp = platform::TempDirectory();
    if (systemTemp.empty() || systemTemp.size() > platform::kMaxPath) {
        return {};
    }
    RunTempFolder& run = TheRunTempFolder();
    std::lock_guard<std::mutex> guard(run.lock);
    if (run.folder.empty() || run.systemTemp != systemTemp ||
        !platform::IsPrivateDirectory(run.folder)) {
        auto made = platform::CreatePrivateDirectory(systemTemp, kPrivateTempFolderPrefix);
        if (!made) {
            QUIBEX_LOG(L"Utils::GetTempDir", L"no private folder in %s, error %u\r\n", systemTemp,
                       platform::LastError());
            run.folder.clear();
            return {};
        }
        run.systemTemp = systemTemp;
        run.folder = *made;
    }
    return run.folder + L"\\";
}

void RemoveTempDirWhenEmpty() {
    RunTempFolder& run = TheRunTempFolder();
    std::lock_guard<std::mutex> guard(run.lock);
    if (!run.folder.empty() && platform::RemoveDirectory(run.folder)) {
        run.folder.clear();
    }
}

bool CreateDirectoryTree(std::wstring_view path) {
    if (path.empty() || path.size() > kMaxTreePath) {
        return false;
    }
    const std::wstring full(path);
    for (size_t at = full.find(L'\\'); at != std::wstring::npos; at = full.find(L'\\', at + 1)) {
        const std::wstring prefix = full.substr(0, at + 1);
        // A drive root such as "C:\" exists or cannot be made.
        if (!EnsureDirectory(prefix)) {
            return false;
        }
    }
    if (full.back() != L'\\' && !EnsureDirectory(full)) {
        return false;
    }
    return true;
}

std::string FileMd5(const std::string& ansiPath, Md5Kernel kernel) {
    if (ansiPath.empty()) {
        return {};
    }
    platform::OwnedFile file(platform::OpenFile(ansiPath.c_str(), "rb"));
    if (!file) {
        return {};
    }
    Md5Stream digest(kernel);
    std::vector<unsigned char> block(kMd5BlockBytes);
    size_t got = 0;
    while ((got = std::fread(block.data(), 1, block.size(), file.get())) > 0) {
        if (!digest.Update(block.data(), got)) {
            return {};
        }
    }
    // A read error (a folder, a failing disk) is no digest of the file.
    if (std::ferror(file.get()) != 0) {
        return {};
    }
    return digest.Hex();
}

}  // namespace Utils
