/*
 * Finds VST 2.x bundles on disk, has each new or changed one probed by a runner, and keeps the
 * results in the cache files and maps. start() either loads the caches and scans for changes or,
 * when files are missing, scans everything. Both scans list the bundles into bundleRoots_, rewrite
 * the cache files without the outdated entries and then call updateCache, which appends one line
 * at a time. queryPlugin is the common way to the runner for scans and for probe(), and
 * createModule builds a module from a description.
 */
#include "hosts/vst2/VSTFormat.h"

#include "hosts/common/PluginScanner.h"
#include "hosts/vst2/NodletVST.h"
#include "hosts/vst2/VSTLoadingException.h"
#include "hosts/vst2/VSTProbe.h"
#include "model/context/UserMessenger.h"
#include "model/names/InstanceNameCounter.h"
#include "platform/folders/Folders.h"
#include "platform/preferences/Settings.h"
#include "util/Log.h"
#include "util/SettingNames.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace tarvik {

namespace {

// The root is depth 0, so folders down to 32 levels below it are entered. kMaxListed limits the
// names taken from one folder as well as the bundles found in total.
constexpr size_t kMaxListedPath = 2047;
constexpr int kMaxListedDepth = 32;
constexpr size_t kMaxListed = 100000;

// An empty path counts as missing, so start() does a full scan when no cache paths could be set.
bool pathExists(const std::string& path)
{
    struct stat info;
    return !path.empty() && ::stat(path.c_str(), &info) == 0;
}

bool isAbsoluteFolderPath(const std::string& path)
{
    struct stat info;
    return !path.empty() && path[0] == '/' && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string trimTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Every "*.so" below folder; links are followed, each folder (device and
// inode) entered once, so a link loop ends.
void listBundleFolder(const std::string& folder, const std::string& root, int depth,
                std::set<std::pair<dev_t, ino_t>>& visited, std::map<std::string, std::string>& out)
{
    struct stat info;
    if (depth > kMaxListedDepth || ::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return;
    // visited is shared by the roots of one listing: a folder inside two roots is listed under the
    // one that comes first, and that root is stored with its bundles.
    if (!visited.insert({info.st_dev, info.st_ino}).second)
        return;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    // The names are collected and the folder closed before going deeper, so the recursion does not
    // hold one open folder per level.
    std::vector<std::string> names;
    while (dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        names.emplace_back(e->d_name);
        if (names.size() > kMaxListed)
            break;
    }
    ::closedir(dir);
    // Byte order, so that a folder reached twice is always taken under the same path.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        if (out.size() >= kMaxListed)
            return;
        const std::string path = folder + "/" + name;
        // stat follows links, so a link to a bundle is listed under the link's own path, and a
        // dangling link is skipped.
        if (path.size() > kMaxListedPath || ::stat(path.c_str(), &info) != 0)
            continue;
        if (S_ISDIR(info.st_mode))
            listBundleFolder(path, root, depth + 1, visited, out);
        else if (S_ISREG(info.st_mode) && name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0)
            out.emplace(path, root);
    }
}

int32_t intSettingOr(const std::string& key, int32_t fallback)
{
    // Starts as the fallback, which therefore stands when the setting does not supply a value.
    int32_t value = fallback;
    readConfigIntValue(key, value);
    return value;
}

} // namespace

VSTFormat::Options VSTFormat::Options::standard()
{
    Options o;
    o.cacheFolder = scanfiles::applicationFolder();
    // The environment's list replaces the system folders (tests start the
    // program with none).
    if (const char* folders = std::getenv(kFoldersVariable))
        o.systemFolders = scanfiles::folderList(folders);
    return o;
}

FactorySource VSTFormat::source()
{
    FactorySource s;
    s.make = [] { return new VSTFactory(Options::standard()); };
    // The cast holds because make above creates exactly this type.
    s.aliases = [](NodletFactory* f) { return static_cast<VSTFactory*>(f)->getIdAliases(); };
    return s;
}

VSTFormat::VSTFormat(Options options)
    : options_(std::move(options))
    , runner_(options_.probeProgram, options_.probeLimits)
{
    Log::info("VSTFactory init");
    if (intSettingOr(setting::VST_debug, 2) == 1) {
        Log::info("VST Plugin debugging turned on, THIS MIGHT slow down Nodlet!");
        NodletVST::debugLogging.store(true, std::memory_order_relaxed);
    }
    readConfigStringValue(setting::VST_path, vstFolder);
    // A relative or empty setting is not used as a folder; defaultFolder() picks a replacement.
    if (vstFolder.empty() || vstFolder[0] != '/')
        vstFolder = defaultFolder();

    if (!options_.cacheFolder.empty()) {
        const std::string folder = trimTrailingSlashes(options_.cacheFolder);
        // The three paths stay empty without a cache folder. The save methods then skip their
        // files, and start() scans everything on each start.
        cachePath = folder + "/" + kCacheName;
        fileList2Path = folder + "/" + kFileList2Name;
        fileListPath = folder + "/" + kFileListName;
        // The caches are written from the first scan on, also on a first start.
        if (!pathExists(folder) && !wrap_CreateFolders(PFileURLFromPath(folder), true))
            Log::error("VST caches folder %s cannot be made", folder.c_str());
    } else {
        Log::error("VST caches location fallback");
    }
}

VSTFormat::~VSTFormat() = default;

void VSTFormat::start()
{
    // The cache needs one of the two file lists beside it. Without one, there is nothing to tell
    // which bundles changed since the records were made.
    if (!pathExists(cachePath) || (!pathExists(fileList2Path) && !pathExists(fileListPath))) {
        scanAll(vstFolder);
        return;
    }
    readCache();
    if (pathExists(fileListPath)) {
        readFileList(fileListPath, ':');
    } else {
        readFileList(fileList2Path, ',');
        // Writes both lists from the one just read, so that the file missing here exists again and
        // later appends extend a complete list.
        saveFileListCache();
    }
    // Comes after the file list is loaded, which would otherwise bring the damaged bundles back,
    // and before scanChanges, which sees them as new because their entries are gone.
    forgetDamagedBundles();
    if (intSettingOr(setting::VST_alwaysScan, 2) == 2)
        scanChanges();
}

void VSTFormat::scanAll()
{
    vstFolder = defaultFolder();
    scanAll(vstFolder);
}

void VSTFormat::forget()
{
    records.clear();
    knownTypeIds.clear();
    fileList.clear();
    uniqueIdAliases.clear();
}

void VSTFormat::nameModule(Nodlet& module, const FactoryEntry& entry, int32_t n)
{
    module.requestRename(InstanceNameCounter::instanceName(entry.getDisplayName(), n));
}

std::string VSTFormat::currentIdOf(const std::string& typeId) const
{
    const auto alias = uniqueIdAliases.find(typeId);
    return alias == uniqueIdAliases.end() ? std::string() : alias->second;
}

// Tries the setting, then the first entry of VST_PATH, then HOME, and takes the first absolute
// folder. The result has no trailing slash and need not exist; it is empty when no source gives
// one.
std::string VSTFormat::defaultFolder()
{
    std::string folder;
    readConfigStringValue(setting::VST_path, folder);
    if (!folder.empty() && folder[0] == '/')
        return trimTrailingSlashes(folder);
    if (!folder.empty())
        Log::error("VST.path \"%s\" is no absolute folder; it is not searched", folder.c_str());
    // The first entry of $VST_PATH, else the user's own folder.
    if (const char* list = std::getenv("VST_PATH")) {
        // "/opt/vst/:/usr/lib/vst" gives "/opt/vst". If the first entry is relative, the later
        // ones are not tried and HOME comes next.
        std::string first(list, std::strcspn(list, ":"));
        if (!first.empty() && first[0] == '/')
            return trimTrailingSlashes(first);
    }
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return trimTrailingSlashes(std::string(home)) + "/.vst";
    Log::error("VST plug-ins location fallback");
    writeConfigStringValue(setting::VST_path, "");
    return {};
}

std::vector<std::string> VSTFormat::roots(const std::string& first) const
{
    std::vector<std::string> out;
    std::set<std::string> seen;
    auto add = [&](const std::string& folder) {
        // Absolute folders only: an empty or relative text never widens the search.
        if (!isAbsoluteFolderPath(folder))
            return;
        char resolved[PATH_MAX];
        // Links and different spellings of one folder resolve to the same key, so it is searched
        // once, under the spelling given first. If it cannot be resolved, its own text is the key.
        const std::string key = ::realpath(folder.c_str(), resolved) ? std::string(resolved) : folder;
        if (seen.insert(key).second)
            out.push_back(trimTrailingSlashes(folder));
    };
    add(first);
    for (const std::string& f : options_.systemFolders)
        add(f);
    return out;
}

std::map<std::string, std::string> VSTFormat::listBundles(const std::string& first) const
{
    std::map<std::string, std::string> out;
    std::set<std::pair<dev_t, ino_t>> visited;
    for (const std::string& root : roots(first))
        listBundleFolder(root, root, 0, visited, out);
    return out;
}

std::vector<std::string> VSTFormat::defaultSearchFolders() const
{
    return roots(vstFolder);
}

std::vector<std::string> VSTFormat::findCandidates(const std::vector<std::string>& folders) const
{
    // The map sorts the paths and holds each once, so the result has a fixed order whatever order
    // the folders come in, apart from folders that overlap.
    std::map<std::string, std::string> found;
    std::set<std::pair<dev_t, ino_t>> visited;
    for (const std::string& folder : folders)
        if (isAbsoluteFolderPath(folder))
            listBundleFolder(trimTrailingSlashes(folder), trimTrailingSlashes(folder), 0, visited, found);
    std::vector<std::string> out;
    for (const auto& [path, root] : found)
        out.push_back(path);
    return out;
}

void VSTFormat::scanAll(const std::string& folder)
{
    records.clear();
    fileList.clear();
    knownTypeIds.clear();
    // The maps are empty here, so this empties the files too. It must precede updateCache, which
    // only appends: old lines would otherwise stay beside the new ones.
    saveFileListCache();
    saveCache();
    bundleRoots_ = listBundles(folder);
    std::set<std::string> all;
    for (const auto& [path, root] : bundleRoots_)
        all.insert(path);
    updateCache(all);
}

bool VSTFormat::scanChanges()
{
    bundleRoots_ = listBundles(vstFolder);
    std::vector<std::string> found;
    for (const auto& [path, root] : bundleRoots_)
        found.push_back(path);
    const ScanChanges changes = ScanChanges::between(fileList, found);
    if (!changes.any())
        return false;
    for (const std::string& path : changes.forget) {
        // A bundle can have several records, one for each type it offers, so the search repeats
        // until none is left. The type id is released before the record that holds it is erased;
        // otherwise updateCache would take the bundle's new records for duplicates.
        for (auto it = records.find(path); it != records.end(); it = records.find(path)) {
            knownTypeIds.erase(it->second.typeId);
            records.erase(it);
        }
        fileList.erase(path);
    }
    // Saved before probing, so that the lines updateCache appends land in files that no longer
    // hold the forgotten bundles.
    saveCache();
    saveFileListCache();
    updateCache(changes.probe);
    return true;
}

// Appends the records of one bundle to out, or throws: VSTLoadingException with the runner's text
// for an ordinary failure, UnknownProbe for one without a standard error. probe() turns the latter
// into a VSTLoadingException, while updateCache has no handler of its own and leaves both to
// ScanPass.
void VSTFormat::queryPlugin(const std::string& path, std::vector<VSTCacheRecord>& out)
{
    // Counted before the run, so failed probes count as well.
    ++probes_;
    const ProbeResult result = runner_.run(formatName(), path);
    if (!result.ok()) {
        if (!result.standardError)
            throw UnknownProbe{};
        throw VSTLoadingException(result.text);
    }
    auto root = bundleRoots_.find(path);
    for (const std::string& line : result.records) {
        VSTCacheRecord r;
        // A record of another bundle is none the probe could have made.
        if (!VSTCacheRecord::parse(line, r) || r.bundlePath != path)
            continue;
        // The folder is worked out again from the root the bundle was listed under. A bundle that
        // was not part of a listing, which can happen through probe(), keeps the folder given in
        // the record.
        if (root != bundleRoots_.end())
            r.subFolder = VSTProbe::subFolderOf(path, root->second);
        out.push_back(std::move(r));
    }
}

void VSTFormat::updateCache(const std::set<std::string>& bundles)
{
    // Reset ahead of the early return, so an empty set clears them too.
    NodletVST::loadingUniqueId = 0;
    NodletVST::loadingBundlePath.clear();
    if (bundles.empty())
        return;
    ScanPass pass({"VST", "Updating VST plugins cache"}, bundles.size());
    Log::info("Updating VST cache .. in %s with %zu new entries.", cachePath.c_str(), bundles.size());
    Log::info("dll,longId,uniqueID,vendor,effname,product,numParams,numInputs,numOutputs,isSynth,canReceiveMidi,"
              "canSendMidi,canSendVstTimeInfo,canReceiveVstTimeInfo,canReplace");
    pass.run(
        bundles,
        [this](const std::string& path, const CandidateStatus& status) {
            // Written before the plug-in is loaded, so that a probe that
            // takes everything down still leaves the bundle known.
            const VSTFileListRecord r{status.size, status.modTime};
            // Map and both files get the entry together, so the next start, whichever list it
            // reads, sees this size and time and does not take the bundle for new.
            fileList[path] = r;
            scanfiles::append(fileList2Path, VSTFileListRecord::line(path, r, ','));
            scanfiles::append(fileListPath, VSTFileListRecord::line(path, r, ':'));
        },
        [this, &pass](const std::string& path) {
            std::vector<VSTCacheRecord> found;
            queryPlugin(path, found);
            for (const VSTCacheRecord& r : found) {
                // Reported before the duplicate check: a bundle whose types are all known still
                // counts as having given records, and the summary message appears.
                pass.gaveRecords();
                // The first bundle to offer a type id keeps it; a later one is reported as a
                // duplicate and gets no record.
                if (knownTypeIds.count(r.typeId)) {
                    pass.duplicate(r.uniqueIdText, path);
                    continue;
                }
                addRecord(r);
                // Written as soon as it is found, so a scan that is broken off keeps the records
                // gathered up to then.
                scanfiles::append(cachePath, r.line());
                pass.added();
            }
        });
    lastSummary_ = shortenSummary(pass.finish());
    if (pass.gaveAnyRecords())
        UserMessenger::message(lastSummary_, UserMessenger::Information);
}

std::string VSTFormat::shortenSummary(std::string summary)
{
    return ScanPass::shortened(std::move(summary));
}

// Maps older ids to current ones: the aliases gathered from the records, plus ten fixed entries
// for one identifier. For n = 2, "1886151033_0_2" leads to "1886151033_2_2". A fixed entry
// replaces an alias with the same key.
std::map<std::string, std::string> VSTFormat::olderIds() const
{
    std::map<std::string, std::string> out = uniqueIdAliases;
    for (int n : {1, 2, 4, 6, 8, 10, 12, 14, 16, 18}) {
        const std::string count = std::to_string(n);
        out["1886151033_0_" + count] = "1886151033_" + count + "_" + count;
    }
    return out;
}

// Describes what one candidate offers without touching the maps or the cache files. Failures reach
// the caller as VSTLoadingException, and a plug-in without a name of its own is listed under its
// bundle name.
std::vector<PluginDescription> VSTFormat::probe(const std::string& candidate)
{
    std::vector<VSTCacheRecord> found;
    try {
        queryPlugin(candidate, found);
    } catch (const UnknownProbe&) {
        throw VSTLoadingException("Unknown exception while querying " + candidate + ". It will not be used.");
    }
    std::vector<PluginDescription> out;
    for (const VSTCacheRecord& r : found) {
        PluginDescription d;
        d.typeId = r.typeId;
        d.name = r.pluginName.empty() ? r.bundleName : r.pluginName;
        d.vendor = r.vendor;
        d.bundlePath = r.bundlePath;
        d.category = r.subFolder;
        d.inputs = r.numIns;
        d.outputs = r.numOuts;
        d.isInstrument = r.isSynth;
        d.usesIOConfig = r.hasIOConfig == 1;
        out.push_back(std::move(d));
    }
    return out;
}

std::unique_ptr<Nodlet> VSTFormat::createModule(const PluginDescription& d)
{
    auto module = std::make_unique<NodletVST>(d.typeId, d.name, d.vendor, d.bundlePath);
    if (d.usesIOConfig) {
        // A count of -1 on either side means there is no fixed pair to set, so the configuration
        // is switched off and the counts passed as 0. With 2 and 2 the module gets exactly these.
        // A description without a configuration leaves the module as constructed.
        if (d.inputs == -1 || d.outputs == -1)
            module->setIOConfig(false, 0, 0);
        else
            module->setIOConfig(true, d.inputs, d.outputs);
    }
    return module;
}

} // namespace tarvik
