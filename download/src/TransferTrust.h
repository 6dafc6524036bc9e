#pragma once
// Package transfers verify the server's certificate. The machine's trusted
// certificates are those its TLS library reads: a store named by
// SSL_CERT_FILE when the environment sets one (as the system fallback
// downloader reads it), libcurl's own bundle otherwise.

#include <curl/curl.h>

// Points `handle` at the machine's store; non-zero when libcurl refused.
int TrustMachineCertificates(CURL* handle);
