/*
 * Reads a 7z archive from memory with libarchive into a list of files, each with its stored path,
 * a directory flag and its whole content, and looks files up by a case-folded, slash-normalised
 * path. ReadArchive sets ok only after reaching the archive's end. Any failure stops reading and
 * returns the files read so far, with ok false and error set. find compares the LookupKey of both
 * names.
 */
#include "SkinArchiveReader.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace skintest {

namespace {

// Turns "Res\\MainWnd\\BG1.png" into "res/mainwnd/bg1.png"; each char is passed to tolower as
// unsigned char, because a negative value would be undefined.
std::string LookupKey(const std::string& name) {
    std::string key = name;
    std::replace(key.begin(), key.end(), '\\', '/');
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return key;
}

// Deleter for unique_ptr, so the reader is freed on every return path of ReadArchive.
struct ArchiveCloser {
    void operator()(archive* a) const { archive_read_free(a); }
};

}  // namespace

const ArchiveFile* ArchiveContents::find(const std::string& name) const {
    const std::string wanted = LookupKey(name);
    for (const ArchiveFile& file : files) {
        // Directories never match; when paths collide, the first in archive order wins.
        if (!file.isDirectory && LookupKey(file.path) == wanted) {
            return &file;
        }
    }
    return nullptr;
}

ArchiveContents ReadArchive(std::span<const std::byte> bytes) {
    ArchiveContents contents;
    std::unique_ptr<archive, ArchiveCloser> reader(archive_read_new());
    // Only the 7z format is enabled, so any other input fails at open.
    archive_read_support_format_7zip(reader.get());
    if (archive_read_open_memory(reader.get(), bytes.data(), bytes.size()) != ARCHIVE_OK) {
        contents.error = archive_error_string(reader.get()) ? archive_error_string(reader.get())
                                                            : "not an archive";
        return contents;
    }
    archive_entry* entry = nullptr;
    int status = ARCHIVE_OK;
    while ((status = archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK) {
        ArchiveFile file;
        file.path = archive_entry_pathname(entry) ? archive_entry_pathname(entry) : "";
        file.isDirectory = archive_entry_filetype(entry) == AE_IFDIR;
        char buffer[8192];
        la_ssize_t got = 0;
        // Each entry is read in 8192-byte chunks until 0 marks its end or a negative value marks
        // an error.
        while ((got = archive_read_data(reader.get(), buffer, sizeof buffer)) > 0) {
            file.data.append(buffer, static_cast<size_t>(got));
        }
        if (got < 0) {
            contents.error = "cannot extract " + file.path;
            return contents;
        }
        contents.files.push_back(std::move(file));
    }
    // The header loop stops on any status other than ARCHIVE_OK; only ARCHIVE_EOF counts as a
    // complete read.
    if (status != ARCHIVE_EOF) {
        contents.error = archive_error_string(reader.get()) ? archive_error_string(reader.get())
                                                            : "damaged archive";
        return contents;
    }
    contents.format = archive_format_name(reader.get()) ? archive_format_name(reader.get()) : "";
    contents.ok = true;
    return contents;
}

}  // namespace skintest
