#pragma once
#include "hosts/sdk/SDKPluginFormat.h"
#include "model/registry/FactorySetup.h"
#include "model/registry/NodletFactory.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tarvik {

// The registry's source of SDK module types: one entry per type the
// bundles of the plugins folder declare (ordered as entries order, each
// with the bundle that declared it; a later bundle with the same type id
// and palette path takes the entry over), and a NodletPlug for a type on
// request, named "<display name>_<n>" with a per-type count that survives
// rescans. No bundle stays loaded by the factory.
//
// Threads: GUI thread.
class PluginFactory : public NodletFactory {
public:
    // How one bundle is asked for its types; by default in a child process
    // of the probe program beside the executable (SDKProbe::inChild).
    using Probe = std::function<std::vector<PluginDescription>(const std::string& bundle)>;

    explicit PluginFactory(Probe probe = {});
    ~PluginFactory() override;

    // The registry's source for FactorySetup::plugins.
    static FactorySource source();

    void scan();
    void list(std::vector<FactoryEntry>& out) override;
    Nodlet* create(NodletContext* context, const std::string& typeId) override;
    void reloadPath() override;
    bool rescan() override;
    void clear() override;

    const std::map<FactoryEntry, std::string>& getEntries() const { return entries; }

private:
    SDKPluginFormat format_;
    Probe probe_;
    std::map<FactoryEntry, std::string> entries;
    std::map<std::string, int32_t> counters;
};

} // namespace tarvik
