// download-bench: one package on the local package server, fetched by the
// installer's downloaders (types 1, 3 and 2) and by curl, wget and aria2c,
// with and without verifying the digest, each several times in turns; prints
// the medians and one `ratio <name> <value>` line per comparison.
// Not a test: run it with bench/download/run.sh.

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include "Md5.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// One run of a command or tool: wall seconds, user plus system CPU seconds, peak resident memory
// in MiB, and whether it exited with status 0.
struct Measure {
    double seconds = 0.0;
    double cpuSeconds = 0.0;
    double peakMiB = 0.0;
    bool ok = false;
};

// One way to get the package: one or more commands run one after another
// (a download, then a check), measured together.
struct Tool {
    std::string name;
    // Each inner vector is one argv, run in order. Their times add up and their peaks take the
    // maximum.
    std::vector<std::vector<std::string>> steps;
    // The file whose size and MD5 decide whether the tool's run counts as intact.
    fs::path output;
};

// One tool's result over all runs: median seconds and CPU, the largest peak, and ok only if every
// run was.
struct Summary {
    double seconds = 0.0;
    double cpuSeconds = 0.0;
    double peakMiB = 0.0;
    bool ok = false;
};

// The first three fields of /proc/loadavg: the 1, 5 and 15 minute averages.
std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// Takes a copy to sort. For an even count it returns the upper middle: {1, 2, 3, 4} gives 3.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

Measure Run(const std::vector<std::string>& argv, bool quiet = true) {
    Measure measure;
    auto started = std::chrono::steady_clock::now();
    pid_t pid = fork();
    // The child is optionally silenced, then replaced by the command found through PATH. Exit 127
    // on a failed exec makes ok false.
    if (pid == 0) {
        if (quiet) {
            int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        std::vector<char*> args;
        for (const std::string& arg : argv) {
            args.push_back(const_cast<char*>(arg.c_str()));
        }
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // wait4 both reaps the child and returns that child's resource usage, so the figures are this
    // command's.
    wait4(pid, &status, 0, &usage);
    measure.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Seconds and microseconds are summed separately: 1 s + 250000 µs user and 0 s + 500000 µs
    // system give 1.75.
    measure.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    // ru_maxrss is in kilobytes on Linux, so 65536 becomes 64 MiB.
    measure.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    measure.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return measure;
}

void WritePackage(const fs::path& file, size_t size) {
    std::ofstream out(file, std::ios::binary);
    // 1 << 17 eight-byte words make a 1 MiB block, refilled on each pass. A 256 MiB package takes
    // 256 passes, and the last write is cut to what remains.
    std::vector<uint64_t> block(1 << 17);
    // A fixed seed, so every bench run writes the same bytes and gets the same digest.
    uint64_t state = 0x9E3779B97F4A7C15ULL;
    for (size_t written = 0; written < size;) {
        for (uint64_t& word : block) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            word = state;
        }
        size_t bytes = std::min(size - written, block.size() * sizeof(uint64_t));
        out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(bytes));
        written += bytes;
    }
}

// Starts the package server; returns its pid and port.
std::optional<std::pair<pid_t, int>> StartServer(const std::string& program, const fs::path& root) {
    // The server's stdout goes into the pipe so that its first line can be read for the port it
    // bound with --port 0.
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return std::nullopt;
    }
    pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        execl(program.c_str(), program.c_str(), "--root", root.c_str(), "--port", "0", "--product",
              "355=Quibex_setup.exe", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeEnds[1]);
    std::string line;
    char c = 0;
    while (read(pipeEnds[0], &c, 1) == 1 && c != '\n') {
        line += c;
    }
    close(pipeEnds[0]);
    size_t colon = line.rfind(':');
    if (line.rfind("listening on ", 0) != 0 || colon == std::string::npos) {
        // Any other first line, or the end of output, kills the server and reports failure.
        kill(pid, SIGKILL);
        return std::nullopt;
    }
    return std::make_pair(pid, std::stoi(line.substr(colon + 1)));
}

}  // namespace

int main(int argc, char** argv) {
    size_t sizeMiB = 256;
    int runs = 3;
    // Options come in pairs: an unknown name skips its value, and a trailing argument without a
    // value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string option = argv[i];
        if (option == "--size-mib") {
            sizeMiB = std::stoul(argv[i + 1]);
        } else if (option == "--runs") {
            runs = std::stoi(argv[i + 1]);
        }
    }
    // QUIBEX_BUILD_DIR is fixed at compile time; the server and runner are found under it.
    const std::string build = QUIBEX_BUILD_DIR;
    const std::string server = build + "/tools/package-server/package-server";
    const std::string runner = build + "/bench/download/download-run";

    char folderTemplate[] = "/tmp/quibex-download-bench-XXXXXX";
    // mkdtemp replaces the XXXXXX in place, giving a new folder for this run.
    fs::path root = mkdtemp(folderTemplate);
    fs::path sysroot = root / "sysroot";
    fs::create_directories(root / "server");
    fs::create_directories(sysroot / "drive_c" / "bench");
    fs::create_directories(root / "peers");
    // Set before any fork, so every child inherits it. The runner's C:\bench paths then land in
    // sysroot/drive_c/bench, where ours points.
    setenv("QUIBEX_SYSROOT", sysroot.c_str(), 1);
    unsetenv("QUIBEX_DEBUG_OUTPUT");

    const std::string loadBefore = LoadAverage();
    // 256 MiB is 268435456 bytes, the exact size each download must reach.
    const size_t size = sizeMiB * 1048576;
    const fs::path package = root / "server" / "Quibex_setup.exe";
    std::cout << "writing a " << sizeMiB << " MiB package..." << std::endl;
    WritePackage(package, size);
    const std::string md5 = quibex::tools::Md5OfFile(package);

    auto started = StartServer(server, root / "server");
    if (!started) {
        std::cerr << "the package server did not start (" << server << ")\n";
        return 1;
    }
    auto [serverPid, port] = *started;
    // 355 matches the product mapping given to the server at start.
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/software/355";
    // The file itself, without a digest in its address: the downloaders skip
    // their MD5 check, which leaves the transfer alone to compare.
    const std::string plainUrl = "http://127.0.0.1:" + std::to_string(port) + "/Quibex_setup.exe";
    const fs::path ours = sysroot / "drive_c" / "bench" / "pkg.exe";
    const fs::path peer = root / "peers" / "pkg.exe";
    const std::string aria2Folder = (root / "peers").string();
    // -d with the folder and -o with the name together put aria2c's output at peer, the path
    // checked afterwards.
    const std::vector<std::string> aria2 = {"aria2c",
                                            "-q",
                                            "-x2",
                                            "-s2",
                                            "--allow-overwrite=true",
                                            "--auto-file-renaming=false",
                                            "-d",
                                            aria2Folder,
                                            "-o",
                                            "pkg.exe"};
    auto aria2With = [&aria2](std::vector<std::string> extra) {
        std::vector<std::string> command = aria2;
        command.insert(command.end(), extra.begin(), extra.end());
        return command;
    };
    // Types 1, 3 and 2 fetch through the runner into the sysroot, and the transfer-only rows use
    // plainUrl. The peers write into root/peers.
    const std::vector<Tool> tools = {
        {"type 1 (CCurlDownloader)", {{runner, "1", url, "C:\\bench\\pkg.exe"}}, ours},
        {"type 3 (CMTCurlDownloader)", {{runner, "3", url, "C:\\bench\\pkg.exe"}}, ours},
        {"type 2 (CWinDownloader)", {{runner, "2", url, "C:\\bench\\pkg.exe"}}, ours},
        {"type 1, transfer only", {{runner, "1", plainUrl, "C:\\bench\\pkg.exe"}}, ours},
        {"type 3, transfer only", {{runner, "3", plainUrl, "C:\\bench\\pkg.exe"}}, ours},
        {"curl -o", {{"curl", "-s", "-L", "-o", peer.string(), url}}, peer},
        {"curl -o; md5sum",
         {{"curl", "-s", "-L", "-o", peer.string(), url}, {"md5sum", peer.string()}},
         peer},
        {"wget -O", {{"wget", "-q", "-O", peer.string(), url}}, peer},
        {"aria2c -x2 -s2", {aria2With({url})}, peer},
        {"aria2c --checksum", {aria2With({"--checksum=md5=" + md5, url})}, peer},
    };

    // In turns, so that a busy moment of the machine spreads over all tools.
    std::map<std::string, std::vector<Measure>> measures;
    std::vector<double> md5sumSeconds, md5sumCpu, fileMd5Seconds, openSslMd5Seconds;
    // A copy at C:\bench\ref.exe for the runner's md5 timings, made once before all runs.
    fs::copy_file(package, sysroot / "drive_c" / "bench" / "ref.exe");
    for (int run = 0; run < runs; ++run) {
        for (const Tool& tool : tools) {
            // Removed before the run, so a file from an earlier turn cannot pass the check.
            fs::remove(tool.output);
            Measure total;
            total.ok = true;
            for (const std::vector<std::string>& step : tool.steps) {
                Measure measure = Run(step);
                total.seconds += measure.seconds;
                total.cpuSeconds += measure.cpuSeconds;
                total.peakMiB = std::max(total.peakMiB, measure.peakMiB);
                total.ok = total.ok && measure.ok;
            }
            // Intact needs every step to exit 0 and the file to match the package in both size and
            // MD5.
            total.ok = total.ok && fs::exists(tool.output) && fs::file_size(tool.output) == size &&
                       quibex::tools::Md5OfFile(tool.output) == md5;
            measures[tool.name].push_back(total);
            fs::remove(tool.output);
        }
        // One MD5 stream over the package, from the page cache: the limit of
        // any verified download on this machine.
        quibex::tools::Md5OfFile(package);
        Measure alone = Run({"md5sum", package.string()});
        md5sumSeconds.push_back(alone.seconds);
        md5sumCpu.push_back(alone.cpuSeconds);
        // The runner hashes ref.exe through its sysroot path, once in its md5 mode and once in its
        // md5-openssl mode.
        fileMd5Seconds.push_back(Run({runner, "md5", "C:\\bench\\ref.exe"}).seconds);
        openSslMd5Seconds.push_back(Run({runner, "md5-openssl", "C:\\bench\\ref.exe"}).seconds);
    }
    // The server is stopped and reaped only after every run.
    kill(serverPid, SIGTERM);
    waitpid(serverPid, nullptr, 0);

    std::map<std::string, Summary> results;
    for (const auto& [name, list] : measures) {
        std::vector<double> seconds, cpu, peak;
        bool ok = true;
        for (const Measure& m : list) {
            seconds.push_back(m.seconds);
            cpu.push_back(m.cpuSeconds);
            peak.push_back(m.peakMiB);
            ok = ok && m.ok;
        }
        results[name] = {Median(seconds), Median(cpu), *std::max_element(peak.begin(), peak.end()),
                         ok};
    }

    const double mib = static_cast<double>(size) / 1048576.0;
    std::printf("\n%zu MiB package, %d runs each, medians (peak memory: the largest run)\n",
                sizeMiB, runs);
    std::printf("load average before: %s, after: %s\n\n", loadBefore.c_str(),
                LoadAverage().c_str());
    std::printf("%-28s %9s %10s %9s %12s %10s  %s\n", "downloader", "seconds", "MiB/s", "CPU s",
                "CPU ns/byte", "peak MiB", "result");
    for (const Tool& tool : tools) {
        const Summary& s = results[tool.name];
        // MiB/s is mib over median seconds: 256 / 2.0 = 128.0. CPU ns/byte is 0.5 CPU seconds ×
        // 1e9 / 268435456 ≈ 1.863.
        std::printf("%-28s %9.3f %10.1f %9.3f %12.3f %10.1f  %s\n", tool.name.c_str(), s.seconds,
                    mib / s.seconds, s.cpuSeconds, s.cpuSeconds * 1e9 / static_cast<double>(size),
                    s.peakMiB, s.ok ? "intact" : "FAILED");
    }
    const double md5sumAlone = Median(md5sumSeconds);
    std::printf("%-28s %9.3f %10.1f %9.3f %12.3f\n", "md5sum alone", md5sumAlone, mib / md5sumAlone,
                Median(md5sumCpu), Median(md5sumCpu) * 1e9 / static_cast<double>(size));

    // operator[] would insert a zero Summary for an unknown name. Every name here is a row of
    // tools, so each one was filled.
    const Summary& one = results["type 1 (CCurlDownloader)"];
    const Summary& three = results["type 3 (CMTCurlDownloader)"];
    const Summary& two = results["type 2 (CWinDownloader)"];
    const Summary& oneAlone = results["type 1, transfer only"];
    const Summary& threeAlone = results["type 3, transfer only"];
    const Summary& curl = results["curl -o"];
    const Summary& curlMd5 = results["curl -o; md5sum"];
    const Summary& aria = results["aria2c -x2 -s2"];
    const Summary& ariaChecked = results["aria2c --checksum"];
    const Summary& wget = results["wget -O"];

    // Throughput ratios are the peer's seconds over ours (above 1: we are
    // faster); CPU ratios are ours over the peer's (below 1: we use less).
    struct Ratio {
        const char* name;
        double value;
        const char* target;  // empty: shown for comparison only
        bool met;
    };
    // Only the three verified runner types count toward the 32 MiB memory target.
    const double peakMax = std::max({one.peakMiB, two.peakMiB, three.peakMiB});
    // Each met flag repeats its value's comparison. For example, curl then md5sum at 1.3 s against
    // type 1 at 1.0 s gives 1.300, so the target >= 1.3 is met.
    const std::vector<Ratio> ratios = {
        {"type1_verified_vs_curl_md5sum", curlMd5.seconds / one.seconds, ">= 1.3",
         curlMd5.seconds / one.seconds >= 1.3},
        {"type1_verified_vs_md5sum_alone", md5sumAlone / one.seconds, ">= 0.85",
         md5sumAlone / one.seconds >= 0.85},
        {"type1_verified_cpu_vs_curl_md5sum", one.cpuSeconds / curlMd5.cpuSeconds, "<= 1.1",
         one.cpuSeconds / curlMd5.cpuSeconds <= 1.1},
        {"type1_verified_vs_curl", curl.seconds / one.seconds, "", true},
        {"type1_verified_vs_aria2c_checksum", ariaChecked.seconds / one.seconds, "", true},
        {"type3_verified_vs_aria2c_checksum", ariaChecked.seconds / three.seconds, ">= 1.2",
         ariaChecked.seconds / three.seconds >= 1.2},
        {"type3_verified_vs_curl_md5sum", curlMd5.seconds / three.seconds, "", true},
        {"type3_verified_vs_curl", curl.seconds / three.seconds, "", true},
        {"type3_verified_vs_md5sum_alone", md5sumAlone / three.seconds, "", true},
        {"type1_transfer_vs_curl", curl.seconds / oneAlone.seconds, ">= 0.95",
         curl.seconds / oneAlone.seconds >= 0.95},
        {"type1_transfer_cpu_vs_curl", oneAlone.cpuSeconds / curl.cpuSeconds, "", true},
        {"type3_transfer_vs_aria2c", aria.seconds / threeAlone.seconds, ">= 1.0",
         aria.seconds / threeAlone.seconds >= 1.0},
        {"type2_vs_wget", wget.seconds / two.seconds, "", true},
        {"peak_mib_of_ours_vs_32", peakMax / 32.0, "< 1.0", peakMax < 32.0},
        {"filemd5_vs_md5sum", md5sumAlone / Median(fileMd5Seconds), ">= 0.9",
         md5sumAlone / Median(fileMd5Seconds) >= 0.9},
        {"openssl_md5_vs_md5sum", md5sumAlone / Median(openSslMd5Seconds), "", true},
    };
    std::printf("\nratios (throughput: peer's seconds / ours; cpu: ours / peer's)\n");
    for (const Ratio& ratio : ratios) {
        std::printf("ratio %s %.3f", ratio.name, ratio.value);
        if (*ratio.target != '\0') {
            std::printf("  (target %s: %s)", ratio.target, ratio.met ? "met" : "MISSED");
        }
        std::printf("\n");
    }
    // The temporary tree is removed before the status is decided. Missed ratio targets do not
    // change the status.
    fs::remove_all(root);
    bool intact = true;
    for (const auto& [name, summary] : results) {
        intact = intact && summary.ok;
    }
    // Exit 1 when any tool failed any of its runs.
    return intact ? 0 : 1;
}
