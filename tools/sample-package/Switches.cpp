/*
 * Reads the arguments once into a silent flag, an optional destination and a map of named values,
 * which value and flag then look up.
 */
#include "Switches.h"

namespace quibex::sample {

Switches::Switches(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "/S") {
            silent_ = true;
        } else if (arg.rfind("/D=", 0) == 0 || arg.rfind("_?=", 0) == 0) {
            // Unquoted and last: the rest of the command line is the folder.
            std::string rest = arg.substr(3);
            // Rejoins the remaining arguments with single blanks: "/D=C:\Program" and "Files\Q"
            // give "C:\Program Files\Q". Runs of several blanks come back as one.
            for (int j = i + 1; j < argc; ++j) {
                rest += " ";
                rest += argv[j];
            }
            if (arg[0] == '/') {
                destination_ = rest;
            } else {
                // emplace leaves an existing key alone, so the first occurrence wins.
                values_.emplace("_?", rest);
            }
            break;
        } else if (arg.size() > 1 && arg[0] == '-') {
            auto eq = arg.find('=');
            std::string name = arg.substr(0, eq);
            // The key keeps its dash, "-mode=x" is stored under "-mode", and "-quiet" without "="
            // stores an empty value.
            values_.emplace(name, eq == std::string::npos ? "" : arg.substr(eq + 1));
        }
    }
}

std::optional<std::string> Switches::value(const std::string& name) const {
    auto it = values_.find(name);
    if (it == values_.end()) {
        return std::nullopt;
    }
    return it->second;
}

}  // namespace quibex::sample
