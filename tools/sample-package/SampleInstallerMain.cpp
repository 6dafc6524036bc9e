// The sample package's own installer: copies the product it carries into the
// folder it is given and reports each step in the status protocol.

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "Faults.h"
#include "HostPath.h"
#include "Misbehaviour.h"
#include "Payload.h"
#include "SelfPath.h"
#include "StatusOutput.h"
#include "Switches.h"
#include "platform/Profile.h"
#include "platform/Text.h"

namespace {

constexpr char kDefaultFolder[] = "C:\\Program Files\\Quibex";
constexpr char kVersion[] = "1.7.9";
constexpr char kManifestName[] = "Quibex.files";
// How long linger mode waits for its release file before exiting anyway.
constexpr auto kLingerLimit = std::chrono::seconds(120);
// In burst mode the report is padded with lines no installer knows up to
// here, so that the "InstPath=" line is cut by the end of the second burst.
constexpr size_t kFactsStart = 2040;
// The most an installer takes in one read of the package's output.
constexpr size_t kReadBytes = 1024;

// kSilent shares 0 with kInstalled, and kGaveUp shares 3 with kDamaged, so the exit code alone
// does not tell those cases apart.
enum ExitCode {
    kInstalled = 0,
    kFailed = 1,
    kCannotWrite = 2,
    kDamaged = 3,
    kSilent = 0,
    kGaveUp = 3
};

// Drops every line while speak_ is false, and padTo then adds nothing either; flush still goes to
// the StatusOutput.
class Report {
public:
    Report(bool speak, quibex::sample::StatusOutput::Options options)
        : speak_(speak), out_(options) {}
    void operator()(const std::string& line) {
        if (speak_) {
            out_.line(line);
        }
    }
    // Hands all lines to StatusOutput in one call; this is used where lines must reach the parent
    // together, such as the verdict and its followers.
    void together(const std::vector<std::string>& lines) {
        if (speak_) {
            out_.lines(lines);
        }
    }
    void flush() { out_.flush(); }
    // Filler lines up to exactly `position` of the stream.
    void padTo(size_t position) {
        constexpr size_t kLine = 61;  // "Note=" and dots, line feed included
        while (speak_ && out_.position() + 7 <= position) {
            size_t room = position - out_.position();
            size_t length = room > kLine + 9 ? kLine : room;
            out_.line("Note=" + std::string(length - 6, '.'));
        }
    }

private:
    bool speak_;
    quibex::sample::StatusOutput out_;
};

// Failure is read from the stream's state after close, so a failed open, write or flush each
// return false. Program files then get mode 0755, and a failed permission change is ignored.
bool WriteFile(const std::filesystem::path& path, const std::string& bytes, bool program) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (!file) {
        return false;
    }
    if (program) {
        std::error_code ignored;
        std::filesystem::permissions(path, std::filesystem::perms(0755),
                                     std::filesystem::perm_options::replace, ignored);
    }
    return true;
}

// Takes the first candidate path of the running program that carries a valid payload.
std::optional<std::vector<quibex::sample::PayloadFile>> OwnPayload(const char* argv0) {
    for (const auto& candidate : quibex::sample::SelfPathCandidates(argv0)) {
        if (auto files = quibex::sample::ReadPayload(candidate)) {
            return files;
        }
    }
    return std::nullopt;
}

// Records the switches as given; a missing switch gives an empty value.
std::string OptionsIni(const quibex::sample::Switches& switches, const std::string& folder) {
    auto text = [&](const char* name) { return switches.value(name).value_or(""); };
    std::string ini = "[Install]\n";
    ini += "Folder=" + folder + "\n";
    ini += "Version=" + std::string(kVersion) + "\n";
    ini += "Silent=" + std::string(switches.silent() ? "true" : "false") + "\n";
    ini += "Console=" + text("-console") + "\n";
    ini += "AdminAct=" + text("-adminact") + "\n";
    ini += "AuthorizationAct=" + text("-authorizationact") + "\n";
    ini += "DesktopShortcut=" + text("-dsc") + "\n";
    ini += "QuickStartShortcut=" + text("-ssc") + "\n";
    ini += "Language=" + text("-inslang") + "\n";
    ini += "InstDir=" + text("-instdir") + "\n";
    ini += "Destination=" + switches.destination().value_or("") + "\n";
    return ini;
}

// Polls every 50 ms for the release file, which is linger.release in the installation folder
// unless QUIBEX_SAMPLE_RELEASE names another path. It gives up after kLingerLimit, and an error
// from exists counts as the file being absent.
void WaitForRelease(const std::filesystem::path& folder) {
    std::filesystem::path release = folder / "linger.release";
    if (const char* path = std::getenv("QUIBEX_SAMPLE_RELEASE")) {
        release = path;
    }
    auto until = std::chrono::steady_clock::now() + kLingerLimit;
    std::error_code error;
    while (!std::filesystem::exists(release, error) && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

}  // namespace

int main(int argc, char** argv) {
    quibex::sample::Switches switches(argc, argv);
    quibex::sample::Faults faults(switches.value("-fault"), "QUIBEX_SAMPLE_FAULT");
    bool cp936 = faults.has("cp936");
    // Silent mode still installs; only the report is muted. The cp936 and burst faults become
    // StatusOutput's options.
    Report report(!faults.has("silent"), {cp936, faults.has("burst")});

    // Flood and stdin run before any status line, so the parent meets them while it is still
    // waiting for the first output.
    if (faults.has("flood")) {
        quibex::sample::FloodStandardError(quibex::sample::kFloodBytes);
    }
    if (faults.has("stdin")) {
        quibex::sample::ReadStandardInputToEnd();
    }
    // -instdir wins over the destination switch, and kDefaultFolder applies only when neither is
    // given.
    std::string folder =
        switches.value("-instdir").value_or(switches.destination().value_or(kDefaultFolder));
    if (cp936) {
        // The switch ends the installer's first read, whenever it reads: all
        // that follows is then read in code page 936, none of it before.
        const std::string encode = "Encode=936";
        const std::string note = "Note=";
        // Sizes the first line so that it and "Encode=936", each with its line feed, fill exactly
        // kReadBytes. Here 1024 - 11 - 6 leaves 1007 dots, so the note line is 5 + 1007 + 1 = 1013
        // bytes, and 1013 + 11 = 1024.
        size_t dots = kReadBytes - (encode.size() + 1) - (note.size() + 1);
        report.together({note + std::string(dots, '.'), encode});
    } else {
        report("Encode=UTF8");
    }
    report("Progress=0.05");
    // killed and exit3 both stop after the first progress line and before anything is written to
    // disk.
    if (faults.has("killed")) {
        quibex::sample::DieBySignal();
    }
    if (faults.has("exit3")) {
        return kGaveUp;
    }
    // fail reports before touching the disk, so nothing is installed.
    if (faults.has("fail")) {
        report("State=Fail");
        if (faults.has("burst")) {
            // A line cut by the end of the burst that carries the verdict.
            constexpr size_t kCutLength = 12;
            // Fills the stream to 1012 bytes, so the "InstPath=" line starts 12 bytes before the
            // 1024-byte boundary and is cut there.
            report.padTo(kReadBytes - kCutLength);
            report("InstPath=" + folder);
        }
        return kFailed;
    }

    // An invalid folder exits with kCannotWrite, the same code as a write failure.
    auto host = quibex::sample::ToHostPath(folder);
    if (!host) {
        report("Error=安装目录无效：" + folder);
        return kCannotWrite;
    }
    auto payload = OwnPayload(argc > 0 ? argv[0] : nullptr);
    if (!payload) {
        report("Error=安装包已损坏");
        return kDamaged;
    }
    std::error_code error;
    // Errors are ignored here; if the folder is missing, the file writes below fail and report it.
    std::filesystem::create_directories(*host, error);
    std::string manifest;
    // Progress climbs from 0.1 to 0.9 in equal steps, one per file, and std::to_string prints six
    // decimals: four files report 0.300000, 0.500000, 0.700000 and 0.900000.
    for (size_t i = 0; i < payload->size(); ++i) {
        const auto& file = (*payload)[i];
        // Only names ending in ".exe", compared with case, are written as programs with execute
        // permission.
        bool program = file.name.size() > 4 && file.name.substr(file.name.size() - 4) == ".exe";
        if (!WriteFile(*host / file.name, file.bytes, program)) {
            report("Error=无法写入安装目录：" + folder);
            return kCannotWrite;
        }
        manifest += file.name + "\n";
        report("Progress=" + std::to_string(0.1 + 0.8 * static_cast<double>(i + 1) /
                                                      static_cast<double>(payload->size())));
    }
    std::string language = switches.value("-inslang").value_or("");
    // config.ini uses en-US when -inslang is missing or empty.
    bool written =
        WriteFile(*host / "install.ini", OptionsIni(switches, folder), false) &&
        WriteFile(*host / "config.ini",
                  "[Install]\nLanguage=" + (language.empty() ? "en-US" : language) + "\n", false);
    if (switches.value("-override").value_or("") == "false") {
        // The installer writes its own keys into set.ini meanwhile: add the
        // key under the profile file's lock instead of replacing the file.
        const std::wstring setIni =
            platform::MultiByteToWide(folder, platform::kCodePageUtf8) + L"\\set.ini";
        written =
            written && platform::WriteProfileString(L"Uninstall", L"IsOverride", L"false", setIni);
    }
    // The manifest lists every file written into the host folder and ends with its own name.
    manifest += "install.ini\nconfig.ini\n";
    written = written && WriteFile(*host / kManifestName, manifest + kManifestName + "\n", false);
    if (!written) {
        report("Error=无法写入安装目录：" + folder);
        return kCannotWrite;
    }

    // Without burst, the facts follow the last progress line directly.
    if (faults.has("burst")) {
        report.padTo(kFactsStart);
    }
    report("InstPath=" + folder);
    report("ExePath=" + folder + "\\Quibex.exe");
    report("UninstExePath=" + folder + "\\uninst.exe");
    report("UninstEp=" + folder + "\\uninst.exe");
    report("InstallVersion=" + std::string(kVersion));
    report("StartupStyle=" + switches.value("-startup").value_or("AutoStartup"));
    if (cp936) {
        report("Message=欢迎使用Quibex");
    }
    // Further status lines a test asks for ("TopShowDetention=100|Message=..."),
    // after the facts above, so they override them.
    if (const char* extra = std::getenv("QUIBEX_SAMPLE_EXTRA_LINES")) {
        std::string lines = extra;
        size_t begin = 0;
        while (begin < lines.size()) {
            size_t end = lines.find('|', begin);
            if (end == std::string::npos) {
                end = lines.size();
            }
            if (end > begin) {
                report(lines.substr(begin, end - begin));
            }
            begin = end + 1;
        }
    }
    report("Progress=1.0");
    // noverdict still reports the facts and Progress=1.0 and exits 0, but sends no State line.
    if (!faults.has("noverdict")) {
        // What follows the verdict in the same piece of output still counts.
        std::vector<std::string> verdict = {"State=Success"};
        if (faults.has("afterword")) {
            verdict.push_back("Progress=1.0");
        }
        if (faults.has("recant")) {
            verdict.push_back("Error=安装后校验失败");
        }
        report.together(verdict);
    }
    // Flushed before chatter and linger, so the verdict reaches the parent while the process keeps
    // running.
    report.flush();
    if (faults.has("chatter")) {
        quibex::sample::ChatterAfterVerdict(quibex::sample::kFloodBytes);
    }
    if (faults.has("linger")) {
        WaitForRelease(*host);
    }
    // A silent run that got this far installed everything and exits 0, the same as a normal
    // install.
    return faults.has("silent") ? kSilent : kInstalled;
}
