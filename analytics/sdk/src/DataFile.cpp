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
    if (FILE* file = platform::OpenFile(path.c_str(), "wb")) {
        std::fwrite(content.data(), 1, content.size(), file);
        std::fclose(file);
    }
}

}  // namespace usage_analytics
