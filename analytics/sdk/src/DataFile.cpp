#include "DataFile.h"

#include <cstdio>

#include "analytics/sdk/RecordConsumer.h"
#include "platform/Files.h"
#include "platform/Text.h"

namespace usage_analytics {

namespace {

bool EndsWithSeparator(const std::string& path) {
    return !path.empty() && (path.back() == '\\' || path.back() == '/');
}

std::wstring Wide(const std::string& ansiPath) {
    return platform::MultiByteToWide(ansiPath, platform::kCodePageAnsi);
}

// When no replacement can be made beside the file (a full disk, a folder we
// may only write files in), the content is written over the old one, and
// the old content's tail is cut only once all of the new content is there:
// a write that fails half-way leaves the rest of the old records in place
// instead of an emptied file.
void WriteInPlace(const std::string& path, const std::string& content) {
    FILE* file = platform::OpenFile(path.c_str(), "r+b");
    if (file == nullptr) {
        // Missing: created here, never truncating one that appeared meanwhile.
        file = platform::OpenFile(path.c_str(), "wbx");
    }
    if (file == nullptr) {
        return;
    }
    const bool written = std::fwrite(content.data(), 1, content.size(), file) == content.size() &&
                         std::fflush(file) == 0;
    if (written) {
        static_cast<void>(platform::TruncateOpenFile(file, content.size()));
    }
    std::fclose(file);
}

}  // namespace

std::string DataFile::ResolvedPath() const {
    if (path_.empty()) {
        return path_;
    }
    if (EndsWithSeparator(path_)) {
        return path_ + kDataFileName;
    }
    platform::FileStatus status;
    if (platform::StatFile(path_.c_str(), &status) == 0 && status.isDirectory) {
        return path_ + "\\" + kDataFileName;
    }
    return path_;
}

std::vector<std::string> DataFile::ReadRecords(std::size_t limit) const {
    std::vector<std::string> records;
    const std::string path = ResolvedPath();
    if (path.empty() || limit == 0) {
        return records;
    }
    FILE* file = platform::OpenFile(path.c_str(), "rb");
    if (file == nullptr) {
        return records;
    }
    std::string content;
    char buffer[16384];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        content.append(buffer, got);
    }
    std::fclose(file);

    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        if (end == std::string::npos) {
            end = content.size();
        }
        std::string line = content.substr(start, end - start);
        start = end + 1;
        // A file written with Windows line ends reads the same.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty() && line.front() == '{' && line.back() == '}') {
            records.push_back(std::move(line));
        }
    }
    if (records.size() > limit) {
        records.erase(records.begin(),
                      records.begin() + static_cast<std::ptrdiff_t>(records.size() - limit));
    }
    return records;
}

void DataFile::Truncate() const {
    const std::string path = ResolvedPath();
    if (path.empty()) {
        return;
    }
    if (FILE* file = platform::OpenFile(path.c_str(), "wb")) {
        std::fclose(file);
    }
}

void DataFile::Save(const std::deque<std::string>& records) const {
    const std::string path = ResolvedPath();
    if (path.empty()) {
        return;
    }
    std::string content;
    for (const std::string& record : records) {
        content += record;
        content += '\n';
    }
    const std::wstring widePath = Wide(path);
    // The atomic replace keeps the old records when the write is cut short.
    if (!widePath.empty() && platform::WriteFileAtomically(widePath, content)) {
        return;
    }
    WriteInPlace(path, content);
}

}  // namespace usage_analytics
