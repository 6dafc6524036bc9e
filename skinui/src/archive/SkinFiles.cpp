/*
 * Reads skin files from loose files under the resource path when no archive name is set, and
 * otherwise from the skin archive; markup can also come from the executable's resources. Markup
 * reads return either the bytes or one of fixed error texts. They reject empty files and anything
 * over kMaxMarkupFileBytes. Picture reads return nullopt on any failure and have no size limit.
 * TakeArchive supplies the archive for each read, so reads work the same whether the archive stays
 * open or is reopened every time.
 */
#include "archive/SkinFiles.h"

#include "archive/ResourceSettings.h"
#include "platform/Files.h"
#include "platform/Modules.h"

namespace SkinUI {
namespace {

// The archive to read from: the kept-open one, or one opened for this read.
struct ArchiveInUse {
    // Points either at the process-wide archive or at temporary, so the struct must outlive every
    // use of this pointer.
    CSkinArchive* archive = nullptr;
    std::unique_ptr<CSkinArchive> temporary;
};

// When the archive is not kept open, the whole file is unpacked again for each read and freed when
// the returned struct is destroyed. A file that cannot be read leaves the pointer null.
ArchiveInUse TakeArchive() {
    const ResourceSettings& settings = Resources();
    ArchiveInUse use;
    if (settings.archiveKeptOpen) {
        use.archive = settings.archive.get();
    } else {
        use.temporary = CSkinArchive::OpenFromFile(settings.resourcePath + settings.archiveName);
        use.archive = use.temporary.get();
    }
    return use;
}

}  // namespace

SkinFileResult ReadMarkupResource(std::uint32_t id, std::wstring_view type) {
    SkinFileResult result;
    const std::span<const std::byte> resource = platform::FindResource(type, id);
    if (resource.empty()) {
        result.error = L"Could not find resource";
        return result;
    }
    // The resource's length is checked before anything is copied, so one over 4194304 bytes is
    // refused without a copy.
    if (resource.size() > kMaxMarkupFileBytes) {
        result.error = L"File too large";
        return result;
    }
    result.bytes.assign(resource.begin(), resource.end());
    return result;
}

SkinFileResult ReadMarkupFile(std::wstring_view name) {
    SkinFileResult result;
    const ResourceSettings& settings = Resources();
    if (settings.archiveName.empty()) {
        const std::wstring path = settings.resourcePath + std::wstring(name);
        // The size is checked before reading, so an empty or oversized file is refused without
        // being loaded.
        const auto size = platform::FileSize(path);
        if (!size) {
            result.error = L"Error opening file";
            return result;
        }
        if (*size == 0) {
            result.error = L"File is empty";
            return result;
        }
        if (*size > kMaxMarkupFileBytes) {
            result.error = L"File too large";
            return result;
        }
        const auto bytes = platform::ReadFileBytes(path);
        // Getting fewer bytes than the size reported earlier counts as a read failure. Getting no
        // result at all is reported as an open error.
        if (!bytes || bytes->size() < *size) {
            result.error = bytes ? L"Could not read file" : L"Error opening file";
            return result;
        }
        const auto* first = reinterpret_cast<const std::byte*>(bytes->data());
        result.bytes.assign(first, first + bytes->size());
        return result;
    }
    const ArchiveInUse use = TakeArchive();
    if (use.archive == nullptr) {
        result.error = L"Error opening zip file";
        return result;
    }
    std::uint32_t index = 0;
    std::uint64_t size = 0;
    if (use.archive->Find(name, index, size) != kArchiveOk) {
        result.error = L"Could not find ziped file";
        return result;
    }
    // This is the size the archive recorded for the entry, checked before the buffer is allocated.
    if (size == 0) {
        result.error = L"File is empty";
        return result;
    }
    if (size > kMaxMarkupFileBytes) {
        result.error = L"File too large";
        return result;
    }
    result.bytes.resize(static_cast<std::size_t>(size));
    // Extract refuses an entry larger than the buffer. On failure the bytes are cleared, so the
    // result carries only the error text.
    if (use.archive->Extract(index, result.bytes) != kArchiveOk) {
        result.bytes.clear();
        result.error = L"Could not unzip file";
    }
    return result;
}

std::optional<std::vector<std::byte>> ReadSkinPicture(std::wstring_view name) {
    const ResourceSettings& settings = Resources();
    if (settings.archiveName.empty()) {
        const auto bytes = platform::ReadFileBytes(settings.resourcePath + std::wstring(name));
        if (!bytes || bytes->empty()) {
            return std::nullopt;
        }
        const auto* first = reinterpret_cast<const std::byte*>(bytes->data());
        return std::vector<std::byte>(first, first + bytes->size());
    }
    const ArchiveInUse use = TakeArchive();
    if (use.archive == nullptr) {
        return std::nullopt;
    }
    std::uint32_t index = 0;
    std::uint64_t size = 0;
    if (use.archive->Find(name, index, size) != kArchiveOk) {
        return std::nullopt;
    }
    // The entry's data is copied out, so the returned bytes stay valid after a temporary archive
    // is freed on return.
    const std::vector<std::byte>* data = use.archive->GetData(index);
    if (data == nullptr || data->empty()) {
        return std::nullopt;
    }
    return *data;
}

bool IsAbsoluteWindowsPath(std::wstring_view path) {
    // A drive letter followed by a separator, as in "C:\x" or "C:/x". "C:x" depends on the drive's
    // current folder and does not match here.
    if (path.size() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/')) {
        return true;
    }
    // A leading separator covers both "\x" and "\\server\x".
    return !path.empty() && (path[0] == L'\\' || path[0] == L'/');
}

}  // namespace SkinUI
