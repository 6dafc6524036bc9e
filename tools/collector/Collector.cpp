/*
 * Runs a local HTTP or HTTPS test server that takes batch uploads and location requests. It
 * records what each request looked like and answers according to settings that tests can change
 * while it runs. Handlers run on server threads, and the recorded lists, counters, fault settings
 * and hold flag are all guarded by lock_. After each change changed_ is notified, so the Wait
 * calls can block until enough has arrived. Start binds and runs the listen loop on its own
 * thread. Stop, also called by the destructor, wakes held and pausing handlers before stopping the
 * server and joining its thread. Uploads pass through DecodeBatchBody and then CheckBatch.
 * Accepted records are kept in memory and can also be appended as JSON lines to a file.
 */
#include "Collector.h"

#include <httplib.h>
#include "Md5.h"

#include <cstdio>
#include <fstream>
#include <iostream>

#include "BatchDecoder.h"
#include "RecordChecker.h"

namespace quibex::collector {

namespace {

constexpr char kUploadPath[] = "/sa";
constexpr char kLocationPath[] = "/api/location_and_time";
constexpr int kStatusOk = 200;
constexpr int kStatusBadRequest = 400;
constexpr int kStatusUnauthorized = 401;
// This bounds how long a held upload waits, so a test that never releases the hold cannot block a
// handler indefinitely.
constexpr auto kHoldLimit = std::chrono::seconds(30);

std::string JsonQuoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

bool IsDecimal(const std::string& text) {
    if (text.empty()) {
        return false;
    }
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// The length and lowercase alphabet of an MD5 hex digest are required; uppercase hex is refused.
bool IsLowerHex32(const std::string& text) {
    if (text.size() != 32) {
        return false;
    }
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

std::unique_ptr<httplib::Server> MakeServer(const CollectorOptions& options) {
    // TLS is used only when both the certificate and the key are set. Origin applies the same test
    // to choose the scheme.
    if (!options.certificateFile.empty() && !options.privateKeyFile.empty()) {
        return std::make_unique<httplib::SSLServer>(options.certificateFile.c_str(),
                                                    options.privateKeyFile.c_str());
    }
    return std::make_unique<httplib::Server>();
}

}  // namespace

Collector::Collector(CollectorOptions options)
    : options_(std::move(options)), server_(MakeServer(options_)) {
    faultsLeft_ = options_.faults.count;
    server_->Post(kUploadPath,
                  [this](const httplib::Request& request, httplib::Response& response) {
                      HandleUpload(request, response);
                  });
    server_->Post(kLocationPath,
                  [this](const httplib::Request& request, httplib::Response& response) {
                      HandleLocation(request, response);
                  });
}

Collector::~Collector() {
    Stop();
}

int Collector::Start(int port) {
    // Port 0 lets the server pick a free port. Any result of 0 or below is stored as -1 and
    // reported as failure.
    if (port == 0) {
        port_ = server_->bind_to_any_port("127.0.0.1");
    } else {
        port_ = server_->bind_to_port("127.0.0.1", port) ? port : -1;
    }
    if (port_ <= 0) {
        port_ = -1;
        return -1;
    }
    // Start returns only once the loop is running, so a test can connect as soon as it has the
    // port.
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // This cpp-httplib has no readiness wait: poll until the loop runs.
    while (!server_->is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return port_;
}

void Collector::Stop() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        stopping_ = true;
        held_ = false;
    }
    changed_.notify_all();
    // The thread is joinable only after a successful Start, so Stop is harmless before Start or
    // when called twice. Stopping the server ends the listen loop that join waits for.
    if (thread_.joinable()) {
        server_->stop();
        thread_.join();
    }
}

std::string Collector::Origin() const {
    const bool tls = !options_.certificateFile.empty() && !options_.privateKeyFile.empty();
    return std::string(tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}

std::string Collector::UploadUrl(const std::string& project) const {
    return Origin() + kUploadPath + "?project=" + project;
}

std::string Collector::LocationUrl() const {
    return Origin() + kLocationPath;
}

// The countdown is reset, so the new faults apply to the next faults.count uploads.
void Collector::SetFaults(const BatchFaults& faults) {
    std::lock_guard<std::mutex> guard(lock_);
    options_.faults = faults;
    faultsLeft_ = faults.count;
}

void Collector::SetLocationReply(int status, const std::string& body) {
    std::lock_guard<std::mutex> guard(lock_);
    options_.locationStatus = status;
    options_.locationReply = body;
}

void Collector::HoldUploads(bool hold) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        held_ = hold;
    }
    changed_.notify_all();
}

std::vector<StoredRecord> Collector::Records() const {
    std::lock_guard<std::mutex> guard(lock_);
    return records_;
}

std::vector<UploadSeen> Collector::Uploads() const {
    std::lock_guard<std::mutex> guard(lock_);
    return uploads_;
}

std::vector<LocationRequestSeen> Collector::LocationRequests() const {
    std::lock_guard<std::mutex> guard(lock_);
    return locationRequests_;
}

// This returns false if the timeout passes before count records exist.
bool Collector::WaitForRecords(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> guard(lock_);
    return changed_.wait_for(guard, timeout, [&] { return records_.size() >= count; });
}

bool Collector::WaitForUploads(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> guard(lock_);
    return changed_.wait_for(guard, timeout, [&] { return uploads_.size() >= count; });
}

std::size_t Collector::Arrivals() const {
    std::lock_guard<std::mutex> guard(lock_);
    return arrivals_;
}

bool Collector::WaitForArrivals(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> guard(lock_);
    return changed_.wait_for(guard, timeout, [&] { return arrivals_ >= count; });
}

// Waiting on changed_ instead of sleeping lets Stop cut the delay short. Other notifications only
// recheck stopping_ and keep waiting.
void Collector::Pause(int milliseconds) {
    if (milliseconds <= 0) {
        return;
    }
    std::unique_lock<std::mutex> guard(lock_);
    changed_.wait_for(guard, std::chrono::milliseconds(milliseconds), [&] { return stopping_; });
}

void Collector::Note(const std::string& line) const {
    if (options_.verbose) {
        std::cout << line << std::endl;
    }
}

// HandleUpload calls this with lock_ held. Each line is {"project":"...","record":<text>}, with
// the record text inserted as it came from CheckBatch.
void Collector::AppendToFile(const std::vector<StoredRecord>& records) {
    if (options_.recordsFile.empty() || records.empty()) {
        return;
    }
    std::string lines;
    for (const StoredRecord& record : records) {
        lines +=
            "{\"project\":" + JsonQuoted(record.project) + ",\"record\":" + record.text + "}\n";
    }
    std::ofstream file(options_.recordsFile, std::ios::binary | std::ios::app);
    file << lines;
}

// The request details are copied before the lock is taken.
void Collector::HandleUpload(const httplib::Request& request, httplib::Response& response) {
    UploadSeen seen;
    seen.project = request.get_param_value("project");
    seen.userAgent = request.get_header_value("User-Agent");
    seen.contentType = request.get_header_value("Content-Type");
    seen.body = request.body;

    BatchFaults faults;
    {
        std::unique_lock<std::mutex> guard(lock_);
        // The arrival is counted and announced before the hold wait, so WaitForArrivals can see an
        // upload that is still held.
        ++arrivals_;
        changed_.notify_all();
        changed_.wait_for(guard, kHoldLimit, [&] { return !held_ || stopping_; });
        // A positive faultsLeft_ counts down once per upload and a negative one applies to every
        // upload. At zero the upload uses a default-constructed BatchFaults.
        if (faultsLeft_ != 0) {
            faults = options_.faults;
            if (faultsLeft_ > 0) {
                --faultsLeft_;
            }
        }
    }
    // The fault delay runs outside the lock, so other requests are not blocked meanwhile.
    Pause(faults.delayMilliseconds);

    int answer = faults.status;
    std::string reply = "ok";
    std::vector<StoredRecord> stored;
    // A missing project query gives 400 before the body is decoded.
    if (seen.project.empty()) {
        answer = kStatusBadRequest;
        seen.error = "no project in the query";
    } else {
        const DecodedBatch decoded = DecodeBatchBody(request.body);
        seen.gzipFlag = decoded.gzipFlag;
        if (!decoded.ok) {
            seen.error = decoded.error;
        } else {
            CheckedBatch checked = CheckBatch(decoded.json);
            seen.error = checked.error;
            seen.records = checked.records.size();
            for (std::string& text : checked.records) {
                stored.push_back({seen.project, std::move(text)});
            }
        }
        // Any decode or check error gives 400 and stores nothing, even if some records were
        // parsed.
        if (!seen.error.empty()) {
            answer = kStatusBadRequest;
            stored.clear();
        }
    }
    if (!seen.error.empty()) {
        reply = seen.error;
    } else if (answer != kStatusOk) {
        reply = "refused for the test";
        stored.clear();
    }

    // A dropped upload promises reply.size()+1 body bytes, but the provider immediately returns
    // false, so the connection closes mid-body. For the reply "ok" the header announces 3 bytes
    // and none are sent.
    if (faults.drop) {
        answer = 0;
        stored.clear();
        // The status line and headers go out, then the connection closes
        // before the promised body: the client sees a broken transfer.
        response.status = kStatusOk;
        response.set_content_provider(
            reply.size() + 1, "text/plain",
            [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
    } else {
        response.status = answer;
        response.set_content(reply, "text/plain");
    }

    // For a dropped upload the recorded answer is 0, not the 200 that was sent.
    seen.answer = answer;
    Note("upload project=" + seen.project + " records=" + std::to_string(seen.records) +
         " answer=" + std::to_string(answer) + (seen.error.empty() ? "" : " error=" + seen.error));
    {
        std::lock_guard<std::mutex> guard(lock_);
        // The file, records_ and uploads_ are updated in one locked step, so a waiter never sees
        // records without their upload.
        AppendToFile(stored);  // under the lock: lines of parallel uploads never mix
        records_.insert(records_.end(), stored.begin(), stored.end());
        uploads_.push_back(std::move(seen));
    }
    changed_.notify_all();
}

void Collector::HandleLocation(const httplib::Request& request, httplib::Response& response) {
    LocationRequestSeen seen;
    seen.contentType = request.get_header_value("Content-Type");
    seen.time = request.get_header_value("X-HM-Time");
    seen.credential = request.get_header_value("X-HM-Credential");
    seen.body = request.body;

    int status = 0;
    std::string reply;
    std::string secret;
    int delay = 0;
    {
        std::lock_guard<std::mutex> guard(lock_);
        status = options_.locationStatus;
        reply = options_.locationReply;
        secret = options_.locationSecret;
        delay = options_.locationDelayMilliseconds;
    }
    // Header validation comes first and its 400 overrides the configured status.
    if (seen.contentType != "application/json" || !IsDecimal(seen.time) ||
        !IsLowerHex32(seen.credential)) {
        status = kStatusBadRequest;
        reply = R"({"error":"missing or malformed Content-Type, X-HM-Time or X-HM-Credential"})";
    } else if (!secret.empty() &&
               seen.credential !=
                   tools::Md5Hex(std::string(kLocationPath) + "&&" + secret + "&" + seen.time)) {
        status = kStatusUnauthorized;
        reply = R"({"error":"credential does not match"})";
    }
    // The delay comes after the answer is chosen and before it is sent.
    Pause(delay);
    response.status = status;
    response.set_content(reply, "application/json");
    seen.answer = status;
    Note("location answer=" + std::to_string(status));
    {
        std::lock_guard<std::mutex> guard(lock_);
        locationRequests_.push_back(std::move(seen));
    }
    changed_.notify_all();
}

}  // namespace quibex::collector
