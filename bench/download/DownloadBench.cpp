// download-bench: one package on the local package server, fetched by the
// installer's downloaders (types 1, 3 and 2) and by curl, wget and aria2c,
// each several times; prints the medians and the ratios against the peers.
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

struct Measure {
    double seconds = 0.0;
    double cpuSeconds = 0.0;
    double peakMiB = 0.0;
    bool ok = false;
};

struct Tool {
    std::string name;
    std::vector<std::string> argv;
    fs::path output;
};

struct Summary {
    double seconds = 0.0;
    double cpuSeconds = 0.0;
    double peakMiB = 0.0;
    bool ok = false;
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

Measure Run(const std::vector<std::string>& argv, bool quiet = true) {
    Measure measure;
    auto started = std::chrono::steady_clock::now();
    pid_t pid = fork();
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
    wait4(pid, &status, 0, &usage);
    measure.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    measure.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    measure.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    measure.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return measure;
}

void WritePackage(const fs::path& file, size_t size) {
    std::ofstream out(file, std::ios::binary);
    std::vector<uint64_t> block(1 << 17);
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
        kill(pid, SIGKILL);
        return std::nullopt;
    }
    return std::make_pair(pid, std::stoi(line.substr(colon + 1)));
}

}  // namespace

int main(int argc, char** argv) {
    size_t sizeMiB = 256;
    int runs = 3;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string option = argv[i];
        if (option == "--size-mib") {
            sizeMiB = std::stoul(argv[i + 1]);
        } else if (option == "--runs") {
            runs = std::stoi(argv[i + 1]);
        }
    }
    const std::string build = QUIBEX_BUILD_DIR;
    const std::string server = build + "/tools/package-server/package-server";
    const std::string runner = build + "/bench/download/download-run";

    char folderTemplate[] = "/tmp/quibex-download-bench-XXXXXX";
    fs::path root = mkdtemp(folderTemplate);
    fs::path sysroot = root / "sysroot";
    fs::create_directories(root / "server");
    fs::create_directories(sysroot / "drive_c" / "bench");
    fs::create_directories(root / "peers");
    setenv("QUIBEX_SYSROOT", sysroot.c_str(), 1);
    unsetenv("QUIBEX_DEBUG_OUTPUT");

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
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/software/355";
    // The file itself, without a digest in its address: the downloaders skip
    // their MD5 check, which leaves the transfer alone to compare.
    const std::string plainUrl = "http://127.0.0.1:" + std::to_string(port) + "/Quibex_setup.exe";
    const fs::path ours = sysroot / "drive_c" / "bench" / "pkg.exe";
    const fs::path peer = root / "peers" / "pkg.exe";
    const std::vector<Tool> tools = {
        {"type 1 (CCurlDownloader)", {runner, "1", url, "C:\\bench\\pkg.exe"}, ours},
        {"type 3 (CMTCurlDownloader)", {runner, "3", url, "C:\\bench\\pkg.exe"}, ours},
        {"type 2 (CWinDownloader)", {runner, "2", url, "C:\\bench\\pkg.exe"}, ours},
        {"type 1, transfer only", {runner, "1", plainUrl, "C:\\bench\\pkg.exe"}, ours},
        {"type 3, transfer only", {runner, "3", plainUrl, "C:\\bench\\pkg.exe"}, ours},
        {"curl -o", {"curl", "-s", "-L", "-o", peer.string(), url}, peer},
        {"wget -O", {"wget", "-q", "-O", peer.string(), url}, peer},
        {"aria2c -x2 -s2",
         {"aria2c", "-q", "-x2", "-s2", "--allow-overwrite=true", "--auto-file-renaming=false",
          "-d", (root / "peers").string(), "-o", "pkg.exe", url},
         peer},
    };

    std::map<std::string, Summary> results;
    for (const Tool& tool : tools) {
        std::vector<double> seconds, cpu, peak;
        bool ok = true;
        for (int run = 0; run < runs; ++run) {
            fs::remove(tool.output);
            Measure measure = Run(tool.argv);
            bool intact = measure.ok && fs::exists(tool.output) &&
                          fs::file_size(tool.output) == size &&
                          quibex::tools::Md5OfFile(tool.output) == md5;
            ok = ok && intact;
            seconds.push_back(measure.seconds);
            cpu.push_back(measure.cpuSeconds);
            peak.push_back(measure.peakMiB);
            fs::remove(tool.output);
        }
        results[tool.name] = {Median(seconds), Median(cpu),
                              *std::max_element(peak.begin(), peak.end()), ok};
    }
    kill(serverPid, SIGTERM);
    waitpid(serverPid, nullptr, 0);

    // MD5 of the package: the installer's digest against md5sum.
    fs::copy_file(package, sysroot / "drive_c" / "bench" / "ref.exe");
    std::vector<double> oursMd5, md5sum;
    for (int run = 0; run < runs; ++run) {
        oursMd5.push_back(Run({runner, "md5", "C:\\bench\\ref.exe"}).seconds);
        md5sum.push_back(Run({"md5sum", package.string()}).seconds);
    }

    const double mib = static_cast<double>(size) / 1048576.0;
    std::printf("\n%zu MiB package, %d runs each, medians (peak memory: the largest run)\n\n",
                sizeMiB, runs);
    std::printf("%-28s %9s %10s %9s %12s %10s  %s\n", "downloader", "seconds", "MiB/s", "CPU s",
                "CPU ns/byte", "peak MiB", "result");
    for (const Tool& tool : tools) {
        const Summary& s = results[tool.name];
        std::printf("%-28s %9.3f %10.1f %9.3f %12.3f %10.1f  %s\n", tool.name.c_str(), s.seconds,
                    mib / s.seconds, s.cpuSeconds, s.cpuSeconds * 1e9 / static_cast<double>(size),
                    s.peakMiB, s.ok ? "intact" : "FAILED");
    }
    const Summary& one = results["type 1 (CCurlDownloader)"];
    const Summary& three = results["type 3 (CMTCurlDownloader)"];
    const Summary& two = results["type 2 (CWinDownloader)"];
    const Summary& curl = results["curl -o"];
    const Summary& aria = results["aria2c -x2 -s2"];
    const Summary& wget = results["wget -O"];
    auto verdict = [](bool met) { return met ? "met" : "MISSED"; };
    double r1 = curl.seconds / one.seconds;
    double r3 = aria.seconds / three.seconds;
    double cpu1 = one.cpuSeconds / curl.cpuSeconds;
    double md5Ratio = Median(md5sum) / Median(oursMd5);
    std::printf("\nratios (throughput of ours / peer's; CPU of ours / peer's)\n");
    std::printf("  type 1 / curl throughput    %6.3f  (target >= 0.95: %s)\n", r1,
                verdict(r1 >= 0.95));
    std::printf("  type 3 / aria2c throughput  %6.3f  (target >= 1.00: %s)\n", r3,
                verdict(r3 >= 1.0));
    std::printf("  type 2 / wget throughput    %6.3f\n", wget.seconds / two.seconds);
    const Summary& oneAlone = results["type 1, transfer only"];
    const Summary& threeAlone = results["type 3, transfer only"];
    std::printf("  without the MD5 check (the peers check nothing):\n");
    std::printf("    type 1 / curl throughput  %6.3f, CPU per byte %6.3f\n",
                curl.seconds / oneAlone.seconds, oneAlone.cpuSeconds / curl.cpuSeconds);
    std::printf("    type 3 / aria2c throughput %5.3f\n", aria.seconds / threeAlone.seconds);
    std::printf("  type 1 / curl CPU per byte  %6.3f  (target <= 1.10: %s)\n", cpu1,
                verdict(cpu1 <= 1.1));
    double peakMax = std::max({one.peakMiB, two.peakMiB, three.peakMiB});
    std::printf("  peak memory of ours         %6.1f MiB  (target < 32: %s)\n", peakMax,
                verdict(peakMax < 32.0));
    std::printf("  MD5: Utils::FileMd5 %.3f s, md5sum %.3f s, ratio %.3f  (target >= 0.90: %s)\n",
                Median(oursMd5), Median(md5sum), md5Ratio, verdict(md5Ratio >= 0.9));
    fs::remove_all(root);
    bool intact = true;
    for (const auto& [name, summary] : results) {
        intact = intact && summary.ok;
    }
    return intact ? 0 : 1;
}
