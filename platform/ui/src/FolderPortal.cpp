/*
 * Asks the freedesktop desktop portal for a folder by running gdbus as child processes. A
 * long-running "gdbus monitor" is started and confirmed alive before "gdbus call" invokes
 * FileChooser.OpenFile. The call's options carry a unique handle token, and the monitor's output
 * is then scanned for the Response signal whose request path ends in that token. The response code
 * selects chosen or cancelled. For a chosen folder the first file URI is percent-decoded into a
 * host path. Any failure along the way returns no value, so the caller falls back to another
 * chooser.
 */
#include "FolderPortal.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>

#include "ChooserProcess.h"
#include "platform/Text.h"
#include "platform/Url.h"

namespace platform::ui {

namespace {

constexpr char kGdbus[] = "gdbus";
constexpr char kPortalName[] = "org.freedesktop.portal.Desktop";
constexpr char kResponseSignal[] = "org.freedesktop.portal.Request.Response";
// The portal's response codes: 0 chosen, 1 cancelled, 2 anything else.
constexpr unsigned kPortalChosen = 0;
constexpr unsigned kPortalCancelled = 1;

// A string in the text form of the bus's values: quoted, with its quotes
// and backslashes escaped. `prefix` "b" makes it a byte string.
std::string Quoted(std::string_view text, std::string_view prefix = {}) {
    // A prefix of "b" makes a byte string; for example, it's becomes 'it\'s' and /home becomes
    // b'/home'.
    std::string quoted(prefix);
    quoted += '\'';
    for (char c : text) {
        if (c == '\'' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
    }
    return quoted + '\'';
}

std::string NextToken() {
    static std::atomic<unsigned> counter{0};
    // The process id and a per-process atomic counter keep tokens distinct between concurrent
    // calls and between processes running at the same time.
    return "quibex" + std::to_string(getpid()) + "_" + std::to_string(++counter);
}

// The first folder of a response's "uris", as a host path; empty when none.
std::string FirstUriFolder(const std::string& response) {
    const std::string key = "'uris': <['";
    const size_t begin = response.find(key);
    if (begin == std::string::npos) {
        return {};
    }
    const size_t start = begin + key.size();
    const size_t end = response.find('\'', start);
    if (end == std::string::npos) {
        return {};
    }
    const std::string uri = response.substr(start, end - start);
    constexpr std::string_view kFileScheme = "file://";
    if (uri.compare(0, kFileScheme.size(), kFileScheme) != 0) {
        return {};
    }
    return PercentDecode(std::string_view(uri).substr(kFileScheme.size()));
}

// The response code in "(uint32 N, {...})"; none when the line has none.
std::optional<unsigned> ResponseCode(const std::string& line) {
    const std::string key = "(uint32 ";
    const size_t at = line.find(key);
    if (at == std::string::npos) {
        return std::nullopt;
    }
    // strtoul reads the digits after the key, so "(uint32 1, {})" gives 1; if there are no digits,
    // end equals digits and no code is returned.
    const char* digits = line.c_str() + at + key.size();
    char* end = nullptr;
    const unsigned long code = std::strtoul(digits, &end, 10);
    if (end == digits) {
        return std::nullopt;
    }
    return static_cast<unsigned>(code);
}

}  // namespace

std::optional<FolderChoice> ChooseFolderThroughPortal(std::wstring_view title,
                                                      const std::string& startHostFolder) {
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // A missing or empty session bus address, or no gdbus on the path, means no portal can be
    // reached.
    if (bus == nullptr || *bus == '\0' || !IsOnPath(kGdbus)) {
        return std::nullopt;
    }
    // Listen before asking: the answer comes as a signal on a request
    // object named by our token.
    ChooserProcess monitor({kGdbus, "monitor", "--session", "--dest", kPortalName});
    if (!monitor.Started() ||
        !monitor.ReadLinesWhileDispatching([](const std::string&) { return true; })) {
        return std::nullopt;
    }
    const std::string token = NextToken();
    // handle_token fixes the request object's path so its signal can be recognised; directory asks
    // for folders only.
    std::string options = "{'handle_token': <" + Quoted(token) + ">, 'directory': <true>";
    if (!startHostFolder.empty()) {
        options += ", 'current_folder': <" + Quoted(startHostFolder, "b") + ">";
    }
    options += "}";
    ChooserProcess call({kGdbus, "call", "--session", "--dest", kPortalName, "--object-path",
                         "/org/freedesktop/portal/desktop", "--method",
                         "org.freedesktop.portal.FileChooser.OpenFile", "''",
                         Quoted(WideToUtf8(title)), options});
    call.ReadAllWhileDispatching();
    if (!call.Started() || call.Wait() != 0) {
        return std::nullopt;
    }

    // The token followed by a colon matches it as the last segment of the object path in a monitor
    // line, so a longer token that merely starts with it does not match.
    const std::string requestPath = "/" + token + ":";
    std::string response;
    const bool answered = monitor.ReadLinesWhileDispatching([&](const std::string& line) {
        if (line.find(requestPath) == std::string::npos ||
            line.find(kResponseSignal) == std::string::npos) {
            return false;
        }
        response = line;
        return true;
    });
    const std::optional<unsigned> code = answered ? ResponseCode(response) : std::nullopt;
    // Codes other than chosen and cancelled, or a missing answer, count as portal failure, so the
    // next chooser is tried.
    if (!code || (*code != kPortalChosen && *code != kPortalCancelled)) {
        return std::nullopt;
    }
    if (*code == kPortalCancelled) {
        return FolderChoice{FolderChoiceStatus::Cancelled, {}, {}};
    }
    return ChosenHostFolder(FirstUriFolder(response));
}

}  // namespace platform::ui
