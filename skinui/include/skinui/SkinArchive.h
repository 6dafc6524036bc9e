#pragma once
// The skin archive: a 7z archive whose every file is decompressed once, when
// it is opened, and kept in memory in archive order. Look-ups take a path
// relative to the archive root with "\" or "/" between folders and ignore
// case. The archive owns every entry; it is used from the user-interface
// thread only.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace SkinUI {

inline constexpr std::uint32_t kArchiveOk = 0;
inline constexpr std::uint32_t kArchiveNotFound = 0x10000;

struct TArchiveEntry {
    std::wstring name;             // as stored, "/" between folders
    std::uint32_t nameLength = 0;  // UTF-16 units including the terminator
    std::uint32_t index = 0;       // position in the archive
    std::vector<std::byte> data;
    std::uint64_t size = 0;
};

class CSkinArchive {
public:
    // None when the archive's table cannot be read. A file that fails to
    // extract ends the table there; the files before it stay.
    static std::unique_ptr<CSkinArchive> OpenFromMemory(const void* bytes, std::size_t length);
    // None when the file cannot be read; an empty table when it is no archive.
    static std::unique_ptr<CSkinArchive> OpenFromFile(std::wstring_view path);

    // kArchiveOk with the entry's index and size, or kArchiveNotFound.
    [[nodiscard]] std::uint32_t Find(std::wstring_view path, std::uint32_t& index,
                                     std::uint64_t& size) const;
    // Copies the entry's bytes into `destination`; kArchiveNotFound when no
    // entry has that index or the entry does not fit the destination.
    [[nodiscard]] std::uint32_t Extract(std::uint32_t index,
                                        std::span<std::byte> destination) const;
    // The entry's bytes, or null when no entry has that index.
    const std::vector<std::byte>* GetData(std::uint32_t index) const;
    void Close();
    std::size_t GetEntryCount() const { return entries_.size(); }

private:
    static std::unique_ptr<CSkinArchive> ReadAll(const void* bytes, std::size_t length,
                                                 bool failWhenUnreadable);
    const TArchiveEntry* EntryAt(std::uint32_t index) const;
    std::vector<TArchiveEntry> entries_;
};

}  // namespace SkinUI
