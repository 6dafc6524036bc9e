// The libcurl entry points the installer calls, forwarded to the library
// loaded at run time. Without it, each fails the way libcurl fails when it
// cannot start: no handle, CURLE_FAILED_INIT.

// libcurl's type-checking macros would rename these definitions.
#define CURL_DISABLE_TYPECHECK

#include <cstdarg>

#include "CurlLibrary.h"

using platform::detail::Curl;

namespace {

constexpr char kNotLoaded[] = "The transfer library (libcurl) could not be loaded";

}  // namespace

extern "C" {

CURLcode curl_global_init(long flags) {
    return Curl().loaded ? Curl().globalInit(flags) : CURLE_FAILED_INIT;
}

void curl_global_cleanup() {
    if (Curl().loaded) {
        Curl().globalCleanup();
    }
}

CURL* curl_easy_init() {
    return Curl().loaded ? Curl().easyInit() : nullptr;
}

void curl_easy_cleanup(CURL* handle) {
    if (Curl().loaded) {
        Curl().easyCleanup(handle);
    }
}

void curl_easy_reset(CURL* handle) {
    if (Curl().loaded) {
        Curl().easyReset(handle);
    }
}

CURLcode curl_easy_perform(CURL* handle) {
    return Curl().loaded ? Curl().easyPerform(handle) : CURLE_FAILED_INIT;
}

// libcurl declares these two with an enum before the "...": the enum is
// int-sized, so the arguments are where libcurl's own callers put them.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wvarargs"
#endif

// The option's number says the type of its one argument, as libcurl reads it.
CURLcode(curl_easy_setopt)(CURL* handle, CURLoption option, ...) {
    if (!Curl().loaded) {
        return CURLE_FAILED_INIT;
    }
    va_list arguments;
    va_start(arguments, option);
    CURLcode result = CURLE_OK;
    if (option < CURLOPTTYPE_OBJECTPOINT) {
        result = Curl().easySetopt(handle, option, va_arg(arguments, long));
    } else if (option < CURLOPTTYPE_FUNCTIONPOINT) {
        result = Curl().easySetopt(handle, option, va_arg(arguments, void*));
    } else if (option < CURLOPTTYPE_OFF_T) {
        using AnyFunction = void (*)();
        result = Curl().easySetopt(handle, option, va_arg(arguments, AnyFunction));
    } else if (option < CURLOPTTYPE_BLOB) {
        result = Curl().easySetopt(handle, option, va_arg(arguments, curl_off_t));
    } else {
        result = Curl().easySetopt(handle, option, va_arg(arguments, void*));
    }
    va_end(arguments);
    return result;
}

// Every kind of information is read through a pointer.
CURLcode(curl_easy_getinfo)(CURL* handle, CURLINFO info, ...) {
    if (!Curl().loaded) {
        return CURLE_FAILED_INIT;
    }
    va_list arguments;
    va_start(arguments, info);
    void* target = va_arg(arguments, void*);
    va_end(arguments);
    return Curl().easyGetinfo(handle, info, target);
}

#if defined(__clang__)
#pragma clang diagnostic pop
#endif

const char* curl_easy_strerror(CURLcode code) {
    return Curl().loaded ? Curl().easyStrerror(code) : kNotLoaded;
}

curl_slist* curl_slist_append(curl_slist* list, const char* line) {
    return Curl().loaded ? Curl().slistAppend(list, line) : nullptr;
}

void curl_slist_free_all(curl_slist* list) {
    if (Curl().loaded) {
        Curl().slistFreeAll(list);
    }
}

}  // extern "C"
