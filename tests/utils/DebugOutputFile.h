#pragma once
// The debugger output of a test, sent to a file of its fresh machine.

#include <cctype>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "FreshMachine.h"

namespace quibex::test {

// The parts of one diagnostic line:
// "<P%05d><T%05d><YYYY-MM-DD hh:mm:ss.mmm>(tag)<line>: message".
struct LogLineParts {
    long processId = 0;
    long threadId = 0;
    std::string time;  // "YYYY-MM-DD hh:mm:ss.mmm"
    std::string tag;
    long line = 0;
    std::string message;
};

// True when `text` has the shape of `pattern`, where "9" stands for a digit.
inline bool HasShape(const std::string& text, const std::string& pattern) {
    if (text.size() != pattern.size()) {
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        const bool digit = std::isdigit(static_cast<unsigned char>(text[i])) != 0;
        if (pattern[i] == '9' ? !digit : text[i] != pattern[i]) {
            return false;
        }
    }
    return true;
}

// nullopt when the line does not have the shape of a diagnostic line.
inline std::optional<LogLineParts> ParseLogLine(const std::string& line) {
    LogLineParts parts;
    size_t pos = 0;
    auto number = [&](const char* open, const char* close, size_t minDigits, long& value) {
        const std::string o(open);
        if (line.compare(pos, o.size(), o) != 0) {
            return false;
        }
        pos += o.size();
        const size_t start = pos;
        while (pos < line.size() && std::isdigit(static_cast<unsigned char>(line[pos]))) {
            ++pos;
        }
        if (pos - start < minDigits || line.compare(pos, std::string(close).size(), close) != 0) {
            return false;
        }
        value = std::stol(line.substr(start, pos - start));
        pos += std::string(close).size();
        return true;
    };
    if (!number("<P", ">", 5, parts.processId) || !number("<T", ">", 5, parts.threadId)) {
        return std::nullopt;
    }
    const std::string timePattern = "<9999-99-99 99:99:99.999>(";
    if (!HasShape(line.substr(pos, timePattern.size()), timePattern)) {
        return std::nullopt;
    }
    parts.time = line.substr(pos + 1, timePattern.size() - 3);
    pos += timePattern.size();
    const size_t tagEnd = line.find(")<", pos);
    if (tagEnd == std::string::npos) {
        return std::nullopt;
    }
    parts.tag = line.substr(pos, tagEnd - pos);
    pos = tagEnd + 1;
    if (!number("<", ">: ", 4, parts.line)) {
        return std::nullopt;
    }
    parts.message = line.substr(pos);
    return parts;
}

class MachineWithDebugOutput : public FreshMachine {
protected:
    void SetUp() override {
        FreshMachine::SetUp();
        debugFile_ = sysroot() / "debug-output.txt";
        setEnv("QUIBEX_DEBUG_OUTPUT", debugFile_.string());
    }

    // Everything written to the debugger output so far (UTF-8).
    std::string debugText() const {
        return std::filesystem::exists(debugFile_) ? readFile(debugFile_) : std::string();
    }

    // The output cut into "\r\n"-terminated lines.
    std::vector<std::string> debugLines() const {
        std::vector<std::string> lines;
        const std::string text = debugText();
        size_t start = 0;
        for (size_t end = text.find("\r\n"); end != std::string::npos;
             end = text.find("\r\n", start)) {
            lines.push_back(text.substr(start, end - start));
            start = end + 2;
        }
        if (start < text.size()) {
            lines.push_back(text.substr(start));
        }
        return lines;
    }

    const std::filesystem::path& debugFile() const { return debugFile_; }

private:
    std::filesystem::path debugFile_;
};

}  // namespace quibex::test
