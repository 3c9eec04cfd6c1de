/*
 * Asks a configured server for the current version and words the comparison with the running one.
 * run reads the server setting and shows what feedbackFor returns; feedbackFor builds the address,
 * fetches the reply and lets messageFor judge it. check takes the same path but answers every
 * failure with an empty string, where feedbackFor explains it. The calling thread waits for the
 * transfer.
 */
#include "app/about/VersionCheck.h"

#include "model/context/UserMessenger.h"
#include "platform/preferences/Settings.h"

#include <wx/intl.h>

#include <cctype>
#include <limits>

namespace tarvik {

namespace {

std::string translated(const char* text)
{
    return std::string(wxGetTranslation(wxString::FromUTF8(text)).utf8_str());
}

} // namespace

std::string VersionCheck::addressFor(const std::string& server)
{
    // All trailing slashes go, so "host//" gives "host/versions/nodletosx"; a server made only of
    // slashes counts as empty.
    std::string base = server;
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    if (base.empty())
        return {};
    return base + "/versions/nodlet" + "osx";
}

uint64_t VersionCheck::leadingNumber(const char* text)
{
    // The casts matter: isspace and isdigit are undefined for negative char values, which bytes
    // above 127 can be.
    while (std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    // The sign is skipped, not applied: "-5" reads as 5.
    if (*text == '+' || *text == '-')
        ++text;
    uint64_t value = 0;
    constexpr uint64_t max = std::numeric_limits<uint64_t>::max();
    for (; std::isdigit(static_cast<unsigned char>(*text)); ++text) {
        const uint64_t digit = uint64_t(*text - '0');
        // Tests before multiplying, so the value never wraps; once at the maximum it stays there
        // for all further digits.
        value = value > (max - digit) / 10 ? max : value * 10 + digit;
    }
    return value;
}

std::string VersionCheck::messageFor(const std::string& reply)
{
    const size_t dot = reply.find('.');
    if (dot == std::string::npos)
        return {};
    // Reading stops at the dot, so "0.9766" gives major 0 and minor 9766. The minor is a whole
    // number, not a fraction: "0.9800" gives 9800, which is newer than 9766.
    const uint64_t major = leadingNumber(reply.c_str());
    const uint64_t minor = leadingNumber(reply.c_str() + dot + 1);
    std::string message = translated("Version Check") + "\n";
    // The running major is fixed here as 0: any other major counts as new, whatever its minor. A
    // change of the major version must change this test along with kVersion and kMinor.
    if (minor > kMinor || major != 0)
        message += translated("New version available") + " : " + reply;
    else if (minor != kMinor)
        message += translated("This is an unreleased version!");
    else
        message += translated("This is the latest version");
    return message;
}

HttpTransfer::Options VersionCheck::defaultOptions()
{
    HttpTransfer::Options options;
    options.userAgent = std::string("macOS ") + kVersion;
    // These limits bound how long the window stands still, 20 seconds in all, and how much of a
    // reply is accepted, 65536 bytes.
    options.connectTimeoutSeconds = 10;
    options.totalTimeoutSeconds = 20;
    options.maxBytes = 64 * 1024;
    options.logPrefix = "VersionCheck - ";
    return options;
}

std::string VersionCheck::check(const std::string& server, HttpTransfer::Options options)
{
    const std::string address = addressFor(server);
    if (address.empty())
        return {};
    if (options.logPrefix.empty())
        options.logPrefix = "VersionCheck - ";
    std::string reply;
    if (!HttpTransfer::fetch(address, reply, options).ok)
        return {};
    return messageFor(reply);
}

std::string VersionCheck::feedbackFor(const std::string& server, HttpTransfer::Options options)
{
    const std::string head = translated("Version Check") + "\n";
    const std::string address = addressFor(server);
    if (address.empty())
        return head + translated("No address for the version check is set in the preferences");
    if (options.logPrefix.empty())
        options.logPrefix = "VersionCheck - ";
    std::string reply;
    if (!HttpTransfer::fetch(address, reply, options).ok)
        return head + translated("Could not reach") + " " + address;
    const std::string message = messageFor(reply);
    // messageFor returns an empty string only for a reply without a dot, so emptiness is the sign
    // that no version was named.
    return message.empty() ? head + translated("The answer names no version") + " : " + address : message;
}

void VersionCheck::run()
{
    std::string server;
    readConfigStringValue(kServerKey, server);
    UserMessenger::message(feedbackFor(server, defaultOptions()), UserMessenger::Information,
                           UserMessenger::ButtonOK, true);
}

} // namespace tarvik
