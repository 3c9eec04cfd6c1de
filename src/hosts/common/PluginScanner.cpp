/*
 * Probes plug-in candidates one by one, gathers their problems into a summary, and reads and
 * writes the scan files. ScanPass::run hands each candidate to the format's hooks and turns what a
 * probe throws into a problem line, so one bad candidate does not end the pass; probeRecords
 * supplies such exceptions. The hooks report back through added and duplicate, and finish joins
 * count and problem lists into one text.
 */
#include "hosts/common/PluginScanner.h"

#include "document/ProgressListener.h"
#include "document/SafeFileWriter.h"
#include "platform/folders/Folders.h"
#include "util/Log.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <sys/stat.h>

namespace tarvik {

bool CandidateStatus::of(const std::string& path, CandidateStatus& out)
{
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0)
        return false;
    out.size = std::to_string(static_cast<long long>(info.st_size));
    out.modTime = std::to_string(static_cast<long long>(info.st_mtim.tv_sec));
    return true;
}

ScanPass::ScanPass(ScanTexts texts, size_t candidates)
    : texts_(std::move(texts))
    , progress_(ProgressListener::shown())
    , waiting_(progress_)
{
    if (progress_)
        progress_->begin(texts_.title, texts_.prefix, static_cast<int64_t>(candidates),
                         ProgressListener::Look::Scan);
}

// Covers a pass left before finish, by an exception for instance, so that the dialog does not stay
// up; ended_ prevents a second end.
ScanPass::~ScanPass()
{
    if (progress_ && !ended_)
        progress_->end();
}

void ScanPass::run(const std::set<std::string>& candidates, const Enter& enter, const Probe& probe)
{
    for (const std::string& path : candidates) {
        CandidateStatus status;
        // A candidate that cannot be examined is not entered, but it is still probed.
        if (CandidateStatus::of(path, status))
            enter(path, status);
        next(texts_.prefix + path);
        try {
            probe(path);
        } catch (const std::exception& e) {
            standardProblems_ += std::string(e.what()) + " in: " + path + "\n";
        } catch (...) {
            otherProblems_ += "Unknown exception while querying " + path + ". It will not be used.\n";
        }
    }
}

void ScanPass::next(const std::string& message)
{
    // The position counts the candidates already passed: of 10, the first shows 0 and the last 9.
    if (progress_)
        progress_->update(index_, message);
    ++index_;
}

void ScanPass::duplicate(const std::string& id, const std::string& path)
{
    duplicates_ += "Duplicate ID: " + id + " ( " + path + " )\n";
}

std::string ScanPass::finish()
{
    if (progress_ && !ended_)
        progress_->end();
    ended_ = true;
    std::string summary = std::to_string(added_) + " " + texts_.kind + " plugin(s) found";
    const bool problems = !standardProblems_.empty() || !otherProblems_.empty() || !duplicates_.empty();
    if (problems)
        summary += "\n\nThese " + texts_.kind + " problems were encountered: \n\n" + standardProblems_ +
                   otherProblems_ + duplicates_;
    if (problems || texts_.logPlainSummary)
        Log::info("%s", summary.c_str());
    return summary;
}

std::string ScanPass::shortened(std::string summary)
{
    // 225 characters and the 29 of kMoreInLog make 254, so a cut text stays below 256; one of 255
    // is left whole.
    if (summary.size() >= 256) {
        summary.resize(225);
        summary += kMoreInLog;
    }
    return summary;
}

namespace scanfiles {

bool replace(const std::string& path, const char* what,
             const std::function<void(const std::function<void(const std::string&)>&)>& write)
{
    if (path.empty())
        return false;
    SafeFileWriter writer(path);
    std::string error;
    if (!writer.open(error)) {
        Log::error("%s %s not written: %s", what, path.c_str(), error.c_str());
        return false;
    }
    write([&writer](const std::string& line) { writer.stream() << line << '\n'; });
    if (!writer.commit(false, error)) {
        Log::error("%s %s not written: %s", what, path.c_str(), error.c_str());
        return false;
    }
    return true;
}

void save(const std::string& path, const char* name,
          const std::function<void(const std::function<void(const std::string&)>&)>& write)
{
    Log::info("Saving %s", name);
    replace(path, name, write);
    Log::info("Saving %s done", name);
}

void append(const std::string& path, const std::string& line)
{
    if (path.empty())
        return;
    // The file is closed after every line, so the line has left the program's own buffer when
    // append returns and outlasts a crash of the program.
    FILE* f = std::fopen(path.c_str(), "ab");
    if (!f)
        return;
    std::fwrite(line.data(), 1, line.size(), f);
    std::fputc('\n', f);
    std::fclose(f);
}

bool readLines(const std::string& path, size_t maxLines, size_t maxLength,
               const std::function<void(const std::string&)>& take)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::string line;
    for (size_t lines = 0; lines < maxLines; ++lines) {
        line.clear();
        bool tooLong = false, any = false;
        for (int c = in.get(); c != EOF; c = in.get()) {
            any = true;
            if (c == '\n')
                break;
            if (c == '\r') {
                if (in.peek() == '\n')
                    in.get();
                break;
            }
            // A line of exactly maxLength bytes is still taken. Bytes beyond that are read and
            // discarded, so the next line starts in the right place.
            if (line.size() < maxLength)
                line += static_cast<char>(c);
            else
                tooLong = true;
        }
        // No byte read means the end of the file. An empty line has read its line end, so it is
        // handed over as an empty text, and a last line without a line end counts too.
        if (!any)
            break;
        if (!tooLong)
            take(line);
    }
    return true;
}

std::string applicationFolder()
{
    std::string base;
    if (wrap_FindFolder(kFolderApplicationData, kDomainUser, base) && !base.empty())
        return base + "/Tarvik/Nodlet";
    return {};
}

std::vector<std::string> folderList(std::string_view list)
{
    std::vector<std::string> out;
    // For "a::b", end is 1, 2 and 4: the empty middle part is skipped, and pos reaches 5, past the
    // size, which ends the loop.
    for (size_t pos = 0; pos <= list.size();) {
        const size_t end = std::min(list.find(':', pos), list.size());
        if (end > pos)
            out.emplace_back(list.substr(pos, end - pos));
        pos = end + 1;
    }
    return out;
}

} // namespace scanfiles

std::vector<std::string> probeRecords(const ProbeRunner& runner, const std::string& format,
                                      const std::string& candidate)
{
    ProbeResult result = runner.run(format, candidate);
    if (result.ok())
        return std::move(result.records);
    // UnknownProbe is no std::exception, so in ScanPass::run it reaches the catch-all, which
    // writes its own text.
    if (!result.standardError)
        throw UnknownProbe{};
    throw std::runtime_error(result.text);
}

} // namespace tarvik
