// The location service's reply: any body is taken or refused without harm,
// a reply taken holds a country, and the five texts of a reply built from
// arbitrary strings are the strings it was built from.

#include <json/json.h>

#include <cstdint>
#include <string>

#include "FuzzInput.h"
#include "analytics/tracker/KtLocationTime.h"

using namespace quibex::fuzz;
using kelto::usage::KtLocationTime;
using kelto::usage::LocationInfo;

namespace {

constexpr const char* kTarget = "location_reply";

// Feeds the whole fuzz input in as a reply body. A reply that is taken must at least contain the
// text "country" somewhere. A refused reply must leave the output as it was default-constructed:
// unknown, with an empty country.
void CheckAnyBody(const std::string& body) {
    LocationInfo location;
    if (KtLocationTime::ParseReply(body, &location)) {
        QUIBEX_FUZZ_CHECK(kTarget, body.find("country") != std::string::npos,
                          "a reply without a country was taken");
    } else {
        QUIBEX_FUZZ_CHECK(kTarget, !location.known() && location.country.empty(),
                          "a refused reply changed the location");
    }
}

// Builds a well-formed reply from five strings cut from the input at \x01 bytes. ParseReply must
// then take it and give back the same five strings.
void CheckBuiltReply(FuzzInput& input) {
    LocationInfo sent;
    sent.ip = std::string(input.Until('\x01'));
    sent.country = std::string(input.Until('\x01'));
    sent.countryCode = std::string(input.Until('\x01'));
    sent.province = std::string(input.Until('\x01'));
    sent.city = std::string(input.Until('\x01'));
    Json::Value root(Json::objectValue);
    root["ip"] = sent.ip;
    root["country"] = sent.country;
    root["country_code"] = sent.countryCode;
    root["province"] = sent.province;
    root["city"] = sent.city;
    // A fixed integer time; only the five strings are compared afterwards.
    root["time"] = Json::Int64(1700000000);
    Json::StreamWriterBuilder writer;
    writer["emitUTF8"] = true;
    const std::string body = Json::writeString(writer, root);

    LocationInfo received;
    QUIBEX_FUZZ_CHECK(kTarget, KtLocationTime::ParseReply(body, &received),
                      "a well-formed reply was refused");
    QUIBEX_FUZZ_CHECK(kTarget,
                      received.ip == sent.ip && received.country == sent.country &&
                          received.countryCode == sent.countryCode &&
                          received.province == sent.province && received.city == sent.city,
                      "the location differs from the reply");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The same bytes serve twice: first whole, as an arbitrary body, then cut into pieces for the
    // built reply.
    CheckAnyBody(std::string(reinterpret_cast<const char*>(data), size));
    FuzzInput input(data, size);
    CheckBuiltReply(input);
    return 0;
}
