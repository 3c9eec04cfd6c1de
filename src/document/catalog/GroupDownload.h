#pragma once
#include "document/catalog/CatalogEntry.h"
#include "document/catalog/DownloadJob.h"

#include <memory>
#include <string>

namespace tarvik {

class DownloadListener;
class GroupFactory;

// One remote group fetched into the groups folder: its address (an
// "http://" or "https://" address as given, anything else relative to the
// catalogue's folder, without ".." steps), its target (the address's last
// component in the groups folder), the transfer off the GUI thread, and the
// hand-over to the group library. A failed or cancelled transfer leaves the
// installed file as it was.
//
// Threads: GUI thread; the listener is told on the transfer's thread.
class GroupDownload {
public:
    GroupDownload(const CatalogEntry& entry, const std::string& catalogBaseURL, const std::string& groupsFolder);

    // False, with error() saying why, when the entry cannot be fetched.
    bool valid() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    const std::string& address() const { return address_; }
    const std::string& target() const { return target_; }
    // The window asks "<target> exists, Overwrite?" first.
    bool targetExists() const;

    // Starts the transfer (the groups folder is made when missing).
    bool start(DownloadListener* listener = nullptr, HttpTransfer::Options options = {});
    bool finished() const { return job_ && job_->finished(); }
    void wait();
    void cancel();

    // Once finished: on success hands the file to the library and returns
    // the entry it read into installed; false with error() set to "Unable to
    // download group", a line feed and the reason.
    bool install(GroupFactory& library, CatalogEntry& installed);

private:
    CatalogEntry entry_;
    std::string address_;
    std::string target_;
    std::string error_;
    std::unique_ptr<DownloadJob> job_;
};

} // namespace tarvik
