/*
 * Points libcurl at the certificate file named by SSL_CERT_FILE, converted to UTF-8. When the
 * variable is unset or empty, the handle is left as it was and success is returned.
 */
#include "TransferTrust.h"

#include <optional>
#include <string>

#include "platform/Environment.h"
#include "platform/Text.h"
#include "utils/Text.h"

int TrustMachineCertificates(CURL* handle) {
    std::optional<std::wstring> store = platform::GetEnvironmentVariable(L"SSL_CERT_FILE");
    if (!store || store->empty()) {
        return CURLE_OK;
    }
    return curl_easy_setopt(handle, CURLOPT_CAINFO,
                            Utils::WideToMultiByte(*store, platform::kCodePageUtf8).c_str());
}
