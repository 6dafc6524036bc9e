// HTTP and HTTPS addresses on cpp-httplib: redirects followed here (so each
// is announced to the callback), to http and https only and never from https
// back to http; TLS peers verified against the system's certificate store;
// the body streamed into the target, never past its announced length.

#include <httplib.h>

#include <cctype>
#include <cstdlib>
#include <optional>
#include <string>

#include "UrlDownloadParts.h"
#include "platform/Text.h"

namespace platform::url_download {

namespace {

constexpr int kMaxRedirects = 10;
constexpr time_t kConnectTimeoutSeconds = 60;
// A server that sends nothing for this long has dropped the download.
constexpr time_t kReadTimeoutSeconds = 60;

struct Address {
    std::string origin;  // "http://host:port"
    std::string target;  // path and query, at least "/"
};

std::optional<Address> SplitAddress(const std::string& url) {
    size_t scheme = url.find("://");
    if (scheme == std::string::npos) {
        return std::nullopt;
    }
    size_t pathStart = url.find_first_of("/?#", scheme + 3);
    Address address;
    address.origin = url.substr(0, pathStart);
    if (address.origin.size() == scheme + 3) {
        return std::nullopt;  // no host
    }
    std::string rest = pathStart == std::string::npos ? "" : url.substr(pathStart);
    rest = rest.substr(0, rest.find('#'));
    if (rest.empty() || rest[0] != '/') {
        rest = "/" + rest;
    }
    address.target = rest;
    for (size_t i = 0; i < scheme; ++i) {
        address.origin[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(url[i])));
    }
    return address;
}

// The next address of a redirect: absolute, origin-relative or relative to
// the current folder.
std::string ResolveLocation(const Address& current, const std::string& location) {
    if (location.find("://") != std::string::npos) {
        return location;
    }
    if (location.rfind("//", 0) == 0) {
        return current.origin.substr(0, current.origin.find("://") + 1) + location;
    }
    if (!location.empty() && location[0] == '/') {
        return current.origin + location;
    }
    std::string folder = current.target.substr(0, current.target.find('?'));
    folder = folder.substr(0, folder.rfind('/') + 1);
    return current.origin + folder + location;
}

HResult ForTransportError(httplib::Error error) {
    switch (error) {
        case httplib::Error::Connection:
        case httplib::Error::ConnectionTimeout:
        case httplib::Error::BindIPAddress:
            return kInetECannotConnect;
        case httplib::Error::SSLConnection:
        case httplib::Error::SSLLoadingCerts:
        case httplib::Error::SSLServerVerification:
            return kInetESecurityProblem;
        default:
            return kInetEDownloadFailure;
    }
}

bool IsHttps(const std::string& url) {
    return url.rfind("https://", 0) == 0;
}

// Where a redirect may lead: http or https, and not from https back to http.
bool MayFollow(const std::string& url, bool secureHopSeen) {
    std::string scheme = url.substr(0, url.find("://"));
    for (char& c : scheme) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return scheme == "https" || (scheme == "http" && !secureHopSeen);
}

HResult ForStatus(int status) {
    return status == 404 || status == 410 ? kInetEResourceNotFound : kInetEDownloadFailure;
}

}  // namespace

HResult DownloadHttpUrl(const std::string& url, TargetFile& target, Notifier& notifier) {
    std::string next = url;
    bool secureHopSeen = false;
    for (int redirects = 0; redirects <= kMaxRedirects; ++redirects) {
        std::optional<Address> address = SplitAddress(next);
        if (!address) {
            return kInetEResourceNotFound;
        }
        std::wstring wideUrl = MultiByteToWide(next, kCodePageUtf8);
        if (!notifier.notify(0, 0, kBindStatusFindingResource, wideUrl) ||
            !notifier.notify(0, 0, kBindStatusConnecting, wideUrl)) {
            return kEAbort;
        }
        secureHopSeen = secureHopSeen || IsHttps(address->origin);
        httplib::Client client(address->origin);
        if (!client.is_valid()) {
            return kInetEResourceNotFound;
        }
        client.set_url_encode(false);
        client.set_follow_location(false);
        client.set_keep_alive(false);
        // The file gets the bytes as sent, and the announced length counts them.
        client.set_decompress(false);
        client.set_connection_timeout(kConnectTimeoutSeconds, 0);
        client.set_read_timeout(kReadTimeoutSeconds, 0);
        client.enable_server_certificate_verification(true);

        int status = 0;
        std::string location;
        uint64_t length = 0;
        uint64_t received = 0;
        bool opened = false;
        bool writeFailed = false;
        bool noRoom = false;
        bool tooLong = false;
        httplib::Result result = client.Get(
            address->target,
            [&](const httplib::Response& response) {
                status = response.status;
                if (status >= 300 && status < 400 && response.has_header("Location")) {
                    location = response.get_header_value("Location");
                    return false;
                }
                if (status >= 400) {
                    return false;
                }
                if (response.has_header("Content-Length")) {
                    length = std::strtoull(response.get_header_value("Content-Length").c_str(),
                                           nullptr, 10);
                }
                if (!target.hasRoomFor(length)) {
                    noRoom = true;
                    return false;
                }
                opened = target.open();
                if (!opened) {
                    writeFailed = true;
                    return false;
                }
                return notifier.notify(0, length, kBindStatusBeginDownloadData, wideUrl);
            },
            [&](const char* data, size_t size) {
                if (length != 0 && size > length - received) {
                    tooLong = true;  // the file never grows past its announced length
                    return false;
                }
                if (!target.write(data, size)) {
                    writeFailed = true;
                    return false;
                }
                received += size;
                return notifier.received(received, length);
            });
        if (notifier.aborted()) {
            return kEAbort;
        }
        if (writeFailed) {
            return kEFail;
        }
        if (noRoom) {
            return kEDiskFull;
        }
        if (tooLong) {
            return kInetEDownloadFailure;
        }
        if (!location.empty()) {
            next = ResolveLocation(*address, location);
            // The callback hears where the server pointed, followed or not.
            if (!notifier.notify(0, 0, kBindStatusRedirecting,
                                 MultiByteToWide(next, kCodePageUtf8))) {
                return kEAbort;
            }
            if (!MayFollow(next, secureHopSeen)) {
                return kInetERedirectFailed;
            }
            continue;
        }
        if (status >= 400) {
            return ForStatus(status);
        }
        if (!result) {
            return ForTransportError(result.error());
        }
        if (!opened && !target.open()) {
            return kEFail;  // an empty body: the file is still made
        }
        if (length != 0 && received != length) {
            return kInetEDownloadFailure;
        }
        if (!notifier.notify(received, received, kBindStatusEndDownloadData, wideUrl)) {
            return kEAbort;
        }
        return target.commit() ? kSOk : kEFail;
    }
    return kInetEDownloadFailure;  // too many redirects
}

}  // namespace platform::url_download
