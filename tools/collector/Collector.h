#pragma once
// The analytics collector: an HTTP server on 127.0.0.1 that accepts upload
// batches at POST /sa?project=<p>, decodes and checks them, and appends each
// record with its project as one JSON line to a file; it also answers the
// location service's POST /api/location_and_time. Faults (another status,
// slowness, dropped connections, held replies) can be switched on for tests.
// All members are safe to call from any thread while the server runs.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace quibex::collector {

inline constexpr char kDefaultLocationReply[] =
    R"({"ip":"127.0.0.1","country":"China","country_code":"CN","province":"Guangdong","city":"Shenzhen"})";

struct BatchFaults {
    int status = 200;           // answer to batch uploads; records are stored only with 200
    int delayMilliseconds = 0;  // wait this long before answering
    bool drop = false;          // close the connection after the headers, before the body
    int count = -1;             // the faults hold for this many uploads, then 200 again; -1: always
};

struct CollectorOptions {
    std::string recordsFile;  // JSON lines appended here; empty: kept in memory only
    BatchFaults faults;
    std::string locationReply = kDefaultLocationReply;
    int locationStatus = 200;
    int locationDelayMilliseconds = 0;
    std::string locationSecret;  // when set, "X-HM-Credential" must match it
    bool verbose = false;        // one line per request on standard output
    // Both set: HTTPS with this certificate and key (PEM files) instead of HTTP.
    std::string certificateFile;
    std::string privateKeyFile;
};

struct StoredRecord {
    std::string project;
    std::string text;  // the record exactly as it was sent
};

struct UploadSeen {
    std::string project;
    std::string userAgent;
    std::string contentType;
    std::string body;
    bool gzipFlag = false;
    std::size_t records = 0;  // records in the batch, when it could be decoded
    int answer = 0;           // status answered, 0 for a dropped connection
    std::string error;        // why the batch was refused
};

struct LocationRequestSeen {
    std::string contentType;
    std::string time;        // X-HM-Time
    std::string credential;  // X-HM-Credential
    std::string body;
    int answer = 0;
};

class Collector {
public:
    explicit Collector(CollectorOptions options = {});
    ~Collector();
    Collector(const Collector&) = delete;
    Collector& operator=(const Collector&) = delete;

    // Listens on 127.0.0.1:`port` (0: an ephemeral port); returns the port or -1.
    int Start(int port = 0);
    void Stop();
    int port() const { return port_; }
    // "http://127.0.0.1:<port>/sa?project=<project>" ("https://" with TLS)
    std::string UploadUrl(const std::string& project = "pc") const;
    std::string LocationUrl() const;

    void SetFaults(const BatchFaults& faults);
    void SetLocationReply(int status, const std::string& body);
    // While held, uploads wait (at most `limit`) before they are handled.
    void HoldUploads(bool hold);

    std::vector<StoredRecord> Records() const;
    std::vector<UploadSeen> Uploads() const;
    std::vector<LocationRequestSeen> LocationRequests() const;
    // Waits until at least `count` records are stored / uploads have arrived.
    bool WaitForRecords(std::size_t count, std::chrono::milliseconds timeout) const;
    bool WaitForUploads(std::size_t count, std::chrono::milliseconds timeout) const;
    // Uploads that have arrived, held ones included, and a wait for them.
    std::size_t Arrivals() const;
    bool WaitForArrivals(std::size_t count, std::chrono::milliseconds timeout) const;

private:
    void HandleUpload(const httplib::Request& request, httplib::Response& response);
    void HandleLocation(const httplib::Request& request, httplib::Response& response);
    // Sleeps, waking early when the server stops.
    void Pause(int milliseconds);
    void AppendToFile(const std::vector<StoredRecord>& records);
    void Note(const std::string& line) const;
    std::string Origin() const;

    CollectorOptions options_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = -1;

    mutable std::mutex lock_;
    mutable std::condition_variable changed_;
    bool stopping_ = false;
    bool held_ = false;
    int faultsLeft_ = -1;
    std::size_t arrivals_ = 0;
    std::vector<StoredRecord> records_;
    std::vector<UploadSeen> uploads_;
    std::vector<LocationRequestSeen> locationRequests_;
};

}  // namespace quibex::collector
