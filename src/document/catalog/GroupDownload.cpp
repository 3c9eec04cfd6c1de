/*
 * Turns a catalogue entry into an address and a target path, runs one DownloadJob between them and
 * passes the finished file to the library. The constructor does the checking and records the first
 * problem in error_, which valid() and start go by. The calls then come in order: start, polling
 * finished() or wait, and install, which does nothing before the job has finished.
 */
#include "document/catalog/GroupDownload.h"

#include "document/catalog/GroupFactory.h"
#include "platform/folders/Folders.h"
#include "util/Log.h"

#include <cctype>

namespace tarvik {

namespace {

bool startsWithNoCase(const std::string& text, const char* prefix)
{
    for (size_t i = 0; prefix[i]; ++i)
        if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

// Compares whole components between slashes or backslashes, so "a/../b" is refused while "a..b/c"
// passes.
bool hasParentStep(const std::string& path)
{
    size_t from = 0;
    while (from <= path.size()) {
        size_t end = path.find_first_of("/\\", from);
        if (end == std::string::npos)
            end = path.size();
        if (path.compare(from, end - from, "..") == 0 && end - from == 2)
            return true;
        from = end + 1;
    }
    return false;
}

} // namespace

GroupDownload::GroupDownload(const CatalogEntry& entry, const std::string& catalogBaseURL,
                             const std::string& groupsFolder)
    : entry_(entry)
{
    if (startsWithNoCase(entry.url, "http://") || startsWithNoCase(entry.url, "https://")) {
        address_ = entry.url;
    } else if (hasParentStep(entry.url)) {
        error_ = "The group's address leaves the catalogue's folder: " + entry.url;
    } else {
        address_ = catalogBaseURL + entry.url;
    }
    const size_t slash = address_.rfind('/');
    const std::string name = slash == std::string::npos ? std::string() : address_.substr(slash + 1);
    if (error_.empty() && slash == std::string::npos) {
        Log::error("doDowload failed cannot find /");
        error_ = "The group's address has no file name: " + address_;
    } else if (error_.empty() && (name.empty() || name == "." || name == "..")) {
        error_ = "The group's address has no file name: " + address_;
    } else if (error_.empty() && groupsFolder.empty()) {
        error_ = "There is no groups folder";
    }
    if (error_.empty())
        target_ = groupsFolder + "/" + name;
    else
        Log::error("%s", error_.c_str());
}

bool GroupDownload::targetExists() const
{
    return !target_.empty() && wrap_FileExists(target_);
}

bool GroupDownload::start(DownloadListener* listener, HttpTransfer::Options options)
{
    // job_ is never reset, so one object runs at most one transfer, even after a failure.
    if (!valid() || job_)
        return false;
    std::string folder;
    wrap_FilenamePath(target_, folder);
    // The transfer makes its temporary file beside the target, which fails without the folder.
    if (!wrap_FileExists(folder))
        wrap_CreateFolders(folder, true);
    job_ = std::make_unique<DownloadJob>(address_, target_, std::move(options), listener);
    job_->start();
    return true;
}

void GroupDownload::wait()
{
    if (job_)
        job_->wait();
}

void GroupDownload::cancel()
{
    if (job_)
        job_->cancel();
}

bool GroupDownload::install(GroupFactory& library, CatalogEntry& installed)
{
    if (!job_ || !job_->finished())
        return false;
    job_->wait();
    if (!job_->result().ok) {
        error_ = "Unable to download group\n" + job_->result().error;
        return false;
    }
    // addGroupFile leaves its output alone when the file yields no entry; installed then keeps the
    // catalogue's entry.
    installed = entry_;
    library.addGroupFile(target_, installed);
    return true;
}

} // namespace tarvik
