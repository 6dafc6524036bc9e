/*
 * Carries out REG-style QUERY, ADD and DELETE commands on the registry behind platform::Registry.
 * RunRegCommand chooses the operation by its first argument, ignoring case. Each operation parses
 * the key name, then its allowed switches, checks that the key or value exists, asks for
 * confirmation on stdin unless /f is given, and writes messages to the Streams' out and err. The
 * exit code is 1 for syntax, key, not-found and access errors, and 0 otherwise, including when the
 * user cancels.
 */
#include "RegCommand.h"

#include <cstring>
#include <map>
#include <optional>

#include "RegFormat.h"
#include "platform/Registry.h"

namespace quibex::reg {

namespace {

constexpr const char* kNotFound =
    "ERROR: The system was unable to find the specified registry key or value.\n";
constexpr const char* kDone = "The operation completed successfully.\n";
constexpr const wchar_t* kDefaultValueName = L"(Default)";

// Switches after the key: "/v name", "/ve", "/t type", "/d data", "/s sep",
// "/f", "/va". Names compare without regard to case; "-" works like "/".
struct Switches {
    std::optional<std::wstring> valueName;  // /v or /ve ("" for /ve)
    std::optional<std::wstring> type;
    std::optional<std::wstring> data;
    std::optional<std::wstring> separator;
    bool force = false;
    bool allValues = false;
};

// Lowers ASCII letters only; other bytes are left unchanged.
std::string Lower(std::string text) {
    for (auto& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

// allowed is a list of names with a space before and after each one, such as " v ve ". Wrapping
// the name in spaces keeps "v" from matching inside "ve". Every argument from `from` on must be an
// allowed switch, so a stray word is a syntax error.
std::optional<Switches> ParseSwitches(const std::vector<std::string>& args, size_t from,
                                      const char* allowed) {
    Switches switches;
    for (size_t i = from; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.size() < 2 || (arg[0] != '/' && arg[0] != '-')) {
            return std::nullopt;
        }
        const std::string name = Lower(arg.substr(1));
        if (std::strstr(allowed, (" " + name + " ").c_str()) == nullptr) {
            return std::nullopt;
        }
        const auto takeValue = [&]() -> std::optional<std::wstring> {
            if (i + 1 >= args.size()) {
                return std::nullopt;
            }
            // The next argument is taken as the value even if it starts with '/', so "/v /d" names
            // a value "/d".
            return FromUtf8(args[++i]);
        };
        std::optional<std::wstring>* target = nullptr;
        if (name == "v") {
            target = &switches.valueName;
        } else if (name == "t") {
            target = &switches.type;
        } else if (name == "d") {
            target = &switches.data;
        } else if (name == "s") {
            target = &switches.separator;
        }
        if (target != nullptr) {
            // /v, /t, /d and /s may each appear once. Because /ve fills valueName too, /ve
            // followed by /v is refused here as well.
            if (target->has_value()) {
                return std::nullopt;  // given twice
            }
            *target = takeValue();
            if (!target->has_value()) {
                return std::nullopt;
            }
        } else if (name == "ve") {
            // Also refuses a second /ve and a /ve after /v. /f and /va may repeat without effect.
            if (switches.valueName) {
                return std::nullopt;
            }
            switches.valueName = L"";
        } else if (name == "f") {
            switches.force = true;
        } else if (name == "va") {
            switches.allValues = true;
        }
    }
    return switches;
}

int Syntax(const Streams& s, const char* operation) {
    std::fprintf(s.err, "ERROR: Invalid syntax.\nType \"REG %s/?\" for usage.\n", operation);
    return 1;
}

int BadKey(const Streams& s, const char* operation) {
    std::fprintf(s.err, "ERROR: Invalid key name.\nType \"REG %s/?\" for usage.\n", operation);
    return 1;
}

bool Confirm(const Streams& s, const std::string& question) {
    std::fprintf(s.out, "%s (Yes/No)? ", question.c_str());
    std::fflush(s.out);
    char answer[32] = {};
    // With no input stream, or at end of input, the answer counts as No. Any answer starting with
    // y or Y counts as Yes.
    if (s.in == nullptr || std::fgets(answer, sizeof answer, s.in) == nullptr) {
        return false;
    }
    return answer[0] == 'y' || answer[0] == 'Y';
}

void PrintValue(const Streams& s, const std::wstring& name, const platform::RegistryValue& value) {
    // The nameless default value is shown as "(Default)".
    std::fprintf(s.out, "    %s    %s    %s\n",
                 ToUtf8(name.empty() ? kDefaultValueName : name).c_str(),
                 ToUtf8(TypeName(value.type)).c_str(), ToUtf8(DataText(value)).c_str());
}

int Query(const std::vector<std::string>& args, const Streams& s) {
    if (args.size() < 2) {
        return Syntax(s, "QUERY ");
    }
    auto key = ParseKeyName(FromUtf8(args[1]));
    if (!key) {
        return BadKey(s, "QUERY ");
    }
    auto switches = ParseSwitches(args, 2, " v ve ");
    if (!switches) {
        return Syntax(s, "QUERY ");
    }
    if (!platform::RegistryKeyExists(key->root, key->subKey)) {
        std::fputs(kNotFound, s.err);
        return 1;
    }
    // /v or /ve prints just that value. Without either, all values are printed, then the full
    // paths of the subkeys.
    if (switches->valueName) {
        auto value = platform::RegistryGetValue(key->root, key->subKey, *switches->valueName);
        if (!value) {
            std::fputs(kNotFound, s.err);
            return 1;
        }
        std::fprintf(s.out, "\n%s\n", ToUtf8(key->full()).c_str());
        PrintValue(s, *switches->valueName, *value);
        std::fputs("\n", s.out);
        return 0;
    }
    // A listing that cannot be read counts as empty, and a value that cannot be read between
    // listing and reading is skipped.
    const auto names =
        platform::RegistryValueNames(key->root, key->subKey).value_or(std::vector<std::wstring>{});
    const auto subKeys =
        platform::RegistrySubKeys(key->root, key->subKey).value_or(std::vector<std::wstring>{});
    std::fprintf(s.out, "\n%s\n", ToUtf8(key->full()).c_str());
    for (const auto& name : names) {
        if (auto value = platform::RegistryGetValue(key->root, key->subKey, name)) {
            PrintValue(s, name, *value);
        }
    }
    if (!subKeys.empty()) {
        std::fputs("\n", s.out);
        for (const auto& sub : subKeys) {
            std::fprintf(s.out, "%s\\%s\n", ToUtf8(key->full()).c_str(), ToUtf8(sub).c_str());
        }
    } else if (!names.empty()) {
        std::fputs("\n", s.out);
    }
    return 0;
}

int Add(const std::vector<std::string>& args, const Streams& s) {
    if (args.size() < 2) {
        return Syntax(s, "ADD ");
    }
    auto key = ParseKeyName(FromUtf8(args[1]));
    // A root with no subkey, such as "HKCU", is refused for ADD.
    if (!key || key->subKey.empty()) {
        return BadKey(s, "ADD ");
    }
    auto switches = ParseSwitches(args, 2, " v ve t d s f ");
    if (!switches) {
        return Syntax(s, "ADD ");
    }
    // Without a value name, ADD only creates the key, so /t or /d on their own are syntax errors.
    if (!switches->valueName) {
        if (switches->type || switches->data) {
            return Syntax(s, "ADD ");
        }
        if (!platform::RegistryCreateKey(key->root, key->subKey)) {
            std::fputs("ERROR: Access is denied.\n", s.err);
            return 1;
        }
        std::fputs(kDone, s.out);
        return 0;
    }
    // A separator is one character; an empty one would split the data for ever.
    if (switches->separator && switches->separator->size() != 1) {
        return Syntax(s, "ADD ");
    }
    auto type = ParseTypeName(switches->type.value_or(L"REG_SZ"));
    if (!type) {
        std::fputs("ERROR: Invalid syntax. Specify a valid registry data type.\n", s.err);
        return 1;
    }
    // Without /t the type is REG_SZ and the data is empty. The one-character rule covers only a
    // given /s; without it, ValueFromData gets the two-character text \0.
    auto value =
        ValueFromData(*type, switches->data.value_or(L""), switches->separator.value_or(L"\\0"));
    if (!value) {
        std::fputs("ERROR: Invalid syntax. Specify valid numeric value.\n", s.err);
        return 1;
    }
    const std::wstring& name = *switches->valueName;
    // The prompt appears only when the value already exists and /f is missing; declining still
    // returns 0.
    if (!switches->force && platform::RegistryGetValue(key->root, key->subKey, name)) {
        if (!Confirm(s, "Value " + ToUtf8(name.empty() ? kDefaultValueName : name) +
                            " exists, overwrite")) {
            std::fputs("The operation was canceled by the user.\n", s.out);
            return 0;
        }
    }
    if (!platform::RegistrySetValue(key->root, key->subKey, name, *value)) {
        std::fputs("ERROR: Access is denied.\n", s.err);
        return 1;
    }
    std::fputs(kDone, s.out);
    return 0;
}

int Delete(const std::vector<std::string>& args, const Streams& s) {
    if (args.size() < 2) {
        return Syntax(s, "DELETE ");
    }
    auto key = ParseKeyName(FromUtf8(args[1]));
    if (!key) {
        return BadKey(s, "DELETE ");
    }
    auto switches = ParseSwitches(args, 2, " v ve va f ");
    // /v or /ve together with /va is a syntax error.
    if (!switches || (switches->valueName && switches->allValues)) {
        return Syntax(s, "DELETE ");
    }
    // The key is checked first, so a missing key reports not found without any prompt.
    if (!platform::RegistryKeyExists(key->root, key->subKey)) {
        std::fputs(kNotFound, s.err);
        return 1;
    }
    if (switches->valueName) {
        const std::wstring& name = *switches->valueName;
        if (!platform::RegistryGetValue(key->root, key->subKey, name)) {
            std::fputs(kNotFound, s.err);
            return 1;
        }
        if (!switches->force && !Confirm(s, "Delete the registry value " +
                                                ToUtf8(name.empty() ? kDefaultValueName : name))) {
            std::fputs("The operation was canceled by the user.\n", s.out);
            return 0;
        }
        if (!platform::RegistryDeleteValue(key->root, key->subKey, name)) {
            std::fputs(kNotFound, s.err);
            return 1;
        }
        std::fputs(kDone, s.out);
        return 0;
    }
    if (switches->allValues) {
        if (!switches->force &&
            !Confirm(s, "Delete all values under the registry key " + ToUtf8(key->full()))) {
            std::fputs("The operation was canceled by the user.\n", s.out);
            return 0;
        }
        // Removes each value while the key itself stays; a value that fails to delete is skipped
        // without a message.
        for (const auto& name : platform::RegistryValueNames(key->root, key->subKey)
                                    .value_or(std::vector<std::wstring>{})) {
            platform::RegistryDeleteValue(key->root, key->subKey, name);
        }
        std::fputs(kDone, s.out);
        return 0;
    }
    // Deleting a whole key needs a subkey, so a bare root is refused here, after the value modes
    // have had their turn.
    if (key->subKey.empty()) {
        return BadKey(s, "DELETE ");
    }
    if (!switches->force &&
        !Confirm(s, "Permanently delete the registry key " + ToUtf8(key->full()))) {
        std::fputs("The operation was canceled by the user.\n", s.out);
        return 0;
    }
    if (!platform::RegistryDeleteKey(key->root, key->subKey)) {
        std::fputs(kNotFound, s.err);
        return 1;
    }
    std::fputs(kDone, s.out);
    return 0;
}

void Usage(const Streams& s) {
    std::fputs(
        "\nREG QUERY <key> [/v <name> | /ve]\n"
        "REG ADD <key> [/v <name> | /ve] [/t REG_SZ|REG_EXPAND_SZ|REG_DWORD|REG_QWORD|REG_BINARY|"
        "REG_MULTI_SZ] [/s <separator>] [/d <data>] [/f]\n"
        "REG DELETE <key> [/v <name> | /ve | /va] [/f]\n\n"
        "  <key>  ROOT\\SubKey, ROOT one of HKCR HKCU HKLM HKU (or their HKEY_ names)\n"
        "  The registry is the one of the system root in QUIBEX_SYSROOT.\n",
        s.out);
}

}  // namespace

int RunRegCommand(const std::vector<std::string>& args, const Streams& streams) {
    if (args.empty()) {
        std::fputs("ERROR: Invalid syntax.\nType \"REG /?\" for usage.\n", streams.err);
        return 1;
    }
    const std::string operation = Lower(args[0]);
    if (operation == "/?" || operation == "-?" || operation == "/help") {
        Usage(streams);
        return 0;
    }
    // "/?" as the second argument prints usage before the operation is checked, so even an unknown
    // operation followed by "/?" gets usage; "/help" works only as the first argument.
    if (args.size() >= 2 && (args[1] == "/?" || args[1] == "-?")) {
        Usage(streams);
        return 0;
    }
    if (operation == "query") {
        return Query(args, streams);
    }
    if (operation == "add") {
        return Add(args, streams);
    }
    if (operation == "delete") {
        return Delete(args, streams);
    }
    std::fputs("ERROR: Invalid syntax.\nType \"REG /?\" for usage.\n", streams.err);
    return 1;
}

}  // namespace quibex::reg
