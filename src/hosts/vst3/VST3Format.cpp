/*
 * Finds VST 3 bundles, learns their classes by probing, and keeps the results in two text files so
 * that a later start can skip unchanged bundles. A start either reloads both files and compares
 * them with the folders, or scans from nothing; bundles left to probe go through updateCache(),
 * which adds to the maps and the files as it proceeds. Three maps are kept in step: the classes by
 * bundle path, the bundle that holds each class id, and the size and time of each listed bundle.
 * Menus are built from the class map alone, with no probing.
 */
#include "hosts/vst3/VST3Format.h"

#include "hosts/common/PluginScanner.h"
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
#include <cstdlib>
#include <stdexcept>

namespace tarvik {

VST3Format::Config VST3Format::standardConfig()
{
    Config config;
    config.applicationFolder = scanfiles::applicationFolder();
    const std::string home = PHomeFolder();
    // With no home folder the entry is left out, since the path would otherwise become "/.vst3" at
    // the root.
    if (!home.empty())
        config.searchFolders.push_back(home + "/.vst3");
    // The environment's list replaces the system folders (tests start the
    // program with none).
    if (const char* folders = std::getenv(kFoldersVariable)) {
        // A variable that is set but empty also takes this branch, so the system folders are then
        // not searched.
        for (std::string& folder : scanfiles::folderList(folders))
            config.searchFolders.push_back(std::move(folder));
    } else {
        config.searchFolders.push_back("/usr/local/lib/vst3");
        config.searchFolders.push_back("/usr/lib/vst3");
    }
    config.prober = [](const std::string& path) { return probeInChild(ProbeRunner(), path); };
    return config;
}

FactorySource VST3Format::source()
{
    FactorySource s;
    // The configuration is built when make is called, so the environment is read then and not when
    // the source is registered. The caller gets a bare pointer from new.
    s.make = [] { return static_cast<NodletFactory*>(new VST3Factory(standardConfig())); };
    return s;
}

// Turns every C++ exception of the query into a failed outcome, so callers look at ok and need no
// handler of their own.
VST3Format::ProbeOutcome VST3Format::probeInProcess(const std::string& bundlePath)
{
    ProbeOutcome outcome;
    try {
        VST3Probe::queryBundle(bundlePath, outcome.records);
    } catch (const std::exception& e) {
        outcome.ok = false;
        outcome.problem = e.what();
        // The query fills the outcome's own list, so a throw halfway could leave some classes
        // behind; a failed outcome carries none.
        outcome.records.clear();
    } catch (...) {
        outcome.ok = false;
        // There is no text to take from such an exception. The cleared flag tells takeProbe() and
        // probe() to report an unknown failure instead of reading problem.
        outcome.standard = false;
        outcome.records.clear();
    }
    return outcome;
}

VST3Format::ProbeOutcome VST3Format::probeInChild(const ProbeRunner& runner, const std::string& bundlePath)
{
    ProbeOutcome outcome;
    const ProbeResult result = runner.run("vst3", bundlePath);
    if (!result.ok()) {
        outcome.ok = false;
        outcome.problem = result.text;
        outcome.standard = result.standardError;
        return outcome;
    }
    // A line that does not parse is skipped and the probe still counts as good, so ok with an
    // empty list is a possible answer.
    for (const std::string& line : result.records) {
        VST3ClassRecord r;
        if (VST3ClassRecord::parse(line, r))
            outcome.records.push_back(r);
    }
    return outcome;
}

VST3Format::VST3Format(Config config) : config_(std::move(config))
{
    Log::info("VST3Factory init");
    // Both paths stay empty in this case, which sends start() to the full scan and makes the two
    // write functions do nothing.
    if (config_.applicationFolder.empty()) {
        Log::error("VST3 caches location fallback");
    } else {
        classCachePath_ = config_.applicationFolder + "/" + kClassCacheName;
        fileListPath_ = config_.applicationFolder + "/" + kFileListName;
    }
}

VST3Format::~VST3Format() = default;

void VST3Format::start()
{
    // Both files are needed: classes without a file list could not be checked for changes. The two
    // paths are set together, so testing one for empty covers both.
    if (!classCachePath_.empty() && wrap_FileExists(classCachePath_) && wrap_FileExists(fileListPath_)) {
        readClassCache();
        readFileList();
        // Must come after both reads, because it removes entries from both maps, and before the
        // comparison, which then sees these bundles as not yet listed.
        forgetDamagedBundles();
        scanChanges();
    } else {
        scanAll();
    }
}

void VST3Format::readClassCache()
{
    scanfiles::readLines(classCachePath_, kMaxCacheLines, kMaxLineLength, [this](const std::string& line) {
        VST3ClassRecord r;
        if (VST3ClassRecord::parseWhole(line, r)) {
            classes_.emplace(r.bundlePath, r);
            // When two lines carry the same class id the later one wins here, while classes_ keeps
            // both records.
            classBundles_[r.classId] = r.bundlePath;
            return;
        }
        std::string damaged = scancache::damagedBundle(line, ".vst3", VST3ClassRecord::kMaxPath);
        if (!damaged.empty())
            damagedBundles_.insert(std::move(damaged));
    });
}

// Removes a bundle from all three maps. The path must not refer to a key inside classes_ or
// classBundles_, because it is still read after entries there are erased.
void VST3Format::forgetBundle(const std::string& path)
{
    // A class id is dropped only if it points to this bundle. If A and B both list id X and X
    // points to B, forgetting A leaves X with B.
    auto range = classes_.equal_range(path);
    for (auto it = range.first; it != range.second; ++it)
        if (auto known = classBundles_.find(it->second.classId); known != classBundles_.end() && known->second == path)
            classBundles_.erase(known);
    classes_.erase(range.first, range.second);
    fileList_.erase(path);
}

void VST3Format::forgetDamagedBundles()
{
    // Their classes go with them: the bundle is probed again as a new one.
    for (const std::string& path : damagedBundles_) {
        Log::info("VST3 cache: a record of %s is damaged, it is probed again", path.c_str());
        forgetBundle(path);
    }
    damagedBundles_.clear();
}

void VST3Format::readFileList()
{
    // The size and time are the last two fields, so a path may hold ":".
    scanfiles::readLines(fileListPath_, kMaxCacheLines, kMaxLineLength, [this](const std::string& line) {
        const size_t second = line.rfind(':');
        // The test for 0 also protects the next search: second - 1 would wrap round and search the
        // whole line again.
        if (second == std::string::npos || second == 0)
            return;
        const size_t first = line.rfind(':', second - 1);
        if (first == std::string::npos || first == 0)
            return;
        // For "/p/a:b.vst3:120:99" the last colon gives the time "99", the one before it the size
        // "120", and the rest is the path "/p/a:b.vst3". The first line of a path wins, as emplace
        // does not overwrite.
        fileList_.emplace(line.substr(0, first),
                          CandidateStatus{line.substr(first + 1, second - first - 1), line.substr(second + 1)});
    });
}

std::string VST3Format::fileListLine(const std::string& path, const CandidateStatus& status)
{
    return path + ":" + status.size + ":" + status.modTime;
}

void VST3Format::writeClassCache() const
{
    if (!classCachePath_.empty())
        scanfiles::save(classCachePath_, "VST3 Cache", [this](const auto& line) {
            for (const auto& [path, r] : classes_)
                line(r.line());
        });
}

void VST3Format::writeFileList() const
{
    if (!fileListPath_.empty())
        scanfiles::save(fileListPath_, "VST3 Filelist Cache", [this](const auto& line) {
            for (const auto& [path, status] : fileList_)
                line(fileListLine(path, status));
        });
}

// Sets give the path order and keep a bundle reached through two search folders only once.
std::vector<std::string> VST3Format::findCandidates(const std::vector<std::string>& folders) const
{
    std::set<std::string> out;
    for (const std::string& folder : folders) {
        if (folder.empty() || !wrap_FileExists(folder))
            continue;
        std::set<std::string> found;
        wrap_FileLister(folder, "*.vst3", found, false);
        // A bundle's own folders are no further bundles.
        for (const std::string& path : found) {
            // Within one folder's results a bundle sorts before its contents, so "/p/A.vst3" is
            // already taken when "/p/A.vst3/x/B.vst3" comes up. The added "/" keeps a mere common
            // beginning, such as "/p/A.vst3" and "/p/A.vst3.vst3", from counting as inside.
            bool inside = false;
            for (const std::string& taken : out)
                inside = inside || path.rfind(taken + "/", 0) == 0;
            if (!inside)
                out.insert(path);
        }
    }
    return {out.begin(), out.end()};
}

void VST3Format::scanAll()
{
    classes_.clear();
    classBundles_.clear();
    fileList_.clear();
    // The folder has to exist before the files are written below.
    if (!config_.applicationFolder.empty() && !wrap_FileExists(config_.applicationFolder))
        wrap_CreateFolders(PFileURLFromPath(config_.applicationFolder), true);
    // Writing the emptied maps clears old lines from the files, because updateCache() only
    // appends.
    writeFileList();
    writeClassCache();
    const std::vector<std::string> found = findCandidates(defaultSearchFolders());
    updateCache({found.begin(), found.end()});
}

bool VST3Format::scanChanges()
{
    const ScanChanges changes = ScanChanges::between(fileList_, findCandidates(defaultSearchFolders()));
    if (!changes.any())
        return false;
    for (const std::string& path : changes.forget)
        forgetBundle(path);
    // Both files are rewritten before updateCache() appends to them. An old file-list line left in
    // place would win over the new one at the next start, since readFileList() keeps the first.
    writeClassCache();
    writeFileList();
    updateCache(changes.probe);
    return true;
}

// Expects a class id that is not yet in classBundles_; takeProbe() checks this. Map and file get
// the record together, so no full rewrite is needed after a probe.
void VST3Format::addRecord(const VST3ClassRecord& record)
{
    classes_.emplace(record.bundlePath, record);
    classBundles_[record.classId] = record.bundlePath;
    scanfiles::append(classCachePath_, record.line());
}

VST3Format::ProbeOutcome VST3Format::probeBundle(const std::string& path)
{
    // Failed probes count too.
    ++probes_;
    return config_.prober ? config_.prober(path) : probeInProcess(path);
}

// Reports failure by throwing, with separate types for a failure that has a text and one that has
// none. Nothing is added to the class maps in either case.
void VST3Format::takeProbe(const std::string& path, ScanPass& pass)
{
    Log::write(Log::Level::Info, path);
    ProbeOutcome outcome = probeBundle(path);
    if (!outcome.ok) {
        if (!outcome.standard)
            throw UnknownProbe{};
        throw VST3LoadingException(outcome.problem);
    }
    // Noted before duplicates are sorted out, so a bundle whose classes are all known already
    // still leads to a summary for the user.
    if (!outcome.records.empty())
        pass.gaveRecords();
    for (VST3ClassRecord& r : outcome.records) {
        // The probe speaks only for the bundle it was given.
        r.bundlePath = path;
        // The first bundle to bring a class id keeps it. addRecord() enters the id at once, so a
        // repeat within the same bundle is caught as well.
        if (classBundles_.count(r.classId)) {
            pass.duplicate(r.classId, path);
            continue;
        }
        addRecord(r);
        pass.added();
    }
}

void VST3Format::updateCache(const std::set<std::string>& paths)
{
    // Cleared even when there is nothing to probe, so an earlier summary does not linger.
    lastSummary_.clear();
    if (paths.empty())
        return;
    Log::info("Updating VST3 cache .. in %s with %zu new entries.", classCachePath_.c_str(), paths.size());
    ScanPass pass({"VST3", "Updating VST3 plugins cache", "Processing : ", true}, paths.size());
    pass.run(
        paths,
        [this](const std::string& path, const CandidateStatus& status) {
            // The entry stays when the probe fails. A listed path without classes therefore marks
            // a bundle that failed or gave nothing new.
            fileList_[path] = status;
            scanfiles::append(fileListPath_, fileListLine(path, status));
        },
        [this, &pass](const std::string& path) { takeProbe(path, pass); });
    const std::string summary = pass.finish();
    // If no bundle gave records, the pass is still finished but the user gets no message and
    // lastSummary_ stays empty.
    if (pass.gaveAnyRecords()) {
        lastSummary_ = shownSummary(summary);
        UserMessenger::message(lastSummary_, UserMessenger::Information);
    }
}

std::string VST3Format::shownSummary(const std::string& summary)
{
    return ScanPass::shortened(summary);
}

// Asks the prober directly and leaves the maps and cache files as they are; only the probe counter
// changes.
std::vector<PluginDescription> VST3Format::probe(const std::string& candidate)
{
    ProbeOutcome outcome = probeBundle(candidate);
    if (!outcome.ok)
        throw VST3LoadingException(outcome.standard ? outcome.problem
                                                    : "Unknown exception while querying " + candidate +
                                                          ". It will not be used.");
    std::vector<PluginDescription> out;
    for (const VST3ClassRecord& r : outcome.records) {
        PluginDescription d;
        d.typeId = r.classId;
        d.name = r.name;
        d.vendor = r.vendor;
        d.bundlePath = candidate;
        // Any value other than 1 is treated as not an instrument, as in buildMenus().
        d.isInstrument = r.instrument == 1;
        d.inputs = r.inputs;
        d.outputs = r.outputs;
        d.usesIOConfig = r.channelCountsKnown != 0;
        out.push_back(std::move(d));
    }
    return out;
}

std::unique_ptr<Nodlet> VST3Format::createModule(const PluginDescription& d)
{
    return std::make_unique<NodletVST3>(d.typeId, d.name, d.vendor, d.bundlePath);
}

void VST3Format::buildMenus(PalettePaths& palettePaths, const AddEntry& add)
{
    for (const auto& [path, r] : classes_) {
        std::string palette = std::string(r.instrument == 1 ? "VST3 Instruments\t" : "VST3\t") + r.vendor + "\t" +
                              r.name;
        std::string display = r.name;
        // The counts go in before the clash check, so that the path compared is the final one.
        if (r.channelCountsKnown)
            PalettePaths::addCounts(r.inputs, r.outputs, palette, display);
        if (palettePaths.contains(palette)) {
            // The number is found for the palette path and reused for the display name, so both
            // carry the same suffix.
            const int k = palettePaths.freeSuffix(palette);
            palette = PalettePaths::suffixed(palette, k);
            display = PalettePaths::suffixed(display, k);
        }
        // Entered at once, so that a later class with the same path sees the clash.
        palettePaths.insert(palette);
        PluginDescription made;
        made.typeId = r.classId;
        made.name = display;
        made.vendor = r.vendor;
        made.bundlePath = path;
        add(FactoryEntry(r.classId, display, palette, r.vendor, 0), made);
    }
}

// Clears memory only; the cache files remain, and a following start() can read them again.
void VST3Format::forget()
{
    classes_.clear();
    classBundles_.clear();
    fileList_.clear();
}

} // namespace tarvik
