#pragma once
// The limits every package request shares, so that no server can hold a run
// for ever: a connection not made within 60 s, a transfer or an answer slower
// than 1 byte per second for 5 s, and a redirect loop (more than 30) fail the
// request instead. Time-outs run without signals: requests run on workers.
// Every request also trusts the machine's certificates (TransferTrust.h).

#include <curl/curl.h>

// Sets the limits on `handle`; non-zero when libcurl refused one of them.
int LimitTransfer(CURL* handle);
