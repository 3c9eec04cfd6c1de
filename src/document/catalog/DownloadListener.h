#pragma once
#include <cstdint>
#include <string>

namespace tarvik {

// What the GUI implements to follow a download running off the GUI thread
// (DownloadJob): its progress dialog. Both calls arrive on the download's
// thread; the GUI hands them on to its own thread.
class DownloadListener {
public:
    virtual ~DownloadListener() = default;
    // Bytes received and expected (0 while unknown); false cancels.
    virtual bool downloadProgress(int64_t received, int64_t total) = 0;
    // The download ended; error is "" on success.
    virtual void downloadFinished(bool ok, const std::string& error) = 0;
};

} // namespace tarvik
