/*
 * Finds VST 3 bundles, probes them for their classes and offers these as menu entries from which
 * modules are made. The constructor either starts from the two cache files and probes only what
 * differs from them, or scans everything; both ways lead to updateCache, and buildMenus then
 * derives entries_ from classes_. updateCache appends to the cache files line by line, so scanAll
 * and checkFolders rewrite them before calling it. entries_ and palettePaths_ must be emptied
 * before the menus are built again.
 */
#include "hosts/vst3/VST3Factory.h"

#include "document/ProgressListener.h"
#include "hosts/common/ProbeRunner.h"
#include "hosts/vst3/NodletVST3.h"
#include "hosts/vst3/VST3LoadingException.h"
#include "hosts/vst3/VST3Probe.h"
#include "model/context/UserMessenger.h"
#include "platform/folders/Folders.h"
#include "platform/folders/PStandardFolders.h"
#include "platform/vst3/PVst3Bundle.h"
#include "util/Log.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>

namespace tarvik {

namespace {

// Size and time are kept as text because they are compared with the strings read from the file
// list. Time is in whole seconds, and for a bundle that is a folder both describe the folder
// itself.
bool statSizeAndTime(const std::string& path, std::string& size, std::string& time)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return false;
    size = std::to_string(static_cast<long long>(st.st_size));
    time = std::to_string(static_cast<long long>(st.st_mtim.tv_sec));
    return true;
}

// True for folders as well, which listBundles relies on for its search folders.
bool fileExists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// Reads lines of a cache file, each at most kMaxLineLength bytes (a longer
// one is skipped whole) and at most kMaxCacheLines of them.
template <typename F>
void readLines(const std::string& path, F&& each)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return;
    std::string line;
    size_t lines = 0;
    while (lines < VST3Factory::kMaxCacheLines && in.good()) {
        line.clear();
        bool tooLong = false;
        char c = 0;
        // Tells an empty line, which is still passed on, from the end of the file.
        bool any = false;
        while (in.get(c)) {
            any = true;
            if (c == '\n')
                break;
            if (c == '\r') {
                if (in.peek() == '\n')
                    in.get(c);
                break;
            }
            if (line.size() < VST3Factory::kMaxLineLength)
                line += c;
            else
                tooLong = true;
        }
        if (!any)
            break;
        // Skipped lines count too, so the limit also holds for a file full of overlong ones.
        ++lines;
        if (!tooLong)
            each(line);
    }
}

} // namespace

VST3Factory::Config VST3Factory::standardConfig()
{
    Config config;
    std::string base;
    if (wrap_FindFolder(kFolderApplicationData, kDomainUser, base) && !base.empty())
        config.applicationFolder = base + "/Tarvik/Nodlet";
    const std::string home = PHomeFolder();
    if (!home.empty())
        config.searchFolders.push_back(home + "/.vst3");
    // A colon-separated list in the environment replaces the system folders
    // (tests start the program with none).
    if (const char* folders = std::getenv(kFoldersVariable)) {
        const std::string list = folders;
        // Empty parts are dropped: "/a::/b" gives "/a" and "/b". At the last part end is
        // list.size(), so pos passes it and the loop ends; an empty list adds no folder.
        for (size_t pos = 0; pos <= list.size();) {
            const size_t end = std::min(list.find(':', pos), list.size());
            if (end > pos)
                config.searchFolders.push_back(list.substr(pos, end - pos));
            pos = end + 1;
        }
    } else {
        config.searchFolders.push_back("/usr/local/lib/vst3");
        config.searchFolders.push_back("/usr/lib/vst3");
    }
    config.prober = [](const std::string& path) { return probeInChild(ProbeRunner(), path); };
    return config;
}

FactorySource VST3Factory::source()
{
    FactorySource s;
    // The scan runs in the constructor, so its time is spent when make is called and not here.
    s.make = [] { return static_cast<NodletFactory*>(new VST3Factory(standardConfig())); };
    return s;
}

// Records gathered before a throw are discarded. An exception that is no std::exception clears
// standard, which puts the bundle into updateCache's "Unknown exception" text.
VST3Factory::ProbeOutcome VST3Factory::probeInProcess(const std::string& bundlePath)
{
    ProbeOutcome outcome;
    try {
        VST3Probe::queryBundle(bundlePath, outcome.records);
    } catch (const std::exception& e) {
        outcome.ok = false;
        outcome.problem = e.what();
        outcome.records.clear();
    } catch (...) {
        outcome.ok = false;
        outcome.standard = false;
        outcome.records.clear();
    }
    return outcome;
}

VST3Factory::ProbeOutcome VST3Factory::probeInChild(const ProbeRunner& runner, const std::string& bundlePath)
{
    ProbeOutcome outcome;
    const ProbeResult result = runner.run("vst3", bundlePath);
    if (!result.ok()) {
        outcome.ok = false;
        outcome.problem = result.text;
        outcome.standard = result.standardError;
        return outcome;
    }
    // Lines that do not parse are dropped without failing the bundle.
    for (const std::string& line : result.records) {
        VST3ClassRecord r;
        if (VST3ClassRecord::parse(line, r))
            outcome.records.push_back(r);
    }
    return outcome;
}

VST3Factory::VST3Factory(Config config) : config_(std::move(config))
{
    Log::info("VST3Factory init");
    if (config_.applicationFolder.empty()) {
        Log::error("VST3 caches location fallback");
    } else {
        classCachePath_ = config_.applicationFolder + "/" + kClassCacheName;
        fileListPath_ = config_.applicationFolder + "/" + kFileListName;
    }
    // Both files are needed: with one missing, or without an application folder, everything is
    // scanned.
    if (!classCachePath_.empty() && fileExists(classCachePath_) && fileExists(fileListPath_)) {
        readClassCache();
        readFileList();
        // Comes after both reads, since it removes from what each of them filled, and before
        // checkFolders, which then finds the bundle unlisted and probes it.
        forgetDamagedBundles();
        checkFolders();
    } else {
        scanAll();
    }
    buildMenus();
}

VST3Factory::~VST3Factory()
{
    clear();
}

void VST3Factory::readClassCache()
{
    readLines(classCachePath_, [this](const std::string& line) {
        VST3ClassRecord r;
        if (VST3ClassRecord::parseWhole(line, r)) {
            classes_.emplace(r.bundlePath, r);
            // A class id found in two bundles ends up with the later line's bundle.
            classBundles_[r.classId] = r.bundlePath;
            return;
        }
        // A line whose bundle cannot be told gives an empty path and is just dropped.
        std::string damaged = scancache::damagedBundle(line, ".vst3", VST3ClassRecord::kMaxPath);
        if (!damaged.empty())
            damagedBundles_.insert(std::move(damaged));
    });
}

void VST3Factory::forgetDamagedBundles()
{
    // Their classes go with them: the bundle is probed again as a new one.
    for (const std::string& path : damagedBundles_) {
        Log::info("VST3 cache: a record of %s is damaged, it is probed again", path.c_str());
        auto range = classes_.equal_range(path);
        // Another bundle may hold the same class id in classBundles_; its entry stays.
        for (auto it = range.first; it != range.second; ++it)
            if (auto known = classBundles_.find(it->second.classId);
                known != classBundles_.end() && known->second == path)
                classBundles_.erase(known);
        classes_.erase(range.first, range.second);
        fileList_.erase(path);
    }
    damagedBundles_.clear();
}

void VST3Factory::readFileList()
{
    // The size and time are the last two fields, so a path may hold ":".
    readLines(fileListPath_, [this](const std::string& line) {
        // Read from the end: "/p/a:b.vst3:4096:17" gives path "/p/a:b.vst3", size 4096 and time
        // 17. A colon at position 0 would leave no path, and second - 1 would wrap round.
        const size_t second = line.rfind(':');
        if (second == std::string::npos || second == 0)
            return;
        const size_t first = line.rfind(':', second - 1);
        if (first == std::string::npos || first == 0)
            return;
        fileList_.emplace(line.substr(0, first),
                          std::make_pair(line.substr(first + 1, second - first - 1), line.substr(second + 1)));
    });
}

void VST3Factory::writeClassCache() const
{
    if (classCachePath_.empty())
        return;
    Log::info("Saving VST3 Cache");
    if (FILE* f = std::fopen(classCachePath_.c_str(), "wb")) {
        for (const auto& [path, r] : classes_) {
            const std::string line = r.line() + "\n";
            std::fwrite(line.data(), 1, line.size(), f);
        }
        std::fclose(f);
    }
    Log::info("Saving VST3 Cache done");
}

void VST3Factory::writeFileList() const
{
    if (fileListPath_.empty())
        return;
    Log::info("Saving VST3 Filelist Cache");
    if (FILE* f = std::fopen(fileListPath_.c_str(), "wb")) {
        for (const auto& [path, st] : fileList_) {
            const std::string line = path + ":" + st.first + ":" + st.second + "\n";
            std::fwrite(line.data(), 1, line.size(), f);
        }
        std::fclose(f);
    }
    Log::info("Saving VST3 Filelist Cache done");
}

// Opens and closes the file for one line, so what is found so far is written out before the next
// bundle is probed.
void VST3Factory::appendLine(const std::string& path, const std::string& line) const
{
    if (path.empty())
        return;
    if (FILE* f = std::fopen(path.c_str(), "ab")) {
        const std::string text = line + "\n";
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
}

std::set<std::string> VST3Factory::listBundles() const
{
    std::set<std::string> out;
    for (const std::string& folder : config_.searchFolders) {
        if (folder.empty() || !fileExists(folder))
            continue;
        std::set<std::string> found;
        wrap_FileLister(folder, "*.vst3", found, false);
        // A bundle's own folders are no further bundles.
        for (const std::string& path : found) {
            // "/v/A.vst3" sorts before "/v/A.vst3/Contents/B.vst3", so the outer bundle is already
            // in out when the inner one is tested. The added "/" keeps a sibling whose name merely
            // begins alike.
            bool inside = false;
            for (const std::string& taken : out)
                inside = inside || path.rfind(taken + "/", 0) == 0;
            if (!inside)
                out.insert(path);
        }
    }
    return out;
}

void VST3Factory::scanAll()
{
    entries_.clear();
    classes_.clear();
    classBundles_.clear();
    fileList_.clear();
    if (!config_.applicationFolder.empty() && !fileExists(config_.applicationFolder))
        wrap_CreateFolders(PFileURLFromPath(config_.applicationFolder), true);
    // Both files are emptied here because updateCache only appends.
    writeFileList();
    writeClassCache();
    updateCache(listBundles());
}

// Compares the folders with fileList_, probes the difference and returns whether there was one. A
// changed bundle is in both sets: its old classes are dropped first, then it is probed like a new
// one.
bool VST3Factory::checkFolders()
{
    std::set<std::string> seen;
    std::set<std::string> fresh;
    std::set<std::string> changedOrGone;
    for (const std::string& path : listBundles()) {
        auto it = fileList_.find(path);
        if (it == fileList_.end()) {
            fresh.insert(path);
            continue;
        }
        seen.insert(path);
        std::string size, time;
        // A bundle whose size and time cannot be read counts as unchanged.
        if (statSizeAndTime(path, size, time) && (size != it->second.first || time != it->second.second)) {
            changedOrGone.insert(path);
            fresh.insert(path);
        }
    }
    for (const auto& [path, st] : fileList_)
        if (!seen.count(path))
            changedOrGone.insert(path);
    if (fresh.empty() && changedOrGone.empty())
        return false;
    for (const std::string& path : changedOrGone) {
        auto range = classes_.equal_range(path);
        for (auto it = range.first; it != range.second; ++it)
            classBundles_.erase(it->second.classId);
        classes_.erase(range.first, range.second);
        fileList_.erase(path);
    }
    // Rewritten without the dropped bundles before updateCache appends; otherwise their old lines
    // would be read again at the next start.
    writeClassCache();
    writeFileList();
    updateCache(fresh);
    return true;
}

void VST3Factory::addRecord(const VST3ClassRecord& record)
{
    classes_.emplace(record.bundlePath, record);
    classBundles_[record.classId] = record.bundlePath;
    appendLine(classCachePath_, record.line());
}

// Paths come sorted, so of two new bundles with the same class id the one sorting first keeps it,
// and an id already known wins over a new one.
void VST3Factory::updateCache(const std::set<std::string>& paths)
{
    lastSummary_.clear();
    if (paths.empty())
        return;
    Log::info("Updating VST3 cache .. in %s with %zu new entries.", classCachePath_.c_str(), paths.size());
    std::string exceptions, unknown, duplicates;
    size_t added = 0;
    bool foundClasses = false;
    ProgressListener* progress = ProgressListener::shown();
    if (progress)
        progress->begin("Updating VST3 plugins cache", "Processing : ", static_cast<int64_t>(paths.size()), false);
    const ProbeRunner::WhileWaiting showing(progress);
    int64_t index = 0;
    for (const std::string& path : paths) {
        if (progress)
            progress->update(index++, "Processing : " + path);
        std::string size, time;
        if (statSizeAndTime(path, size, time)) {
            // Recorded before the probe and kept when it fails, so the next start does not probe
            // the bundle again while its size and time stay the same.
            fileList_[path] = {size, time};
            appendLine(fileListPath_, path + ":" + size + ":" + time);
        }
        Log::write(Log::Level::Info, path);
        ++probes_;
        ProbeOutcome outcome = config_.prober ? config_.prober(path) : probeInProcess(path);
        if (!outcome.ok) {
            if (outcome.standard)
                exceptions += outcome.problem + " in: " + path + "\n";
            else
                unknown += "Unknown exception while querying " + path + ". It will not be used.\n";
            continue;
        }
        if (!outcome.records.empty())
            foundClasses = true;
        for (VST3ClassRecord& r : outcome.records) {
            // The probe speaks only for the bundle it was given.
            r.bundlePath = path;
            // Catches a class listed twice by one bundle too, since addRecord enters the id at
            // once.
            if (classBundles_.count(r.classId)) {
                duplicates += "Duplicate ID: " + r.classId + " ( " + path + " )\n";
                continue;
            }
            addRecord(r);
            ++added;
        }
    }
    if (progress)
        progress->end();
    std::string summary = std::to_string(added) + " VST3 plugin(s) found";
    if (!exceptions.empty() || !unknown.empty() || !duplicates.empty())
        summary += "\n\nThese VST3 problems were encountered: \n\n" + exceptions + unknown + duplicates;
    Log::info("%s", summary.c_str());
    // Holds even if all classes were duplicates; with no class at all the summary goes only to the
    // log.
    if (foundClasses) {
        lastSummary_ = shownSummary(summary);
        UserMessenger::message(lastSummary_, UserMessenger::Information);
    }
}

std::string VST3Factory::shownSummary(const std::string& summary)
{
    // A summary of up to 255 bytes is shown whole. A longer one becomes 225 bytes plus the 29 of
    // the note, 254 in all.
    if (summary.size() < 256)
        return summary;
    return summary.substr(0, 225) + "... [more in nodlet.log file]";
}

// Adds to entries_ and palettePaths_, so both have to be empty before the call. A palette path has
// tab-separated levels: group, vendor, name and, when the channel counts are known, a text such as
// "2 ins 2 outs".
void VST3Factory::buildMenus()
{
    for (const auto& [path, r] : classes_) {
        std::string palette = std::string(r.instrument == 1 ? "VST3 Instruments\t" : "VST3\t") + r.vendor + "\t" +
                              r.name;
        std::string display = r.name;
        if (r.channelCountsKnown) {
            char text[64];
            if (r.inputs == -1 && r.outputs == -1)
                std::snprintf(text, sizeof text, "default ins default outs");
            else
                std::snprintf(text, sizeof text, "%d ins %d outs", r.inputs, r.outputs);
            palette += std::string("\t") + text;
            display += std::string(" ") + text;
        }
        if (palettePaths_.contains(palette)) {
            // Palette path and display name get the same number, and the suffixed path is
            // inserted, so a third equal one gets another number.
            const int k = palettePaths_.freeSuffix(palette);
            palette = PalettePaths::suffixed(palette, k);
            display = PalettePaths::suffixed(display, k);
        }
        palettePaths_.insert(palette);
        entries_.emplace(FactoryEntry(r.classId, display, palette, r.vendor, 0), path);
    }
}

void VST3Factory::list(std::vector<FactoryEntry>& out)
{
    Log::info("VST3Factory size: %zu", entries_.size());
    for (const auto& [entry, path] : entries_)
        out.push_back(entry);
}

Nodlet* VST3Factory::create(NodletContext* context, const std::string& typeId)
{
    // Counts requests per type, unknown types included, and does not go down when a module is
    // deleted: the first two modules of "Echo" are named "Echo_0" and "Echo_1".
    const int32_t n = instanceCounts_[typeId]++;
    for (const auto& [entry, path] : entries_) {
        if (entry.getTypeId() != typeId)
            continue;
        auto* module = new NodletVST3(entry.getTypeId(), entry.getDisplayName(), entry.getExtra(), path);
        module->setContext(context);
        module->setInstanceName((entry.getDisplayName() + "_" + std::to_string(n)).substr(0, 127));
        return module;
    }
    return nullptr;
}

void VST3Factory::reloadPath()
{
    // scanAll clears entries_ but not this; a leftover path would make buildMenus add a suffix to
    // an unchanged plug-in.
    palettePaths_.clear();
    scanAll();
    buildMenus();
}

// Empties memory only; the cache files stay as they are.
void VST3Factory::clear()
{
    entries_.clear();
    classes_.clear();
    classBundles_.clear();
    fileList_.clear();
    instanceCounts_.clear();
    palettePaths_.clear();
}

// Rebuilds the menus from classes_ without probing or touching the cache files.
void VST3Factory::clearCaches()
{
    entries_.clear();
    palettePaths_.clear();
    buildMenus();
}

// Without a difference in the folders the menus stay as they are and the result is false.
bool VST3Factory::rescan()
{
    if (!checkFolders())
        return false;
    entries_.clear();
    palettePaths_.clear();
    buildMenus();
    return true;
}

} // namespace tarvik
