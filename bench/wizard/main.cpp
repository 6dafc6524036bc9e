// wizard-bench: the installer's window under one Xvfb, against zenity.
//   1. first paint: time from exec to (a) the first frame on the screen that
//      is not one flat colour and (b) the screen settled, against
//      `zenity --progress` and `zenity --question` measured the same way, in
//      turns; medians with their spread, and the start-up trace
//      (QUIBEX_TRACE_STARTUP) of the installer's median run;
//   2. peak resident memory of quibex-setup through a whole installation
//      of a large package from the local package server;
//   3. CPU of quibex-setup while the progress page animates and the
//      download is stalled.
// With `--at-2x 1` it measures instead at display scale 2: the first paint
// with QUIBEX_SCALE=2 against `zenity --progress` with GDK_SCALE=2, in
// turns, and the peak memory through the installation at 2x.
// Prints the figures and one `ratio <name> <value>` line per target; with
// --configuration <name> (say, a11y_bus when run under an accessibility
// bus) the first-paint ratios carry the name as a suffix. The screen is read
// through shared memory; `--watch-by-copy 1` reads it through the X
// connection instead, a full-screen copy every look that keeps the server
// from the watched program for several milliseconds at a time.
// Not a test: run it with bench/wizard/run.sh.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "ChildProgram.h"
#include "InspectedControls.h"
#include "ScreenWatch.h"

namespace fs = std::filesystem;
using quibex::bench::ChildProgram;
using quibex::bench::ScreenWatch;
using Env = std::map<std::string, std::optional<std::string>>;

namespace {

struct Options {
    fs::path build = "build";
    int runs = 9;
    int sizeMiB = 256;
    bool paintOnly = false;      // only the first paint
    bool atDoubleScale = false;  // the 2x measurements instead
    std::string configuration;   // empty: the plain desktop
    bool watchByCopy = false;    // the screen read through the socket, as before
};

struct Spread {
    double median = -1.0;
    double low = -1.0;
    double high = -1.0;
};

// Median, lowest and highest of the runs that saw a paint.
Spread SpreadOf(std::vector<double> values) {
    std::erase_if(values, [](double v) { return v < 0; });
    if (values.empty()) {
        return {};
    }
    std::sort(values.begin(), values.end());
    return Spread{values[values.size() / 2], values.front(), values.back()};
}

// A fresh emulated machine for one installer run, and no network beyond loopback.
Env MachineEnv(const fs::path& work, const std::string& name) {
    const fs::path root = work / name;
    fs::create_directories(root);
    return Env{{"QUIBEX_SYSROOT", root.string()},
               {"QUIBEX_UI_BACKEND", "x11"},
               {"QUIBEX_SHELL_OPEN_LOG", (root / "shell-open.log").string()},
               {"QUIBEX_COLLECTOR_URL", "http://127.0.0.1:9/sa?project=bench"},
               {"QUIBEX_LOCATION_URL", "http://127.0.0.1:9/location"},
               {"QUIBEX_DISK_FREE", std::to_string(64ULL << 30)},
               {"APPDATA", std::nullopt},
               {"LOCALAPPDATA", std::nullopt},
               {"TEMP", std::nullopt},
               {"TMP", std::nullopt}};
}

// When the program was started, in the steady clock's seconds (the
// monotonic clock the start-up trace also writes).
struct Timed {
    quibex::bench::PaintTimes paint;
    double startedAt = 0.0;
};

Timed FirstPaint(ScreenWatch& screen, const std::vector<std::string>& argv, const Env& env,
                 const fs::path& log) {
    if (!screen.WaitForEmpty(std::chrono::seconds(10))) {
        std::cerr << "the screen did not clear before a run\n";
        return {};
    }
    const auto start = std::chrono::steady_clock::now();
    ChildProgram program(argv, env, log.string());
    Timed timed;
    timed.startedAt = std::chrono::duration<double>(start.time_since_epoch()).count();
    timed.paint =
        screen.WatchFirstPaint(start, std::chrono::milliseconds(1500), std::chrono::seconds(20));
    program.Stop();
    return timed;
}

// The phases of one start-up trace, in milliseconds from the exec the
// benchmark saw (the trace's monotonic column against the start time).
void PrintTrace(const fs::path& trace, double startedAt) {
    std::ifstream in(trace);
    std::string line;
    while (std::getline(in, line)) {
        const size_t first = line.find('\t');
        const size_t second = line.find('\t', first + 1);
        if (first == std::string::npos || second == std::string::npos) {
            continue;
        }
        const double monotonic = std::atof(line.c_str() + second + 1);
        std::printf("  %-16s %7.1f ms\n", line.substr(0, first).c_str(),
                    (monotonic - startedAt) * 1000.0);
    }
}

void PrintSpread(const char* what, const Spread& spread) {
    std::printf("  %-24s median %.3f s  (min %.3f, max %.3f)\n", what, spread.median, spread.low,
                spread.high);
}

double Ratio(const Spread& ours, const Spread& peer) {
    return ours.median > 0 && peer.median > 0 ? ours.median / peer.median : -1.0;
}

void PrintPaintRatios(const std::string& suffix, const Spread& oursFrame,
                      const Spread& progressFrame, const Spread& questionFrame,
                      const Spread& oursSettled, const Spread& progressSettled,
                      const Spread& questionSettled) {
    std::printf("ratio first_frame_vs_zenity_progress%s %.3f (target <= 0.4)\n", suffix.c_str(),
                Ratio(oursFrame, progressFrame));
    std::printf("ratio first_frame_vs_zenity_question%s %.3f (target <= 0.4)\n", suffix.c_str(),
                Ratio(oursFrame, questionFrame));
    std::printf("ratio settled_vs_zenity_progress%s %.3f (target <= 0.4)\n", suffix.c_str(),
                Ratio(oursSettled, progressSettled));
    std::printf("ratio settled_vs_zenity_question%s %.3f (target <= 0.4)\n", suffix.c_str(),
                Ratio(oursSettled, questionSettled));
}

// A package server process serving `package` as product 355; its port.
std::unique_ptr<ChildProgram> StartPackageServer(const Options& options, const fs::path& folder,
                                                 const std::vector<std::string>& faults,
                                                 const fs::path& log, int& port) {
    std::vector<std::string> argv = {
        (options.build / "tools/package-server/package-server").string(),
        "--root",
        folder.string(),
        "--port",
        "0",
        "--product",
        "355=QuibexSetup.exe"};
    for (const auto& fault : faults) {
        argv.push_back("--fault");
        argv.push_back(fault);
    }
    fs::remove(log);
    auto server = std::make_unique<ChildProgram>(argv, Env{}, log.string());
    port = 0;
    for (int i = 0; i < 200 && port == 0; ++i) {
        std::ifstream in(log);
        std::string line;
        if (std::getline(in, line) &&
            std::sscanf(line.c_str(), "listening on 127.0.0.1:%d", &port) == 1) {
            break;
        }
        port = 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return server;
}

// A package of `sizeMiB`: the sample installer with the product and a data file.
bool MakePackage(const Options& options, const fs::path& folder) {
    fs::create_directories(folder);
    const fs::path data = folder / "Big.dat";
    {
        std::ofstream out(data, std::ios::binary);
        std::vector<char> block(1 << 20);
        uint64_t state = 0x9E3779B97F4A7C15ULL;
        for (int mib = 0; mib < options.sizeMiB - 1; ++mib) {
            for (auto& byte : block) {
                state ^= state << 13;
                state ^= state >> 7;
                state ^= state << 17;
                byte = static_cast<char>(state & 0xFF);
            }
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
        }
    }
    const fs::path sample = options.build / "tools/sample-package";
    const std::string command = "'" + (sample / "sample-pack").string() + "' '" +
                                (folder / "QuibexSetup.exe").string() + "' '" +
                                (sample / "sample-installer").string() +
                                "' 'Quibex.exe=" + (sample / "Quibex.exe").string() +
                                "' 'uninst.exe=" + (sample / "uninst.exe").string() +
                                "' 'Big.dat=" + data.string() + "' >/dev/null";
    const bool made = std::system(command.c_str()) == 0;
    fs::remove(data);
    return made;
}

// Starts quibex-setup against `url` and clicks "立即安装" through the inspection file.
std::unique_ptr<ChildProgram> StartQuickInstall(const Options& options, const fs::path& work,
                                                const std::string& name, const std::string& url) {
    Env env = MachineEnv(work, name);
    const fs::path inspect = work / name / "inspect.json";
    env["QUIBEX_UI_INSPECT"] = inspect.string();
    auto setup = std::make_unique<ChildProgram>(
        std::vector<std::string>{(options.build / "app/quibex-setup").string(),
                                 "-downloadurl=" + url, "-downloadtype=1"},
        env, (work / (name + ".log")).string());
    // Described in the inspection file is not yet mapped on the screen.
    if (!quibex::tools::WaitForControl(inspect, "defaultInstallBtn", std::chrono::seconds(20)) ||
        std::system("timeout 20 xdotool search --sync --onlyvisible --name '^Quibex ' "
                    ">/dev/null") != 0 ||
        !quibex::tools::ClickControl(inspect, "defaultInstallBtn", std::chrono::seconds(20))) {
        std::cerr << name << ": the install button never showed\n";
        return nullptr;
    }
    return setup;
}

// The window at display scale 2 against zenity at GDK_SCALE=2: first paint
// in turns, then the peak memory through a whole installation at 2x.
int RunAtDoubleScale(const Options& options, ScreenWatch& screen, const fs::path& work) {
    // Every program started from here on draws at 2x.
    setenv("QUIBEX_SCALE", "2", 1);
    const std::vector<std::string> progress = {"zenity", "--progress", "--pulsate",
                                               "--title=Quibex", "--text=正在安装中:0%，请稍候..."};
    const Env zenityAt2x{{"GDK_SCALE", "2"}, {"GDK_DPI_SCALE", "1"}};
    std::vector<double> oursFrame;
    std::vector<double> oursSettled;
    std::vector<double> zenityFrame;
    std::vector<double> zenitySettled;
    for (int run = 0; run < options.runs; ++run) {
        const Timed ours =
            FirstPaint(screen, {(options.build / "app/quibex-setup").string()},
                       MachineEnv(work, "paint2x-" + std::to_string(run)), work / "paint2x.log");
        const Timed zenity = FirstPaint(screen, progress, zenityAt2x, work / "zenity2x.log");
        oursFrame.push_back(ours.paint.firstFrame);
        oursSettled.push_back(ours.paint.settled);
        zenityFrame.push_back(zenity.paint.firstFrame);
        zenitySettled.push_back(zenity.paint.settled);
    }
    const Spread ourFrames = SpreadOf(oursFrame);
    const Spread zenityFrames = SpreadOf(zenityFrame);
    const Spread ourSettle = SpreadOf(oursSettled);
    const Spread zenitySettle = SpreadOf(zenitySettled);
    std::printf(
        "first paint at 2x (a), first frame mapped and not one flat colour, %d runs each:\n",
        options.runs);
    PrintSpread("quibex-setup 2x", ourFrames);
    PrintSpread("zenity --progress 2x", zenityFrames);
    std::printf("first paint at 2x (b), screen settled, %d runs each:\n", options.runs);
    PrintSpread("quibex-setup 2x", ourSettle);
    PrintSpread("zenity --progress 2x", zenitySettle);

    double peakMiB = -1.0;
    if (!options.paintOnly) {
        const fs::path packages = work / "packages2x";
        if (MakePackage(options, packages)) {
            int port = 0;
            auto server = StartPackageServer(options, packages, {}, work / "server2x.log", port);
            const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/software/355";
            auto setup = StartQuickInstall(options, work, "install2x", url);
            if (setup) {
                if (quibex::tools::WaitForControl(work / "install2x" / "inspect.json",
                                                  "openProduceBtn", std::chrono::minutes(10))) {
                    peakMiB = setup->PeakMiB();
                } else {
                    std::cerr << "the installation at 2x did not finish\n";
                }
                setup->Stop();
            }
            server->Stop();
        }
        std::printf("peak resident memory through a %d MiB installation at 2x: %.1f MiB\n",
                    options.sizeMiB, peakMiB);
    }
    std::printf("ratio first_frame_2x_vs_zenity_progress_2x %.3f (target <= 0.5)\n",
                Ratio(ourFrames, zenityFrames));
    std::printf("ratio settled_2x_vs_zenity_progress_2x %.3f (target <= 0.5)\n",
                Ratio(ourSettle, zenitySettle));
    if (!options.paintOnly) {
        std::printf("ratio peak_memory_2x_mib_vs_64 %.3f (target < 1.0)\n", peakMiB / 64.0);
    }
    std::error_code ignored;
    fs::remove_all(work, ignored);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        if (key == "--build") {
            options.build = argv[i + 1];
        } else if (key == "--runs") {
            options.runs = std::max(1, std::atoi(argv[i + 1]));
        } else if (key == "--paint-only") {
            options.paintOnly = std::atoi(argv[i + 1]) != 0;
        } else if (key == "--at-2x") {
            options.atDoubleScale = std::atoi(argv[i + 1]) != 0;
        } else if (key == "--configuration") {
            options.configuration = argv[i + 1];
        } else if (key == "--watch-by-copy") {
            options.watchByCopy = std::atoi(argv[i + 1]) != 0;
        } else if (key == "--size-mib") {
            options.sizeMiB = std::max(2, std::atoi(argv[i + 1]));
        }
    }
    options.build = fs::absolute(options.build);
    ScreenWatch screen(!options.watchByCopy);
    if (!screen.ok()) {
        std::cerr << "wizard-bench: no X display (run it through bench/wizard/run.sh)\n";
        return 2;
    }
    char pattern[] = "/tmp/wizard-bench-XXXXXX";
    const fs::path work = mkdtemp(pattern);
    if (options.atDoubleScale) {
        return RunAtDoubleScale(options, screen, work);
    }

    const std::string suffix = options.configuration.empty() ? "" : "_" + options.configuration;
    if (!options.configuration.empty()) {
        std::printf("configuration: %s\n", options.configuration.c_str());
    }

    // 1. First paint, in turns.
    const std::vector<std::string> progress = {"zenity", "--progress", "--pulsate",
                                               "--title=Quibex", "--text=正在安装中:0%，请稍候..."};
    const std::vector<std::string> question = {"zenity", "--question", "--title=Quibex",
                                               "--text=是否安装 Quibex？"};
    std::vector<Timed> ours;
    std::vector<Timed> zenityProgress;
    std::vector<Timed> zenityQuestion;
    for (int run = 0; run < options.runs; ++run) {
        Env env = MachineEnv(work, "paint-" + std::to_string(run));
        env["QUIBEX_TRACE_STARTUP"] = (work / ("trace-" + std::to_string(run))).string();
        ours.push_back(FirstPaint(screen, {(options.build / "app/quibex-setup").string()}, env,
                                  work / "paint.log"));
        zenityProgress.push_back(FirstPaint(screen, progress, Env{}, work / "zenity.log"));
        zenityQuestion.push_back(FirstPaint(screen, question, Env{}, work / "zenity.log"));
    }
    const auto frames = [](const std::vector<Timed>& runs) {
        std::vector<double> values;
        for (const Timed& t : runs) {
            values.push_back(t.paint.firstFrame);
        }
        return SpreadOf(values);
    };
    const auto settled = [](const std::vector<Timed>& runs) {
        std::vector<double> values;
        for (const Timed& t : runs) {
            values.push_back(t.paint.settled);
        }
        return SpreadOf(values);
    };
    const Spread oursFrame = frames(ours);
    const Spread progressFrame = frames(zenityProgress);
    const Spread questionFrame = frames(zenityQuestion);
    const Spread oursSettled = settled(ours);
    const Spread progressSettled = settled(zenityProgress);
    const Spread questionSettled = settled(zenityQuestion);
    std::printf("first paint (a), first frame mapped and not one flat colour, %d runs each:\n",
                options.runs);
    PrintSpread("quibex-setup", oursFrame);
    PrintSpread("zenity --progress", progressFrame);
    PrintSpread("zenity --question", questionFrame);
    std::printf("first paint (b), screen settled, %d runs each:\n", options.runs);
    PrintSpread("quibex-setup", oursSettled);
    PrintSpread("zenity --progress", progressSettled);
    PrintSpread("zenity --question", questionSettled);
    // The installer's run nearest the median first frame, phase by phase.
    int medianRun = 0;
    for (int run = 0; run < options.runs; ++run) {
        if (std::abs(ours[run].paint.firstFrame - oursFrame.median) <
            std::abs(ours[medianRun].paint.firstFrame - oursFrame.median)) {
            medianRun = run;
        }
    }
    std::printf("start-up trace of the median run (%d), from exec:\n", medianRun);
    PrintTrace(work / ("trace-" + std::to_string(medianRun)), ours[medianRun].startedAt);

    if (options.paintOnly) {
        PrintPaintRatios(suffix, oursFrame, progressFrame, questionFrame, oursSettled,
                         progressSettled, questionSettled);
        std::error_code ignored;
        fs::remove_all(work, ignored);
        return 0;
    }

    // 2. Peak memory through a whole installation.
    const fs::path packages = work / "packages";
    double peakMiB = -1.0;
    if (MakePackage(options, packages)) {
        int port = 0;
        auto server = StartPackageServer(options, packages, {}, work / "server.log", port);
        const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/software/355";
        auto setup = StartQuickInstall(options, work, "install", url);
        if (setup) {
            if (quibex::tools::WaitForControl(work / "install" / "inspect.json", "openProduceBtn",
                                              std::chrono::minutes(10))) {
                peakMiB = setup->PeakMiB();
            } else {
                std::cerr << "the installation did not finish\n";
            }
            setup->Stop();
        }
        server->Stop();
    }
    std::printf("peak resident memory through a %d MiB installation: %.1f MiB\n", options.sizeMiB,
                peakMiB);

    // 3. CPU while the progress page animates and the download stalls.
    double cpuShare = -1.0;
    {
        int port = 0;
        auto server = StartPackageServer(options, packages, {"stall_after=65536&stall_seconds=120"},
                                         work / "stall-server.log", port);
        const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/software/355";
        auto setup = StartQuickInstall(options, work, "stall", url);
        if (setup && quibex::tools::WaitForControl(work / "stall" / "inspect.json", "installPrg",
                                                   std::chrono::seconds(20))) {
            std::this_thread::sleep_for(std::chrono::seconds(2));
            const double before = setup->CpuSeconds();
            const auto start = std::chrono::steady_clock::now();
            std::this_thread::sleep_for(std::chrono::seconds(10));
            const double elapsed =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            cpuShare = (setup->CpuSeconds() - before) / elapsed * 100.0;
        }
        if (setup) {
            setup->Stop();
        }
        server->Stop();
    }
    std::printf("CPU while the progress page animates, download stalled: %.2f %% of a core\n",
                cpuShare);

    PrintPaintRatios(suffix, oursFrame, progressFrame, questionFrame, oursSettled, progressSettled,
                     questionSettled);
    std::printf("ratio peak_memory_mib_vs_40 %.3f (target < 1.0)\n", peakMiB / 40.0);
    std::printf("ratio animation_cpu_percent_vs_3 %.3f (target < 1.0)\n", cpuShare / 3.0);
    std::error_code ignored;
    fs::remove_all(work, ignored);
    return 0;
}
