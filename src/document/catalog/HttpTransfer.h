#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace tarvik {

// One download over HTTP, HTTPS or from a "file://" address with libcurl:
// a success needs HTTP status 200 (any status for a local file), redirects
// are followed only within the address's own scheme (at most 5), the
// connection and the whole transfer have time-outs, and the body is bounded.
// A file download writes a temporary file beside the target and renames it
// over the target only when the whole body arrived, so a failed download
// never touches the file that was there.
//
// Threads: any thread except a real-time one; each call has its own handle.
// Downloads run off the GUI thread (DownloadJob).
class HttpTransfer {
public:
    struct Options {
        // The program's user agent: "macOS " and the program version.
        std::string userAgent = "macOS 0.9766";
        long connectTimeoutSeconds = 20;
        long totalTimeoutSeconds = 300;
        uint64_t maxBytes = uint64_t(64) << 20;
        // The proxy: the system's for the address (PgetSystemProxyFor) when
        // not given; "none" for no proxy.
        std::string proxy;
        // Put before the error log lines of a failed transfer ("CURLCode:
        // %d", the HTTP status), to name who asked.
        std::string logPrefix;
    };

    struct Result {
        bool ok = false;
        // libcurl's code (0 when the transfer ran) and the HTTP status.
        int curlCode = 0;
        long status = 0;
        // Why it failed, for the user.
        std::string error;
    };

    // Told on the transfer's thread with bytes received and expected (0
    // while unknown); answering false stops the transfer.
    using Progress = std::function<bool(int64_t received, int64_t total)>;

    // Fetches url into body (emptied first).
    static Result fetch(const std::string& url, std::string& body, const Options& options,
                        const Progress& progress = {});
    // Fetches url into the file at target (see above).
    static Result fetchToFile(const std::string& url, const std::string& target, const Options& options,
                              const Progress& progress = {});
};

// libcurl write callbacks. The buffer record grows as bytes arrive and keeps
// a NUL after them; past its limit (or without memory) it takes nothing,
// which ends the transfer.
struct CurlBuffer {
    char* data = nullptr;
    size_t size = 0;
    size_t limit = SIZE_MAX;
    ~CurlBuffer();
};
size_t curlWriteToString(char* data, size_t size, size_t count, void* buffer);
// Writes into an open C stream; answers the bytes written.
size_t curlWriteToFile(char* data, size_t size, size_t count, void* file);

} // namespace tarvik
