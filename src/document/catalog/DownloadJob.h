#pragma once
#include "document/catalog/HttpTransfer.h"

#include <atomic>
#include <string>
#include <thread>

namespace tarvik {

class DownloadListener;

// One HttpTransfer on a thread of its own, so that the GUI thread stays
// responsive: into memory (an empty target) or into the file at target.
//
// Threads: made, polled, waited for and destroyed on the GUI thread; the
// listener (optional, not owned, must outlive the job) is told on the job's
// thread. cancel may be called from any thread. result and body are read
// once finished() answered true.
class DownloadJob {
public:
    DownloadJob(std::string url, std::string target, HttpTransfer::Options options,
                DownloadListener* listener = nullptr);
    // Cancels a running transfer and waits for its thread.
    ~DownloadJob();
    DownloadJob(const DownloadJob&) = delete;
    DownloadJob& operator=(const DownloadJob&) = delete;

    void start();
    void cancel() { cancelled_.store(true, std::memory_order_relaxed); }
    bool finished() const { return finished_.load(std::memory_order_acquire); }
    void wait();

    const HttpTransfer::Result& result() const { return result_; }
    const std::string& body() const { return body_; }
    const std::string& url() const { return url_; }
    const std::string& target() const { return target_; }

private:
    void run();

    const std::string url_;
    const std::string target_;
    const HttpTransfer::Options options_;
    DownloadListener* listener_;
    std::thread thread_;
    std::atomic<bool> cancelled_{false};
    // Released by the job's thread after result_ and body_ are written.
    std::atomic<bool> finished_{false};
    HttpTransfer::Result result_;
    std::string body_;
};

} // namespace tarvik
