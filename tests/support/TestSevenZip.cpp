/*
 * Packs named byte strings into a 7z archive held in a std::string through libarchive's memory
 * writer. PackSevenZip sizes one buffer up front and sets the format and options. AddEntry then
 * writes each file's header and data in order. Writer frees the libarchive handle on every return
 * path, and the buffer is only trimmed after archive_write_close has flushed the archive.
 */
#include "TestSevenZip.h"

#include <archive.h>
#include <archive_entry.h>

#include "platform/Text.h"

namespace quibex::test {
namespace {

// Room for the contents stored as they are, and the archive's tables.
constexpr std::size_t kArchiveOverhead = 64 * 1024;

// Owns the write handle so each early return in PackSevenZip frees it; copying is deleted so the
// handle is never freed twice.
struct Writer {
    archive* handle = archive_write_new();
    ~Writer() { archive_write_free(handle); }
    Writer() = default;
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;
};

bool AddEntry(archive* writer, const PackedFile& file) {
    const auto& [name, bytes] = file;
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname_utf8(entry, name.c_str());
    // A name ending in '/' becomes a directory entry of size 0 whose bytes are ignored; an empty
    // name stays a regular file.
    const bool folder = !name.empty() && name.back() == '/';
    archive_entry_set_filetype(entry, folder ? AE_IFDIR : AE_IFREG);
    archive_entry_set_perm(entry, folder ? 0755 : 0644);
    archive_entry_set_size(entry, folder ? 0 : static_cast<la_int64_t>(bytes.size()));
    bool ok = archive_write_header(writer, entry) == ARCHIVE_OK;
    // Folders and empty files get a header only; a write shorter than the bytes counts as a
    // failure.
    if (ok && !folder && !bytes.empty()) {
        ok = archive_write_data(writer, bytes.data(), bytes.size()) ==
             static_cast<la_ssize_t>(bytes.size());
    }
    archive_entry_free(entry);
    return ok;
}

}  // namespace

std::optional<std::string> PackSevenZip(const std::vector<PackedFile>& files,
                                        const SevenZipOptions& options) {
    // The writer turns names into UTF-16 through the C library's locale.
    const platform::Utf8ConversionScope utf8Names;
    std::size_t content = 0;
    for (const auto& [name, bytes] : files) {
        content += name.size() + bytes.size();
    }
    // This fixed block is all the room the memory writer gets, and it never grows. For files
    // totalling 1000 bytes of names and contents it is 2000 + 65536 bytes.
    std::string buffer(content * 2 + kArchiveOverhead, '\0');
    std::size_t used = 0;
    Writer writer;
    if (archive_write_set_format_7zip(writer.handle) != ARCHIVE_OK ||
        archive_write_set_format_option(writer.handle, "7zip", "compression",
                                        options.compression) != ARCHIVE_OK ||
        (options.level != nullptr &&
         archive_write_set_format_option(writer.handle, "7zip", "compression-level",
                                         options.level) != ARCHIVE_OK) ||
        archive_write_open_memory(writer.handle, buffer.data(), buffer.size(), &used) !=
            ARCHIVE_OK) {
        return std::nullopt;
    }
    for (const PackedFile& file : files) {
        if (!AddEntry(writer.handle, file)) {
            return std::nullopt;
        }
    }
    if (archive_write_close(writer.handle) != ARCHIVE_OK) {
        return std::nullopt;
    }
    // `used` holds the bytes the writer produced, so trimming leaves just the archive.
    buffer.resize(used);
    return buffer;
}

}  // namespace quibex::test
