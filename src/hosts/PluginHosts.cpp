/*
 * Holds the table of hosted plug-in formats, looks rows up by name and turns each row into a
 * source for the registry.
 */
#include "hosts/PluginHosts.h"

#include "hosts/au/AUFormat.h"
#include "hosts/sdk/SDKPluginFormat.h"
#include "hosts/sdk/SDKProbe.h"
#include "hosts/vst2/VSTFormat.h"
#include "hosts/vst2/VSTProbe.h"
#include "hosts/vst3/VST3Format.h"
#include "hosts/vst3/VST3Probe.h"

namespace tarvik {

// Built on the first call and shared from then on, so pointers to its rows stay valid.
const std::vector<PluginHost>& pluginHosts()
{
    // One line a format.
    static const std::vector<PluginHost> hosts = {
        {"vst2", &VSTProbe::report, "VSTFactory", [](const std::string&) { return VSTFormat::source(); }},
        {AUFormat::kProbeFormat, &AUFormat::reportProbe, "AUFactory", &AUFormat::source},
        {"vst3", &VST3Probe::report, "VST3Factory", [](const std::string&) { return VST3Format::source(); }},
        {SDKProbe::kFormatName, &SDKProbe::report, "PluginFactory",
         [](const std::string&) { return SDKPluginFormat::source(); }},
    };
    return hosts;
}

// The match is exact, case included. The result points into the shared table and is not the
// caller's to delete.
const PluginHost* findPluginHost(const std::string& name)
{
    for (const PluginHost& host : pluginHosts())
        if (name == host.name)
            return &host;
    return nullptr;
}

// The folder goes to each row's source; rows that need none ignore it.
std::vector<PluginHostSource> pluginHostSources(const std::string& applicationFolder)
{
    std::vector<PluginHostSource> out;
    for (const PluginHost& host : pluginHosts())
        out.push_back({host.name, host.factoryName, host.source(applicationFolder)});
    return out;
}

} // namespace tarvik
