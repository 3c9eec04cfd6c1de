#pragma once
#include "hosts/common/CachedPluginFactory.h"
#include "hosts/common/CachedPluginFormat.h"
#include "hosts/common/ProbeRunner.h"
#include "hosts/common/ScanCache.h"
#include "hosts/vst2/VSTCacheRecord.h"
#include "model/registry/FactoryEntry.h"
#include "model/registry/FactorySetup.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tarvik {

// The VST 2.x plug-ins (Linux shared objects "*.so") as a format of
// CachedPluginFactory: it lists the bundles under its search roots
// ("VST.path", then the system's VST folders), probes each new or changed
// bundle once in a child process (nodlet-probe), keeps what it learned in
// three cache files so that a start with unchanged bundles loads no
// plug-in, makes one palette entry per probed plug-in configuration and a
// NodletVST for one. A bundle whose probe failed, crashed or hung keeps its
// file-list line and stays out of the palette until it changes or "&Scan
// plugins" runs. The pass runs through PluginScanner.
//
// Threads: GUI thread only (the registry's); probing blocks it while the
// progress dialog is up.
class VSTFormat : public CachedPluginFormat {
public:
    struct Options {
        // The first application folder; empty: no caches, a full scan at
        // every start.
        std::string cacheFolder;
        std::string probeProgram = ProbeRunner::defaultProgram();
        ProbeRunner::Limits probeLimits;
        // Searched after the folder of "VST.path", in this order.
        std::vector<std::string> systemFolders = {"/usr/local/lib/vst", "/usr/local/lib/lxvst", "/usr/lib/vst",
                                                  "/usr/lib/lxvst"};
        // The first application folder of the user ($XDG_DATA_HOME/Tarvik/Nodlet);
        // $NODLET_VST_FOLDERS, when set, in place of the system folders.
        static Options standard();
    };

    explicit VSTFormat(Options options = Options::standard());
    ~VSTFormat() override;

    // The registry's source of a factory of this format (with its aliases).
    static FactorySource source();

    static constexpr const char* kCacheName = "vst_x64.cache";
    static constexpr const char* kFileList2Name = "vstfilelist2_x64.cache";
    static constexpr const char* kFileListName = "vstfilelist_x64.cache";
    static constexpr const char* kFoldersVariable = "NODLET_VST_FOLDERS";
    static constexpr const char* kMoreInLog = "... [more in nodlet.log file]";

    // CachedPluginFormat.
    void start() override;
    // "VST.path" read again, every bundle probed.
    void scanAll() override;
    bool scanChanges() override;
    void buildMenus(PalettePaths& used, const AddEntry& add) override;
    void nameModule(Nodlet& module, const FactoryEntry& entry, int32_t n) override;
    void forget() override;
    std::map<std::string, std::string> olderIds() const override;
    std::string currentIdOf(const std::string& typeId) const override;
    const char* listedName() const override { return "VSTFactory"; }

    // PluginFormat.
    std::string formatName() const override { return "vst2"; }
    std::vector<std::string> defaultSearchFolders() const override;
    std::vector<std::string> findCandidates(const std::vector<std::string>& folders) const override;
    std::vector<PluginDescription> probe(const std::string& candidate) override;
    std::unique_ptr<Nodlet> createModule(const PluginDescription& description) override;

    // "VST.path" when it is an absolute folder, else the first entry of
    // $VST_PATH, else ~/.vst; empty (and "VST.path" emptied, an error line)
    // when there is none.
    std::string defaultFolder();
    void scanAll(const std::string& folder);
    void updateCache(const std::set<std::string>& bundles);
    // Probes one bundle in the probe program; throws VSTLoadingException
    // (failed, crashed, timed out) with the summary's text.
    void queryPlugin(const std::string& path, std::vector<VSTCacheRecord>& out);
    void saveCache();
    void saveFileListCache();

    // The text the last cache update showed or would have shown.
    const std::string& lastSummary() const { return lastSummary_; }
    // Cuts a summary of 256 characters or more to 225 and kMoreInLog.
    static std::string shortenSummary(std::string summary);

    const std::multimap<std::string, VSTCacheRecord>& getRecords() const { return records; }
    const std::map<std::string, VSTFileListRecord>& getFileList() const { return fileList; }
    const std::string& getVstFolder() const { return vstFolder; }
    // Bundles probed since construction (every probe, failed ones too).
    int32_t probeCount() const { return probes_; }

private:
    // Every "*.so" below the roots (first, then the system folders), by
    // path; each path mapped to the root it was found under.
    std::map<std::string, std::string> listBundles(const std::string& first) const;
    std::vector<std::string> roots(const std::string& first) const;
    void readCache();
    // Drops the records and file-list lines of bundles with a damaged cache
    // record, so that the change scan probes them again.
    void forgetDamagedBundles();
    void readFileList(const std::string& path, char separator);
    void addRecord(const VSTCacheRecord& record);

    Options options_;
    ProbeRunner runner_;

    std::multimap<std::string, VSTCacheRecord> records;
    std::map<std::string, std::string> knownTypeIds;
    std::set<std::string> damagedBundles;
    std::map<std::string, VSTFileListRecord> fileList;
    std::map<std::string, std::string> uniqueIdAliases;
    std::string cachePath, fileList2Path, fileListPath;
    std::string vstFolder;
    // The root each listed bundle was found under (for its sub-folder).
    std::map<std::string, std::string> bundleRoots_;
    std::string lastSummary_;
    int32_t probes_ = 0;
};

// The registry's factory of VST 2.x plug-ins.
using VSTFactory = FormatFactory<VSTFormat>;

} // namespace tarvik
