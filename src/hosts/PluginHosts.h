#pragma once
#include "model/registry/FactorySetup.h"

#include <string>
#include <vector>

namespace tarvik {

class ProbeReport;

// One plug-in format the program hosts: the name the probe program knows
// it by (also its registry role), its probe there, which loads the
// candidate through the format's own layer, reports a record line per
// module type it offers and throws on a failure inside the plug-in, and
// the registry's source of its factory.
struct PluginHost {
    const char* name;
    void (*probe)(const std::string& candidate, ProbeReport& report);
    // The factory's name in the registry's build log.
    const char* factoryName;
    // The user's application folder as the program made it ("" when it
    // could not), for a format that keeps its scan files there.
    FactorySource (*source)(const std::string& applicationFolder);
};

// Every hosted format, in the registry's order.
const std::vector<PluginHost>& pluginHosts();
// The format of the name, or null.
const PluginHost* findPluginHost(const std::string& name);
// The registry's sources of every format's factory.
std::vector<PluginHostSource> pluginHostSources(const std::string& applicationFolder);

} // namespace tarvik
