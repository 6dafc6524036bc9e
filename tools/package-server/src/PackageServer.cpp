/*
 * Runs an HTTP or HTTPS server on its own thread that serves package files from one folder and
 * injects faults on request. handle() takes a fault (the first matching rule, with its count
 * reduced, plus query parameters), then answers with an injected status, a redirect, a product
 * redirect to a digest URL, a file streamed through BodyStream, or a 404, and records the outcome.
 * mutex_ guards products_, rules_, log_ and stopped_, and digestMutex_ guards the digest cache.
 * start() must run before the URLs mean anything; stop() wakes all pauses and joins the thread.
 */
#include "package_server/PackageServer.h"

#include <fcntl.h>
#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <stdexcept>

#include "BodyStream.h"
#include "Md5.h"

namespace quibex::tools {

namespace {

constexpr std::string_view kProductPrefix = "/software/";
constexpr int kNotFound = 404;
constexpr int kRangeNotSatisfiable = 416;
constexpr int kRedirect = 302;

// Everything after the first '?', used to carry the query into a product redirect.
std::string QueryOf(const std::string& target) {
    size_t mark = target.find('?');
    return mark == std::string::npos ? "" : target.substr(mark + 1);
}

// "/abc/x.pkg" gives "x.pkg", so any leading directories, including the digest segment, play no
// part in finding the file.
std::string LastSegment(std::string_view path) {
    size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Moves each lower-case hex digit one step on, wrapping f to 0, so "09af" becomes "1ab0": the same
// length, and a different digit at every place.
std::string WrongDigest(const std::string& md5) {
    static const char kHex[] = "0123456789abcdef";
    std::string wrong = md5;
    for (char& c : wrong) {
        int value = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : c - 'a' + 10;
        c = kHex[(value + 1) % 16];
    }
    return wrong;
}

// A short text answer. A request with a Range header gets no text: the HTTP
// layer would cut the text to that range and turn the answer into a 416.
void SetText(const httplib::Request& request, httplib::Response& response, int status,
             const std::string& text) {
    response.status = status;
    if (request.ranges.empty()) {
        response.set_content(text + "\n", "text/plain");
    }
}

}  // namespace

PackageServer::PackageServer(std::filesystem::path folder, std::optional<TlsFiles> tls)
    : folder_(std::move(folder)) {
    if (tls) {
        server_ =
            std::make_unique<httplib::SSLServer>(tls->certificate.c_str(), tls->privateKey.c_str());
        scheme_ = "https";
    } else {
        server_ = std::make_unique<httplib::Server>();
        scheme_ = "http";
    }
    // Short, so that stop() does not wait long for idle kept-alive connections.
    server_->set_keep_alive_timeout(1);
    // Every GET path ends up here, including /_requests, which handle() passes on to handleAdmin.
    server_->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        handle(request, response);
    });
    auto admin = [this](const httplib::Request& request, httplib::Response& response) {
        handleAdmin(request, response);
    };
    server_->Post("/_faults", admin);
    server_->Delete("/_faults", admin);
    server_->Delete("/_requests", admin);
}

PackageServer::~PackageServer() {
    stop();
}

void PackageServer::addProduct(const std::string& id, const std::string& fileName) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A later call for the same id replaces the earlier file name.
    products_[id] = fileName;
}

int PackageServer::start(const std::string& host, int port) {
    if (!server_->is_valid()) {
        throw std::runtime_error("the server cannot be set up (TLS files unreadable?)");
    }
    host_ = host;
    // Port 0 lets the system choose a free port, and the chosen one is returned.
    if (port == 0) {
        port_ = server_->bind_to_any_port(host);
    } else {
        port_ = server_->bind_to_port(host, port) ? port : -1;
    }
    if (port_ <= 0) {
        throw std::runtime_error("cannot bind " + host + ":" + std::to_string(port));
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Reset so that pause() waits again after an earlier stop().
        stopped_ = false;
    }
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // Waits until the thread is listening, so a caller can connect as soon as start() returns.
    while (!server_->is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return port_;
}

void PackageServer::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the lock before notify_all, so a pause() that has not yet begun waiting still
        // sees it and returns at once.
        stopped_ = true;
    }
    stopping_.notify_all();
    if (thread_.joinable()) {
        // Paused streams have already been woken and return false, so their connections end and
        // the server thread can finish.
        server_->stop();
        thread_.join();
    }
}

bool PackageServer::pause(std::chrono::milliseconds duration) {
    std::unique_lock<std::mutex> lock(mutex_);
    // True after the full duration; false as soon as stop() has been called, including when it was
    // called before this wait began.
    return !stopping_.wait_for(lock, duration, [this] { return stopped_; });
}

std::string PackageServer::url(std::string_view path) const {
    return scheme_ + "://" + host_ + ":" + std::to_string(port_) + std::string(path);
}

std::string PackageServer::productUrl(std::string_view id) const {
    return url(std::string(kProductPrefix) + std::string(id));
}

std::string PackageServer::fileUrl(const std::string& fileName) {
    // Gives "/<md5>/<name>"; when the file cannot be found, the digest segment is empty.
    return url("/" + digestOf(fileName) + "/" + fileName);
}

std::string PackageServer::digestOf(const std::string& fileName) {
    std::optional<std::filesystem::path> file = fileNamed(fileName);
    if (!file) {
        return "";
    }
    std::error_code error;
    uintmax_t size = std::filesystem::file_size(*file, error);
    auto modified = std::filesystem::last_write_time(*file, error);
    if (error) {
        return "";
    }
    std::lock_guard<std::mutex> lock(digestMutex_);
    CachedDigest& cached = digests_[fileName];
    // The cached MD5 is reused until the file's size or modification time changes. Hashing happens
    // under the lock, so a second request for the same file waits instead of hashing again.
    if (cached.md5.empty() || cached.size != size || cached.modified != modified) {
        cached = CachedDigest{size, modified, Md5OfFile(*file)};
    }
    return cached.md5;
}

void PackageServer::addFault(FaultRule rule) {
    std::lock_guard<std::mutex> lock(mutex_);
    rules_.push_back(std::move(rule));
}

void PackageServer::clearFaults() {
    std::lock_guard<std::mutex> lock(mutex_);
    rules_.clear();
}

std::vector<RequestRecord> PackageServer::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return log_;
}

void PackageServer::clearRequests() {
    std::lock_guard<std::mutex> lock(mutex_);
    log_.clear();
}

std::optional<std::filesystem::path> PackageServer::fileNamed(std::string_view name) const {
    // Only plain entries directly inside folder_ are accepted: names containing a slash or
    // backslash, and "." or "..", are refused before the file system is touched.
    if (name.empty() || name == "." || name == ".." ||
        name.find_first_of("/\\") != std::string_view::npos) {
        return std::nullopt;
    }
    std::filesystem::path file = folder_ / std::string(name);
    std::error_code error;
    // Directories and missing entries both give nullopt.
    if (!std::filesystem::is_regular_file(file, error)) {
        return std::nullopt;
    }
    return file;
}

Fault PackageServer::takeFault(const httplib::Request& request) {
    Fault fault;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Rules are tried in the order they were added, and the first match wins. A positive count
        // is reduced and stops matching at zero; a negative count is never reduced, so that rule
        // keeps matching.
        for (FaultRule& rule : rules_) {
            if (rule.matches(request.method, request.path, request.get_header_value("Range"))) {
                if (rule.times > 0) {
                    --rule.times;
                }
                fault = rule.fault;
                break;
            }
        }
    }
    // Query parameters add faults to this one request; other parameters are
    // the package's business and stay unread.
    for (const auto& [key, value] : request.params) {
        std::string ignored;
        // Unknown keys and bad values are skipped without a message; a valid pair such as
        // rate=1000 overrides or adds to the rule's fault.
        ApplyFaultKey(fault, key, value, &ignored);
    }
    return fault;
}

void PackageServer::record(const httplib::Request& request, int status) {
    std::lock_guard<std::mutex> lock(mutex_);
    log_.push_back(RequestRecord{request.method, request.path, request.target,
                                 request.get_header_value("Range"), status});
}

void PackageServer::handle(const httplib::Request& request, httplib::Response& response) {
    // Request listings are handled before any fault is taken, so they are neither faulted nor
    // recorded.
    if (request.path == "/_requests") {
        handleAdmin(request, response);
        return;
    }
    Fault fault = takeFault(request);
    int status = 0;
    // Precedence is: injected status, then redirect, then product, then file. A fault status
    // therefore hides the file even for a HEAD request.
    if (fault.status != 0) {
        status = fault.status;
        SetText(request, response, status, "injected status " + std::to_string(status));
    } else if (!fault.redirect.empty()) {
        status = kRedirect;
        response.set_redirect(fault.redirect, kRedirect);
    } else if (request.path.rfind(kProductPrefix, 0) == 0) {
        status = serveProduct(request, response, fault, request.path.substr(kProductPrefix.size()));
    } else if (std::optional<std::filesystem::path> file = fileNamed(LastSegment(request.path))) {
        status = serveFile(request, response, fault, *file);
    } else {
        status = kNotFound;
        SetText(request, response, status, "no such package");
    }
    record(request, status);
}

int PackageServer::serveProduct(const httplib::Request& request, httplib::Response& response,
                                const Fault& fault, std::string_view id) {
    std::string fileName;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto product = products_.find(std::string(id));
        // An unknown id is taken as a file name itself.
        fileName = product != products_.end() ? product->second : std::string(id);
    }
    std::string md5 = digestOf(fileName);
    if (md5.empty()) {
        SetText(request, response, kNotFound, "no such product");
        return kNotFound;
    }
    std::string segment;
    // Wrong, upper-case or missing digests turn the Location into "/<wrong>/file", "/<UPPER>/file"
    // or "/file" respectively.
    switch (fault.digest) {
        case DigestFault::None:
            segment = "/" + md5;
            break;
        case DigestFault::Wrong:
            segment = "/" + WrongDigest(md5);
            break;
        case DigestFault::Upper:
            std::transform(md5.begin(), md5.end(), md5.begin(),
                           [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
            segment = "/" + md5;
            break;
        case DigestFault::Missing:
            break;
    }
    std::string host = request.get_header_value("Host");
    // The client's Host header is preferred, so the redirect keeps the name the client used;
    // without one, the bound host and port are used.
    if (host.empty()) {
        host = host_ + ":" + std::to_string(port_);
    }
    std::string location = scheme_ + "://" + host + segment + "/" + fileName;
    std::string query = QueryOf(request.target);
    // The query is carried over so that per-request fault parameters also reach the file request.
    if (!query.empty()) {
        location += "?" + query;
    }
    response.set_redirect(location, kRedirect);
    return kRedirect;
}

int PackageServer::serveFile(const httplib::Request& request, httplib::Response& response,
                             const Fault& fault, const std::filesystem::path& file) {
    std::error_code error;
    auto size = static_cast<int64_t>(std::filesystem::file_size(file, error));
    if (error) {
        SetText(request, response, kNotFound, "no such package");
        return kNotFound;
    }
    response.set_header("Accept-Ranges", "bytes");
    // Any Range header makes the answer 206; the HTTP layer cuts the body to the ranges.
    const int partial = request.ranges.empty() ? 200 : 206;
    if (request.method == "HEAD") {
        // head_length lets a HEAD answer announce a size that differs from the file's.
        int64_t announced = fault.headLength >= 0 ? fault.headLength : size;
        // The HTTP layer announces the provider's length and never reads a HEAD body.
        response.set_content_provider(static_cast<size_t>(announced), "application/octet-stream",
                                      [](size_t, size_t, httplib::DataSink&) { return false; });
        return partial;
    }
    // Only a single range is checked here. The HTTP layer gives a suffix range as first = -1, so
    // (-1, 0) from "bytes=-0" is refused. With a 100-byte file, "bytes=100-" has first 100 >= 100
    // and gets a 416.
    if (request.ranges.size() == 1) {
        auto [first, last] = request.ranges.front();
        bool unsatisfiable =
            first >= size || (first < 0 && last <= 0) || (first >= 0 && last >= 0 && last < first);
        if (unsatisfiable) {
            response.status = kRangeNotSatisfiable;
            response.set_header("Content-Range", "bytes */" + std::to_string(size));
            return kRangeNotSatisfiable;
        }
    }
    // The descriptor passes to BodyStream, which closes it in its destructor. Every provider
    // lambda holds the shared_ptr, so the stream lives as long as the HTTP layer keeps the
    // provider.
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        SetText(request, response, kNotFound, "package unreadable");
        return kNotFound;
    }
    auto body = std::make_shared<BodyStream>(fd, fault, *this);
    // Range faults apply only to a single range.
    if (request.ranges.size() == 1 && fault.rangeReply != RangeFault::None) {
        return serveOtherRange(request, response, fault, body, size);
    }
    response.set_content_provider(static_cast<size_t>(size), "application/octet-stream",
                                  [body](size_t offset, size_t length, httplib::DataSink& sink) {
                                      return body->provide(offset, length, sink);
                                  });
    return partial;
}

int PackageServer::serveOtherRange(const httplib::Request& request, httplib::Response& response,
                                   const Fault& fault, std::shared_ptr<BodyStream> body,
                                   int64_t size) {
    auto [first, last] = request.ranges.front();
    // The range is made concrete. With size 100, "bytes=-10" becomes 90-99, and "bytes=50-" or an
    // end past the file becomes 50-99.
    if (first < 0) {
        first = size - last;
        last = size - 1;
    } else if (last < 0 || last >= size) {
        last = size - 1;
    }
    int status = 200;
    int64_t count = size;
    int64_t from = 0;
    if (fault.rangeReply == RangeFault::Shifted && size > 1) {
        // The bytes one further on; at the file's end one back; for the
        // whole file, all but its first byte.
        from = last + 1 < size ? first + 1 : (first > 0 ? first - 1 : 1);
        const int64_t to = last + 1 < size ? last + 1 : (first > 0 ? last - 1 : last);
        count = to - from + 1;
        status = 206;
        response.set_header("Content-Range", "bytes " + std::to_string(from) + "-" +
                                                 std::to_string(from + count - 1) + "/" +
                                                 std::to_string(size));
    }
    // The HTTP layer would cut a sized answer to the asked range itself, so
    // this one announces its length by hand and streams without one.
    response.status = status;
    response.set_header("Content-Length", std::to_string(count));
    response.set_content_provider("application/octet-stream",
                                  [body, from, count](size_t offset, httplib::DataSink& sink) {
                                      const auto sent = static_cast<int64_t>(offset);
                                      // offset is the number of bytes already written; once count
                                      // has been reached, the stream is closed.
                                      if (sent >= count) {
                                          sink.done();
                                          return true;
                                      }
                                      return body->provide(static_cast<size_t>(from + sent),
                                                           static_cast<size_t>(count - sent), sink);
                                  });
    return status;
}

void PackageServer::handleAdmin(const httplib::Request& request, httplib::Response& response) {
    if (request.path == "/_requests") {
        // DELETE clears the log. Any other method lists one "METHOD target range status" line per
        // request, with "-" when there was no Range header.
        if (request.method == "DELETE") {
            clearRequests();
            SetText(request, response, 200, "cleared");
            return;
        }
        std::ostringstream lines;
        for (const RequestRecord& entry : requests()) {
            lines << entry.method << ' ' << entry.target << ' '
                  << (entry.range.empty() ? "-" : entry.range) << ' ' << entry.status << '\n';
        }
        response.set_content(lines.str(), "text/plain");
        return;
    }
    if (request.method == "DELETE") {
        clearFaults();
        SetText(request, response, 200, "cleared");
        return;
    }
    std::istringstream lines(request.body);
    std::string line;
    std::vector<FaultRule> parsed;
    // One rule per line, and blank lines are skipped. Every line is parsed before any rule is
    // added, so one bad line gives a 400 with its reason and adds none of the rules.
    while (std::getline(lines, line)) {
        if (line.empty()) {
            continue;
        }
        std::string reason;
        std::optional<FaultRule> rule = ParseFaultRule(line, &reason);
        if (!rule) {
            SetText(request, response, 400, reason);
            return;
        }
        parsed.push_back(std::move(*rule));
    }
    for (FaultRule& rule : parsed) {
        addFault(std::move(rule));
    }
    SetText(request, response, 200, "added " + std::to_string(parsed.size()));
}

}  // namespace quibex::tools
