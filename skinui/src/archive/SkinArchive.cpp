#include "skinui/SkinArchive.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cstring>

#include "platform/Files.h"
#include "platform/Text.h"

namespace SkinUI {
namespace {

struct ArchiveReader {
    archive* handle = archive_read_new();
    ~ArchiveReader() { archive_read_free(handle); }
    ArchiveReader() = default;
    ArchiveReader(const ArchiveReader&) = delete;
    ArchiveReader& operator=(const ArchiveReader&) = delete;
};

// How much room an entry's buffer gets before its content is read. The size
// an entry announces is only a claim of the archive's header: reserving it
// whole let a few hundred bytes claiming a gigabyte cost a gigabyte. Skin
// files pack far below this ratio (pictures hardly shrink, markup to about a
// tenth); a file that really unpacks to more grows its buffer while it is read.
constexpr std::uint64_t kReservedPerArchiveByte = 16;
constexpr std::uint64_t kMaxReserved = std::uint64_t{1} << 30;

std::size_t RoomFor(la_int64_t announced, std::size_t archiveLength) {
    if (announced <= 0) {
        return 0;
    }
    const std::uint64_t bound =
        std::min(kMaxReserved, static_cast<std::uint64_t>(archiveLength) * kReservedPerArchiveByte);
    return static_cast<std::size_t>(std::min(static_cast<std::uint64_t>(announced), bound));
}

std::wstring SlashesForward(std::wstring_view path) {
    std::wstring out(path);
    std::replace(out.begin(), out.end(), L'\\', L'/');
    return out;
}

// Reads one entry's content whole; false when the data cannot be decoded.
bool ReadContent(archive* handle, std::vector<std::byte>& out) {
    std::byte block[65536];
    for (;;) {
        const la_ssize_t got = archive_read_data(handle, block, sizeof block);
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            return true;
        }
        out.insert(out.end(), block, block + got);
    }
}

}  // namespace

std::unique_ptr<CSkinArchive> CSkinArchive::OpenFromMemory(const void* bytes, std::size_t length) {
    return ReadAll(bytes, length, true);
}

std::unique_ptr<CSkinArchive> CSkinArchive::OpenFromFile(std::wstring_view path) {
    const auto bytes = platform::ReadFileBytes(path);
    if (!bytes) {
        return nullptr;
    }
    return ReadAll(bytes->data(), bytes->size(), false);
}

std::unique_ptr<CSkinArchive> CSkinArchive::ReadAll(const void* bytes, std::size_t length,
                                                    bool failWhenUnreadable) {
    auto result = std::make_unique<CSkinArchive>();
    if (bytes == nullptr || length == 0) {
        return failWhenUnreadable ? nullptr : std::move(result);
    }
    // Every file is read out here: the caller's bytes need to last only as
    // long as the open.
    const platform::Utf8ConversionScope utf8Names;
    ArchiveReader reader;
    archive_read_support_format_7zip(reader.handle);
    if (archive_read_open_memory(reader.handle, bytes, length) != ARCHIVE_OK) {
        return failWhenUnreadable ? nullptr : std::move(result);
    }
    std::uint32_t index = 0;
    archive_entry* entry = nullptr;
    for (;; ++index) {
        const int status = archive_read_next_header(reader.handle, &entry);
        if (status == ARCHIVE_EOF) {
            break;
        }
        if (status != ARCHIVE_OK && status != ARCHIVE_WARN) {
            if (index == 0 && failWhenUnreadable) {
                return nullptr;
            }
            break;
        }
        if (archive_entry_filetype(entry) == AE_IFDIR) {
            continue;
        }
        const char* utf8 = archive_entry_pathname_utf8(entry);
        if (utf8 == nullptr || *utf8 == '\0') {
            continue;  // nothing could ever look this entry up
        }
        TArchiveEntry item;
        item.name = platform::MultiByteToWide(utf8, platform::kCodePageUtf8);
        if (item.name.empty()) {
            continue;
        }
        item.nameLength = static_cast<std::uint32_t>(item.name.size() + 1);
        item.index = index;
        const la_int64_t announced = archive_entry_size(entry);
        item.data.reserve(RoomFor(announced, length));
        if (!ReadContent(reader.handle, item.data)) {
            break;
        }
        // Content shorter or longer than announced is a damaged entry, the
        // same as one that does not decode.
        if (archive_entry_size_is_set(entry) != 0 &&
            item.data.size() != static_cast<std::uint64_t>(announced)) {
            break;
        }
        item.size = item.data.size();
        result->entries_.push_back(std::move(item));
    }
    return result;
}

std::uint32_t CSkinArchive::Find(std::wstring_view path, std::uint32_t& index,
                                 std::uint64_t& size) const {
    const std::wstring wanted = SlashesForward(path);
    for (const TArchiveEntry& entry : entries_) {
        if (entry.nameLength == wanted.size() + 1 &&
            platform::EqualsIgnoreCase(entry.name, wanted)) {
            index = entry.index;
            size = entry.size;
            return kArchiveOk;
        }
    }
    return kArchiveNotFound;
}

const TArchiveEntry* CSkinArchive::EntryAt(std::uint32_t index) const {
    for (const TArchiveEntry& entry : entries_) {
        if (entry.index == index) {
            return &entry;
        }
    }
    return nullptr;
}

std::uint32_t CSkinArchive::Extract(std::uint32_t index, std::span<std::byte> destination) const {
    const TArchiveEntry* entry = EntryAt(index);
    // The full 64-bit size decides: an entry larger than the buffer is refused
    // instead of being cut or overrunning it.
    if (entry == nullptr || entry->size > destination.size()) {
        return kArchiveNotFound;
    }
    if (!entry->data.empty()) {
        std::memcpy(destination.data(), entry->data.data(), entry->data.size());
    }
    return kArchiveOk;
}

const std::vector<std::byte>* CSkinArchive::GetData(std::uint32_t index) const {
    const TArchiveEntry* entry = EntryAt(index);
    return entry == nullptr ? nullptr : &entry->data;
}

void CSkinArchive::Close() {
    entries_.clear();
}

}  // namespace SkinUI
