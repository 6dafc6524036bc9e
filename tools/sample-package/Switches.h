#pragma once
// The switches a Quibex package understands, as its programs receive them
// (already split into arguments by the Windows command-line rules).
// "-name=value" gives a named value; "/S" is the silent flag; "/D=" and "_?="
// take the rest of the command line, blanks included, as NSIS does.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quibex::sample {

class Switches {
public:
    Switches(int argc, char** argv);

    bool silent() const { return silent_; }
    // Value of "-name=" (given as "-name") or of "_?"; the first occurrence wins.
    std::optional<std::string> value(const std::string& name) const;
    bool flag(const std::string& name) const { return value(name).value_or("") == "true"; }
    const std::optional<std::string>& destination() const { return destination_; }

private:
    bool silent_ = false;
    std::map<std::string, std::string> values_;
    std::optional<std::string> destination_;
};

}  // namespace quibex::sample
