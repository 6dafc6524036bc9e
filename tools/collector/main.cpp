// collector: the analytics collector as a program, for demos and for tests
// that run the installer as a child process. Prints
// "listening on 127.0.0.1:<port>" as its first line, then serves until
// SIGINT or SIGTERM.

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

#include "Collector.h"

namespace {

// Written only by RequestStop and polled by main's loop every 100 ms.
std::atomic<bool> stopRequested{false};

// Only sets the flag; main itself calls Stop outside the signal handler.
void RequestStop(int) {
    stopRequested = true;
}

const char kUsage[] =
    "usage: collector [options]\n"
    "  --port N                  listen on 127.0.0.1:N (default 0: an ephemeral port)\n"
    "  --output FILE             append each stored record as one JSON line\n"
    "                            {\"project\":<p>,\"record\":<record>} (default: none)\n"
    "  --status N                answer uploads with status N (records stored only with 200)\n"
    "  --delay-ms N              wait N milliseconds before answering an upload\n"
    "  --drop                    close upload connections after the headers\n"
    "  --fault-count N           the three faults above hold for the first N uploads only\n"
    "  --location-reply TEXT     body of the location service's answer\n"
    "  --location-reply-file F   the same, read from a file\n"
    "  --location-status N       status of the location service's answer (default 200)\n"
    "  --location-delay-ms N     wait N milliseconds before answering the location service\n"
    "  --location-secret S       check X-HM-Credential against the secret S (401 otherwise)\n"
    "  --tls-cert FILE           with --tls-key: HTTPS with this PEM certificate\n"
    "  --tls-key FILE            the certificate's PEM private key\n"
    "  --verbose                 one line per request on standard output\n";

// Succeeds only when std::stoi consumes the whole text: "12" passes, while "12x" and "" fail, and
// an out-of-range value throws and is caught as a failure.
bool ParseInt(const std::string& text, int* value) {
    try {
        std::size_t used = 0;
        *value = std::stoi(text, &used);
        return used == text.size();
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

int main(int argc, char** argv) {
    quibex::collector::CollectorOptions options;
    int port = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the following argument as the option's value and advances i past it; fails when
        // the option is the last argument.
        const auto next = [&](std::string* value) {
            if (i + 1 >= argc) {
                return false;
            }
            *value = argv[++i];
            return true;
        };
        const auto nextInt = [&](int* value) {
            std::string text;
            return next(&text) && ParseInt(text, value);
        };
        // Each branch leaves ok true only for a complete, in-range option; flags without values
        // cannot fail.
        bool ok = true;
        if (arg == "--port") {
            // Port 0 lets Start pick an ephemeral port.
            ok = nextInt(&port) && port >= 0 && port <= 65535;
        } else if (arg == "--output") {
            ok = next(&options.recordsFile);
        } else if (arg == "--status") {
            ok = nextInt(&options.faults.status) && options.faults.status >= 100 &&
                 options.faults.status <= 599;
        } else if (arg == "--delay-ms") {
            ok =
                nextInt(&options.faults.delayMilliseconds) && options.faults.delayMilliseconds >= 0;
        } else if (arg == "--drop") {
            options.faults.drop = true;
        } else if (arg == "--fault-count") {
            // Negative counts are refused here, although BatchFaults uses -1 for "always"; leaving
            // the option out keeps that default.
            ok = nextInt(&options.faults.count) && options.faults.count >= 0;
        } else if (arg == "--location-reply") {
            ok = next(&options.locationReply);
        } else if (arg == "--location-reply-file") {
            std::string path;
            ok = next(&path);
            std::ifstream file(path, std::ios::binary);
            // The path must have been given and the file must open; it is read in binary so the
            // reply is sent byte for byte.
            ok = ok && file.good();
            if (ok) {
                std::ostringstream content;
                content << file.rdbuf();
                options.locationReply = content.str();
            }
        } else if (arg == "--location-status") {
            ok = nextInt(&options.locationStatus) && options.locationStatus >= 100 &&
                 options.locationStatus <= 599;
        } else if (arg == "--location-delay-ms") {
            ok = nextInt(&options.locationDelayMilliseconds) &&
                 options.locationDelayMilliseconds >= 0;
        } else if (arg == "--location-secret") {
            ok = next(&options.locationSecret);
        } else if (arg == "--tls-cert") {
            ok = next(&options.certificateFile);
        } else if (arg == "--tls-key") {
            ok = next(&options.privateKeyFile);
        } else if (arg == "--verbose") {
            options.verbose = true;
        } else if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        } else {
            // Any unknown argument, including a stray value, is refused.
            ok = false;
        }
        // Any bad option ends the program with status 2 before a server exists.
        if (!ok) {
            std::cerr << "collector: bad or incomplete option " << arg << "\n" << kUsage;
            return 2;
        }
    }

    // Handlers are installed before Start, so a signal that arrives while it binds still sets the
    // flag.
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);
    quibex::collector::Collector collector(options);
    const int bound = collector.Start(port);
    // Start gives -1 when it cannot listen; exit status 1 keeps this apart from the status 2 for
    // bad options.
    if (bound < 0) {
        std::cerr << "collector: cannot listen on 127.0.0.1:" << port << "\n";
        return 1;
    }
    // std::endl flushes, so a parent process that reads standard output sees the port at once as
    // the first line.
    std::cout << "listening on 127.0.0.1:" << bound << std::endl;
    while (!stopRequested) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    collector.Stop();
    return 0;
}
