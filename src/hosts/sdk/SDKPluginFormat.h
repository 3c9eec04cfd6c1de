#pragma once
#include "hosts/common/CachedPluginFactory.h"
#include "hosts/common/CachedPluginFormat.h"
#include "model/registry/FactorySetup.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tarvik {

// The module bundles built against our own C interface: they live in the
// "plugins" folder of the base folder ("Application.baseDir"), at any
// depth, as "<Name>.bundle" folders; a probe loads one, asks it for its
// module types (getNumNodlets, fillNodletInfo) and lets it go again; a
// module for a type is a NodletPlug. As a format of CachedPluginFactory it
// keeps no scan file: every scan asks every bundle again, and the palette
// has one entry per type a bundle declares (ordered as entries order; a
// later bundle with the same type id and palette path takes the entry
// over). No bundle stays loaded by the scan.
//
// Threads: GUI thread, or a probe child process for probe().
class SDKPluginFormat : public CachedPluginFormat {
public:
    // How the scan asks one bundle for its types; by default in a child
    // process of the probe program beside the executable (SDKProbe::inChild).
    using Probe = std::function<std::vector<PluginDescription>(const std::string& bundle)>;

    explicit SDKPluginFormat(Probe scanProbe = {});
    // The registry's source of a factory of this format.
    static FactorySource source();

    // Types one bundle may declare; a count beyond it is cut there (logged).
    static constexpr uint64_t kMaxTypesPerBundle = 1024;

    // CachedPluginFormat: every scan is a whole one.
    void start() override { scanAll(); }
    void scanAll() override;
    bool scanChanges() override;
    void buildMenus(PalettePaths& used, const AddEntry& add) override;
    void forget() override { types_.clear(); }

    std::string formatName() const override { return "Nodlet SDK"; }
    // "<Application.baseDir>/plugins"; nothing (logged) when the setting is
    // missing, empty or not an absolute path.
    std::vector<std::string> defaultSearchFolders() const override;
    // Every item named "*.bundle" at any depth below the folders (inside
    // bundles too), in sorted order; links to folders are not followed.
    std::vector<std::string> findCandidates(const std::vector<std::string>& folders) const override;
    // The types the bundle declares (type id, display name, palette path as
    // category), with the scan's log lines; empty when it is none of ours.
    std::vector<PluginDescription> probe(const std::string& candidate) override;
    std::unique_ptr<Nodlet> createModule(const PluginDescription& description) override;

private:
    Probe scanProbe_;
    std::vector<PluginDescription> types_;
};

// The registry's factory of module-SDK types.
using PluginFactory = FormatFactory<SDKPluginFormat>;

} // namespace tarvik
