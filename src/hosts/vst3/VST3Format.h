#pragma once
#include "hosts/common/CachedPluginFactory.h"
#include "hosts/common/CachedPluginFormat.h"
#include "hosts/common/PluginScanner.h"
#include "hosts/common/ScanCache.h"
#include "hosts/vst3/VST3ClassRecord.h"
#include "model/registry/FactoryEntry.h"
#include "model/registry/FactorySetup.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tarvik {

// The VST 3 plug-ins as a format of CachedPluginFactory: every audio-module
// class of the ".vst3" bundles in the search folders is one module type
// (its class id in registry form), listed under "VST3\t<vendor>\t<name>" or
// "VST3 Instruments\t...". Each bundle is probed once (by the prober, normally in
// a child process) and the result kept in "vst3_x64.cache" (one line per
// class) and "vst3filelist_x64.cache" (path:size:mtime per probed bundle) in
// the application folder; later starts probe only new or changed bundles. A
// bundle is entered in the file list before it is probed, so one that takes
// its probe down is not probed again until it changes. The scan runs
// through PluginScanner.
//
// Threads: GUI thread only; no lock.
class VST3Format : public CachedPluginFormat {
public:
    // What one probe gave: the records, or why it failed.
    struct ProbeOutcome {
        bool ok = true;
        std::vector<VST3ClassRecord> records;
        std::string problem;    // failed: the text for the summary
        bool standard = true;   // failed by a standard exception (or a crash, a hang)
    };
    using Prober = std::function<ProbeOutcome(const std::string& bundlePath)>;
    struct Config {
        std::string applicationFolder;  // empty: no caches ("VST3 caches location fallback")
        std::vector<std::string> searchFolders;
        Prober prober;
    };

    // "~/.vst3", then "/usr/local/lib/vst3" and "/usr/lib/vst3" or, when
    // set, the folders of $NODLET_VST3_FOLDERS (colon-separated); the user's
    // application folder; the probe in a child process.
    static Config standardConfig();
    // The registry's source of a factory of this format, made with
    // standardConfig().
    static FactorySource source();
    // The probe in this process (tests; the probe program).
    static ProbeOutcome probeInProcess(const std::string& bundlePath);
    // The probe in a child process through the runner: a crash, a hang or
    // an answer out of bounds there is a failed probe here.
    static ProbeOutcome probeInChild(const ProbeRunner& runner, const std::string& bundlePath);

    static constexpr const char* kFoldersVariable = "NODLET_VST3_FOLDERS";
    static constexpr const char* kClassCacheName = "vst3_x64.cache";
    static constexpr const char* kFileListName = "vst3filelist_x64.cache";
    static constexpr size_t kMaxCacheLines = 100000;
    static constexpr size_t kMaxLineLength = 16384;

    explicit VST3Format(Config config);
    ~VST3Format() override;
    VST3Format(const VST3Format&) = delete;
    VST3Format& operator=(const VST3Format&) = delete;

    // CachedPluginFormat.
    void start() override;
    void scanAll() override;
    // True when bundles were added, changed or removed since the last look.
    bool scanChanges() override;
    void buildMenus(PalettePaths& used, const AddEntry& add) override;
    void forget() override;
    const char* listedName() const override { return "VST3Factory"; }

    const std::string& classCachePath() const { return classCachePath_; }
    const std::string& fileListPath() const { return fileListPath_; }
    const std::multimap<std::string, VST3ClassRecord>& classes() const { return classes_; }
    const std::map<std::string, CandidateStatus>& fileList() const { return fileList_; }
    // The last scan's summary as shown to the user (empty when none was).
    const std::string& lastSummary() const { return lastSummary_; }
    int32_t probesRun() const { return probes_; }

    // The shown form of a summary: from 256 characters on, its first 225 and
    // "... [more in nodlet.log file]".
    static std::string shownSummary(const std::string& summary);

    // PluginFormat.
    std::string formatName() const override { return "vst3"; }
    std::vector<std::string> defaultSearchFolders() const override { return config_.searchFolders; }
    // Every ".vst3" bundle below the folders (none inside another), in path
    // order.
    std::vector<std::string> findCandidates(const std::vector<std::string>& folders) const override;
    // The bundle's classes through the prober; a failed probe throws its
    // summary text.
    std::vector<PluginDescription> probe(const std::string& candidate) override;
    // A NodletVST3, named "<display name>_<n>" by the factory (n counts the
    // requests of the type).
    std::unique_ptr<Nodlet> createModule(const PluginDescription& description) override;

private:
    // Drops the classes and file-list lines of bundles with a damaged cache
    // record, so that the folder check probes them again.
    void forgetDamagedBundles();
    std::set<std::string> damagedBundles_;
    void readClassCache();
    void readFileList();
    void writeClassCache() const;
    void writeFileList() const;
    static std::string fileListLine(const std::string& path, const CandidateStatus& status);
    void forgetBundle(const std::string& path);
    void updateCache(const std::set<std::string>& paths);
    ProbeOutcome probeBundle(const std::string& path);
    void takeProbe(const std::string& path, ScanPass& pass);
    void addRecord(const VST3ClassRecord& record);

    Config config_;
    std::string classCachePath_;
    std::string fileListPath_;
    std::multimap<std::string, VST3ClassRecord> classes_;
    std::map<std::string, std::string> classBundles_;
    std::map<std::string, CandidateStatus> fileList_;
    std::string lastSummary_;
    int32_t probes_ = 0;
};

// The registry's factory of VST 3 plug-ins.
using VST3Factory = FormatFactory<VST3Format>;

} // namespace tarvik
