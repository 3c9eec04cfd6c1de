#pragma once
#include "hosts/common/ProbeRunner.h"

#include <cstddef>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tarvik {

class ProgressListener;

// What every format's scan shares, behind PluginFormat: the size and time
// check of candidates against a file list, the pass that probes the new and
// changed ones (the candidate entered before its probe, so that one taking
// the program down stays out until it changes; the progress dialog; the
// problem lists and the summary), and the scan files (whole files replaced
// through SafeFileWriter, single lines appended, bounded reading). Each
// format keeps its own records, file names and texts.
//
// Threads: GUI thread.

// Size and modification time (whole seconds) of a candidate, as decimal
// texts.
struct CandidateStatus {
    std::string size;
    std::string modTime;

    bool operator==(const CandidateStatus&) const = default;
    // False when the path cannot be examined.
    static bool of(const std::string& path, CandidateStatus& out);
};

// A file list set against the candidates found now: new and changed ones
// are probed, changed and gone ones lose their records first. One that
// cannot be examined counts as unchanged.
struct ScanChanges {
    std::set<std::string> probe;
    std::set<std::string> forget;

    bool any() const { return !probe.empty() || !forget.empty(); }

    // Status: any type with size and modTime texts (a file list's value).
    template <typename Known, typename Found>
    static ScanChanges between(const Known& fileList, const Found& candidates)
    {
        ScanChanges out;
        std::set<std::string> seen;
        for (const std::string& path : candidates) {
            const auto known = fileList.find(path);
            if (known == fileList.end()) {
                out.probe.insert(path);
                continue;
            }
            seen.insert(path);
            CandidateStatus now;
            if (CandidateStatus::of(path, now) &&
                (now.size != known->second.size || now.modTime != known->second.modTime)) {
                out.forget.insert(path);
                out.probe.insert(path);
            }
        }
        for (const auto& [path, status] : fileList)
            if (!seen.count(path))
                out.forget.insert(path);
        return out;
    }
};

// The texts of one format's pass.
struct ScanTexts {
    std::string kind;   // "<n> <kind> plugin(s) found", "These <kind> problems were encountered: "
    std::string title;  // the progress dialog's
    std::string prefix = "Processing : ";
    bool logPlainSummary = false;  // log the summary also when there was no problem
};

// One pass over the candidates to probe. The progress dialog (when shown)
// is up from construction to finish, and keeps painting while a probe
// waits for its child.
class ScanPass {
public:
    ScanPass(ScanTexts texts, size_t candidates);
    ~ScanPass();
    ScanPass(const ScanPass&) = delete;
    ScanPass& operator=(const ScanPass&) = delete;

    // Runs every candidate in order: enter (with its status, when it can be
    // taken) before it is shown and probed. A probe that throws adds its
    // problem line and gives nothing.
    using Enter = std::function<void(const std::string& path, const CandidateStatus& status)>;
    using Probe = std::function<void(const std::string& path)>;
    void run(const std::set<std::string>& candidates, const Enter& enter, const Probe& probe);
    // For a format with a loop of its own: the dialog goes on to the next
    // candidate with the message.
    void next(const std::string& message);

    // What the probe hook tells of the records it was given.
    void gaveRecords() { gaveRecords_ = true; }
    void added() { ++added_; }
    void duplicate(const std::string& id, const std::string& path);

    // Ends the dialog and gives the summary, logged as the format's texts
    // say; the caller shows it (shortened) when records came.
    std::string finish();
    bool gaveAnyRecords() const { return gaveRecords_; }
    size_t addedCount() const { return added_; }

    // From 256 characters on: the first 225 and kMoreInLog.
    static std::string shortened(std::string summary);
    static constexpr const char* kMoreInLog = "... [more in nodlet.log file]";

private:
    ScanTexts texts_;
    ProgressListener* progress_;
    ProbeRunner::WhileWaiting waiting_;
    std::string standardProblems_, otherProblems_, duplicates_;
    size_t added_ = 0;
    bool gaveRecords_ = false;
    int64_t index_ = 0;
    bool ended_ = false;
};

// The scan files of the formats.
namespace scanfiles {

// Replaces the file with the lines each call of write gives (through a
// temporary file and a rename), logging "<what> <path> not written: <why>"
// when that fails. An empty path writes nothing.
bool replace(const std::string& path, const char* what,
             const std::function<void(const std::function<void(const std::string&)>&)>& write);
// replace, between the information lines "Saving <name>" and "Saving
// <name> done".
void save(const std::string& path, const char* name,
          const std::function<void(const std::function<void(const std::string&)>&)>& write);
// Adds one line to the end of the file (made when missing). A line cut off
// by a crash is refused by the readers, which take whole records only.
void append(const std::string& path, const std::string& line);
// Hands every line of the file to take (LF, CR or CR LF end a line), at
// most maxLines of them; a line longer than maxLength is passed over whole.
// False when the file cannot be opened.
bool readLines(const std::string& path, size_t maxLines, size_t maxLength,
               const std::function<void(const std::string&)>& take);

// The first application folder of the user, where the scan files lie
// ("$XDG_DATA_HOME/Tarvik/Nodlet"); empty when there is none.
std::string applicationFolder();
// The folders of a colon-separated list, empty parts left out.
std::vector<std::string> folderList(std::string_view list);

} // namespace scanfiles

// A probe's records in the probe program: the lines the child sent, or an
// exception carrying the summary's text (a standard one, or UnknownProbe
// when the plug-in threw something that is none).
struct UnknownProbe {};
std::vector<std::string> probeRecords(const ProbeRunner& runner, const std::string& format,
                                      const std::string& candidate);

} // namespace tarvik
