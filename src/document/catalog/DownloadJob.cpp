#include "document/catalog/DownloadJob.h"

#include "document/catalog/DownloadListener.h"

namespace tarvik {

DownloadJob::DownloadJob(std::string url, std::string target, HttpTransfer::Options options,
                         DownloadListener* listener)
    : url_(std::move(url)), target_(std::move(target)), options_(std::move(options)), listener_(listener)
{
}

DownloadJob::~DownloadJob()
{
    cancel();
    wait();
}

void DownloadJob::start()
{
    if (!thread_.joinable() && !finished())
        thread_ = std::thread([this] { run(); });
}

void DownloadJob::wait()
{
    if (thread_.joinable())
        thread_.join();
}

void DownloadJob::run()
{
    const HttpTransfer::Progress progress = [this](int64_t received, int64_t total) {
        if (cancelled_.load(std::memory_order_relaxed))
            return false;
        return !listener_ || listener_->downloadProgress(received, total);
    };
    result_ = target_.empty() ? HttpTransfer::fetch(url_, body_, options_, progress)
                              : HttpTransfer::fetchToFile(url_, target_, options_, progress);
    if (!result_.ok && cancelled_.load(std::memory_order_relaxed))
        result_.error = "Cancelled";
    finished_.store(true, std::memory_order_release);
    if (listener_)
        listener_->downloadFinished(result_.ok, result_.error);
}

} // namespace tarvik
