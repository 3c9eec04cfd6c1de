#pragma once
#include "hosts/au/AUInfo.h"
#include "hosts/common/CachedPluginFactory.h"
#include "hosts/common/CachedPluginFormat.h"
#include "hosts/common/ProbeRunner.h"
#include "model/registry/FactoryEntry.h"
#include "model/registry/FactorySetup.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tarvik {

class NodletAU;
class PAUUnit;
class ProbeReport;
struct PAUComponent;

// The unit layer's units as a format of CachedPluginFactory: it lists the
// installed components of six types, probes each new or changed one once
// for the channel layouts it accepts, keeps what it learnt in
// "au_x64.cache" and keeps units that crashed the program while probed in
// "au_x64_blacklist.cache" (written before a probe, cleared after one that
// gave a layout). Every layout is one palette entry and module id. The
// pass runs through PluginScanner.
//
// Threads: GUI thread only; no lock.
class AUFormat : public CachedPluginFormat {
public:
    // The first application folder ("$XDG_DATA_HOME/Tarvik/Nodlet").
    static std::string standardFolder();
    // An empty folder keeps no file. Units are probed in child processes
    // through the runner; without its program they are probed here, where
    // a crashing unit ends the program (and the blacklist keeps it out from
    // the next start on).
    explicit AUFormat(const std::string& applicationFolder = standardFolder(), ProbeRunner runner = ProbeRunner());
    ~AUFormat() override;
    // The registry's source: a factory of this format keeping its caches in
    // the folder, with its older ids.
    static FactorySource source(const std::string& applicationFolder);

    // CachedPluginFormat: start reads the caches and updates them, or
    // probes every unit when there is no cache.
    void start() override;
    void scanAll() override { resetCache(); }
    bool scanChanges() override { return internalUpdate(); }
    void buildMenus(PalettePaths& used, const AddEntry& add) override;
    // "<unit name>_<n>".
    void nameModule(Nodlet& module, const FactoryEntry& entry, int32_t n) override;
    void forget() override { _auInfos.clear(); }
    std::map<std::string, std::string> olderIds() const override;

    bool internalUpdate();
    // How many comparisons of two units' keys the updates have made (GUI
    // thread).
    static uint64_t unitKeyComparisons();
    void resetCache();
    void saveCache();
    void saveBlacklist();
    void probeNewUnits(std::vector<AUComponentInfo> units);
    // One component's layouts (instance opened, never initialised). The
    // probe runner calls it in its child process.
    static void probeUnit(const PAUComponent& component, std::vector<AUInfo>& results);
    // The probe program's side ("au" in its format table): the candidate
    // names a bundle and one of its components (probeCandidate); every
    // layout is reported as its cache line.
    static void reportProbe(const std::string& candidate, ProbeReport& report);
    static std::string probeCandidate(const PAUComponent& component);
    // The layouts of the unit a candidate names, probed here.
    static void probeNamed(const std::string& candidate, std::vector<AUInfo>& results);
    static constexpr const char* kProbeFormat = "au";
    static void tryLayouts(PAUUnit& unit, const AUInfo& base, const std::vector<std::pair<int32_t, int32_t>>& candidates,
                           std::vector<AUInfo>& results);
    static void listComponents(uint32_t type, std::vector<AUComponentInfo>& out);

    // PluginFormat: a candidate is a component of a bundle in the unit
    // folders (probeCandidate); a description's type id is its module id.
    std::string formatName() const override { return kProbeFormat; }
    std::vector<std::string> defaultSearchFolders() const override;
    std::vector<std::string> findCandidates(const std::vector<std::string>& folders) const override;
    std::vector<PluginDescription> probe(const std::string& candidate) override;
    std::unique_ptr<Nodlet> createModule(const PluginDescription& description) override;

    const std::multimap<uint32_t, AUInfo>& infos() const { return _auInfos; }
    const std::vector<AUComponentInfo>& blacklist() const { return _blacklist; }
    const std::string& cachePath() const { return _cachePath; }
    const std::string& blacklistPath() const { return _blacklistPath; }

    // Largest cache and blacklist files read; lines past these are dropped.
    static constexpr size_t kMaxCacheLines = 65536;
    static constexpr size_t kMaxLineBytes = 4096;

private:
    using Layouts = std::vector<std::pair<int32_t, int32_t>>;
    static AUInfo unitBase(const PAUComponent& component);
    // The layouts of a unit without a channel table, and of one with a
    // table of size bytes.
    static void untabledLayouts(PAUUnit& unit, const AUInfo& base, std::vector<AUInfo>& records);
    static void tabledLayouts(PAUUnit& unit, const AUInfo& base, uint32_t size, std::vector<AUInfo>& records);
    // One table entry: layouts taken as they are, and layouts to test.
    static void entryLayouts(int32_t in, int32_t out, Layouts& fixed, Layouts& candidates);
    // An entry of a wildcard input count of at most n (and output count of
    // at most m when out is a wildcard too).
    static void wildInputLayouts(int32_t n, int32_t m, int32_t out, Layouts& candidates);
    void readCache();
    void readBlacklist();
    void probeOutside(const PAUComponent& component, const AUComponentInfo& unit, std::vector<AUInfo>& results);

    std::multimap<uint32_t, AUInfo> _auInfos;
    std::string _cachePath, _blacklistPath;
    std::vector<AUComponentInfo> _blacklist;
    int64_t _probeCount = 0;
    bool _useBlacklist = true;
    ProbeRunner runner_;
};

// The registry's factory of units.
using AUFactory = FormatFactory<AUFormat>;

} // namespace tarvik
