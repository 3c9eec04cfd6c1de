#pragma once
#include "document/catalog/HttpTransfer.h"

#include <cstdint>
#include <string>

namespace tarvik {

// Help > Latest version check: asks the maker's server which version is
// current and tells the user how the running one compares. The server's
// address is a setting; while it is empty no request is made.
//
// GUI thread: the check is synchronous (bounded by its time-outs).
class VersionCheck {
public:
    static constexpr const char* kServerKey = "Application.versionCheckServer";
    static constexpr const char* kVersion = "0.9766";
    static constexpr uint64_t kMinor = 9766;

    // The address asked: the server without a trailing "/", then
    // "/versions/nodlet" and the platform word; "" for an empty server.
    static std::string addressFor(const std::string& server);

    // What the user is told for a reply body: "Version Check", a line break
    // and the comparison; "" when the reply holds no ".".
    static std::string messageFor(const std::string& reply);

    // Fetches the reply from server and answers the message for it; "" when
    // the server is empty, the transfer failed (logged with libcurl's code or
    // the HTTP status) or the reply gives no version.
    static std::string check(const std::string& server, HttpTransfer::Options options);
    // What the menu command tells the user, whatever happened: the
    // comparison, that no address is set, that the address could not be
    // reached, or that its answer names no version.
    static std::string feedbackFor(const std::string& server, HttpTransfer::Options options);
    static HttpTransfer::Options defaultOptions();

    // The menu command: the server from the settings, feedbackFor shown as
    // an information message.
    static void run();

private:
    // The unsigned number at text: white space and one sign skipped, digits
    // up to the first other character; 0 without digits, saturating.
    static uint64_t leadingNumber(const char* text);
};

} // namespace tarvik
