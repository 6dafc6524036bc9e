#pragma once
// A package server that answers like the maker's download endpoint: a
// product path "/software/<id>" redirects (302) to "/<md5 of the file>/<file
// name>"; any path whose last segment names a file of the folder serves that
// file, with HEAD, byte ranges (206) and injected faults (Fault.h). Every
// request except the admin ones is kept in a request log.
//
// Admin endpoints: POST /_faults (one rule per line), DELETE /_faults,
// GET /_requests (one line per request: method, target, range or "-",
// status), DELETE /_requests.
//
// Serves on threads of its own from start() to stop(); every member function
// may be called from any thread.

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "package_server/Fault.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace quibex::tools {

class BodyStream;

struct RequestRecord {
    std::string method;
    std::string path;    // decoded path, without the query
    std::string target;  // the request target as sent (escapes and query kept)
    std::string range;   // the Range header, "" when none
    int status = 0;      // the status the server chose
};

struct TlsFiles {
    std::filesystem::path certificate;
    std::filesystem::path privateKey;
};

class PackageServer {
public:
    // Serves the files of `folder`; with `tls`, HTTPS instead of HTTP.
    explicit PackageServer(std::filesystem::path folder, std::optional<TlsFiles> tls = {});
    ~PackageServer();
    PackageServer(const PackageServer&) = delete;
    PackageServer& operator=(const PackageServer&) = delete;

    // "/software/<id>" names this file of the folder. Without an entry, a
    // file named like the id itself is the product.
    void addProduct(const std::string& id, const std::string& fileName);

    // Binds (port 0 = an ephemeral port) and serves; returns the port.
    // Throws std::runtime_error when the address cannot be bound.
    int start(const std::string& host = "127.0.0.1", int port = 0);
    void stop();

    int port() const { return port_; }
    // "http://<host>:<port>" (https with TLS) followed by `path`.
    std::string url(std::string_view path = "") const;
    std::string productUrl(std::string_view id) const;
    // The address a product redirect leads to: "/<md5>/<file name>".
    std::string fileUrl(const std::string& fileName);
    // Lower-case MD5 of a file of the folder; "" when there is no such file.
    std::string digestOf(const std::string& fileName);

    void addFault(FaultRule rule);
    void clearFaults();
    std::vector<RequestRecord> requests() const;
    void clearRequests();

    // Waits up to `seconds` unless the server stops first; false when stopping.
    bool pause(std::chrono::milliseconds duration);

private:
    void handle(const httplib::Request& request, httplib::Response& response);
    void handleAdmin(const httplib::Request& request, httplib::Response& response);
    int serveProduct(const httplib::Request& request, httplib::Response& response,
                     const Fault& fault, std::string_view id);
    int serveFile(const httplib::Request& request, httplib::Response& response, const Fault& fault,
                  const std::filesystem::path& file);
    // A range answered otherwise than asked (the fault's range_reply).
    int serveOtherRange(const httplib::Request& request, httplib::Response& response,
                        const Fault& fault, std::shared_ptr<BodyStream> body, int64_t size);
    Fault takeFault(const httplib::Request& request);
    std::optional<std::filesystem::path> fileNamed(std::string_view name) const;
    void record(const httplib::Request& request, int status);

    std::filesystem::path folder_;
    std::unique_ptr<httplib::Server> server_;
    std::string scheme_;
    std::string host_;
    int port_ = 0;
    std::thread thread_;

    mutable std::mutex mutex_;
    std::condition_variable stopping_;
    bool stopped_ = false;
    std::map<std::string, std::string> products_;
    std::vector<FaultRule> rules_;
    std::vector<RequestRecord> log_;

    struct CachedDigest {
        uintmax_t size = 0;
        std::filesystem::file_time_type modified;
        std::string md5;
    };
    std::mutex digestMutex_;
    std::map<std::string, CachedDigest> digests_;
};

}  // namespace quibex::tools
