// package-server: serves a folder of packages like the maker's download
// endpoint, with injected faults. See README.md beside this file.

#include <signal.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "package_server/PackageServer.h"
#include "package_server/TlsCertificate.h"

namespace {

constexpr const char* kUsage =
    "usage: package-server --root DIR [--host 127.0.0.1] [--port 0]\n"
    "                      [--product ID=FILE]... [--fault RULE]... [--tls DIR]\n";

// Options gathered before the server is built; products and fault rules keep their command-line
// order.
struct Arguments {
    std::filesystem::path root;
    std::string host = "127.0.0.1";
    int port = 0;
    std::vector<std::pair<std::string, std::string>> products;
    std::vector<quibex::tools::FaultRule> faults;
    std::optional<std::filesystem::path> tlsFolder;
};

// Every option takes a value, so an option given last is refused before its name is checked;
// repeating --root, --host, --port or --tls replaces the earlier value, while --product and
// --fault add up.
std::optional<Arguments> ParseArguments(int argc, char** argv) {
    Arguments arguments;
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        if (i + 1 >= argc) {
            std::cerr << "package-server: " << option << " needs a value\n" << kUsage;
            return std::nullopt;
        }
        std::string value = argv[++i];
        if (option == "--root") {
            arguments.root = value;
        } else if (option == "--host") {
            arguments.host = value;
        } else if (option == "--port") {
            try {
                // std::stoi reads a leading number, so "80x" gives 80; only text without a leading
                // number is refused.
                arguments.port = std::stoi(value);
            } catch (const std::exception&) {
                std::cerr << "package-server: --port needs a number\n";
                return std::nullopt;
            }
        } else if (option == "--product") {
            // Splits at the first '=': "app=setup=1.exe" gives the id "app" and the file
            // "setup=1.exe"; the id must not be empty, but the file name may be.
            size_t equals = value.find('=');
            if (equals == std::string::npos || equals == 0) {
                std::cerr << "package-server: --product needs ID=FILE\n";
                return std::nullopt;
            }
            arguments.products.emplace_back(value.substr(0, equals), value.substr(equals + 1));
        } else if (option == "--fault") {
            std::string reason;
            std::optional<quibex::tools::FaultRule> rule =
                quibex::tools::ParseFaultRule(value, &reason);
            if (!rule) {
                std::cerr << "package-server: bad --fault: " << reason << "\n";
                return std::nullopt;
            }
            arguments.faults.push_back(*rule);
        } else if (option == "--tls") {
            arguments.tlsFolder = value;
        } else {
            std::cerr << "package-server: unknown option " << option << "\n" << kUsage;
            return std::nullopt;
        }
    }
    // --root is checked after all the options are read; it is required and must name an existing
    // folder.
    if (arguments.root.empty() || !std::filesystem::is_directory(arguments.root)) {
        std::cerr << "package-server: --root must name a folder\n" << kUsage;
        return std::nullopt;
    }
    return arguments;
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<Arguments> arguments = ParseArguments(argc, argv);
    if (!arguments) {
        return 2;
    }
    // Block the stop signals before any server thread exists, then wait for them here.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Threads created later inherit this mask, so the server threads never take these signals and
    // only sigwait below receives them.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    std::optional<quibex::tools::TlsFiles> tls;
    if (arguments->tlsFolder) {
        // The folder is created when missing, and a certificate and key are written into it on
        // every start.
        std::filesystem::create_directories(*arguments->tlsFolder);
        tls = quibex::tools::TlsFiles{*arguments->tlsFolder / "cert.pem",
                                      *arguments->tlsFolder / "key.pem"};
        std::string reason;
        if (!quibex::tools::WriteSelfSignedCertificate(tls->certificate, tls->privateKey,
                                                       &reason)) {
            std::cerr << "package-server: " << reason << "\n";
            return 1;
        }
    }
    quibex::tools::PackageServer server(arguments->root, tls);
    // Products and fault rules are registered before start, in command-line order.
    for (const auto& [id, file] : arguments->products) {
        server.addProduct(id, file);
    }
    for (const auto& rule : arguments->faults) {
        server.addFault(rule);
    }
    int port = 0;
    try {
        // start throws when the address cannot be bound; that ends the program with status 1.
        port = server.start(arguments->host, arguments->port);
    } catch (const std::exception& error) {
        std::cerr << "package-server: " << error.what() << "\n";
        return 1;
    }
    // std::endl flushes, so a parent that reads standard output learns the port at once.
    std::cout << "listening on " << arguments->host << ":" << port << std::endl;
    int received = 0;
    // Blocks until SIGINT or SIGTERM arrives; which of the two arrived is not checked.
    sigwait(&stopSignals, &received);
    server.stop();
    return 0;
}
