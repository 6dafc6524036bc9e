// The sample product's uninstaller: removes what the installer wrote into the
// folder named by "_?=" and reports in the status protocol. It runs as a copy
// outside that folder, so it can remove its own original.

#include <fstream>
#include <string>
#include <system_error>

#include "Faults.h"
#include "HostPath.h"
#include "Misbehaviour.h"
#include "StatusOutput.h"
#include "Switches.h"

namespace {

constexpr char kManifestName[] = "Quibex.files";
enum ExitCode { kRemoved = 0, kFailed = 1, kError = 2, kGaveUp = 3 };

}  // namespace

int main(int argc, char** argv) {
    quibex::sample::Switches switches(argc, argv);
    quibex::sample::Faults faults(std::nullopt, "QUIBEX_SAMPLE_UNINSTALL_FAULT");
    quibex::sample::StatusOutput out({false, false});
    auto report = [&](const std::string& line) {
        if (!faults.has("silent")) {
            out.line(line);
        }
    };

    if (faults.has("flood")) {
        quibex::sample::FloodStandardError(quibex::sample::kFloodBytes);
    }
    if (faults.has("stdin")) {
        quibex::sample::ReadStandardInputToEnd();
    }
    report("Encode=UTF8");
    report("Progress=0.1");
    if (faults.has("killed")) {
        quibex::sample::DieBySignal();
    }
    if (faults.has("exit3")) {
        return kGaveUp;
    }
    auto folder = switches.value("_?");
    if (!folder || folder->empty()) {
        report("Error=缺少安装目录");
        return kError;
    }
    if (faults.has("error")) {
        report("Error=无法删除 " + *folder);
        return kError;
    }
    if (faults.has("recant")) {
        report("Error=无法删除 " + *folder);
        report("State=Success");
        return kError;
    }
    if (faults.has("fail")) {
        report("State=Fail");
        return kFailed;
    }
    auto host = quibex::sample::ToHostPath(*folder);
    if (!host) {
        report("Error=安装目录无效：" + *folder);
        return kError;
    }

    std::error_code error;
    std::ifstream manifest(*host / kManifestName);
    std::string name;
    int removed = 0;
    while (std::getline(manifest, name)) {
        if (name.empty() || name.find('/') != std::string::npos || name == "..") {
            continue;  // only plain file names of this folder
        }
        if (std::filesystem::remove(*host / name, error)) {
            ++removed;
        }
    }
    manifest.close();
    std::filesystem::remove(*host / kManifestName, error);
    // The folder goes only when nothing of anyone else is left in it.
    if (std::filesystem::is_empty(*host, error)) {
        std::filesystem::remove(*host, error);
    }
    report("Progress=" + std::string(removed > 0 ? "0.9" : "0.5"));
    if (!faults.has("noverdict")) {
        report("State=Success");
    }
    if (faults.has("twice")) {
        report("State=Success");
    }
    if (faults.has("chatter")) {
        quibex::sample::ChatterAfterVerdict(quibex::sample::kFloodBytes);
    }
    return kRemoved;
}
