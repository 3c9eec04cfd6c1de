#pragma once
#include "hosts/common/PluginFormat.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tarvik {

// The module bundles built against our own C interface: they live in the
// "plugins" folder of the base folder ("Application.baseDir"), at any
// depth, as "<Name>.bundle" folders; a probe loads one, asks it for its
// module types (getNumNodlets, fillNodletInfo) and lets it go again; a
// module for a type is a NodletPlug.
//
// Threads: GUI thread, or a probe child process for probe().
class SDKPluginFormat : public PluginFormat {
public:
    // Types one bundle may declare; a count beyond it is cut there (logged).
    static constexpr uint64_t kMaxTypesPerBundle = 1024;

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
};

} // namespace tarvik
