#pragma once
// The file that keeps queued records between runs: one record per line. The
// path is a Windows path in the ANSI code page; when it names a folder (or
// ends with a separator) the records live in a file of that folder. Files
// that cannot be read or written are treated as empty.

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

namespace usage_analytics {

class DataFile {
public:
    explicit DataFile(std::string path) : path_(std::move(path)) {}

    // The file that is read and written.
    std::string ResolvedPath() const;
    // The last `limit` lines that look like records ("{" ... "}"), in file order.
    std::vector<std::string> ReadRecords(std::size_t limit) const;
    // Empties the file (creating it when missing).
    void Truncate() const;
    // Replaces the content with the records, one per line: atomically, or, when
    // that cannot be done, in place without cutting the old content first.
    void Save(const std::deque<std::string>& records) const;

private:
    std::string path_;
};

}  // namespace usage_analytics
