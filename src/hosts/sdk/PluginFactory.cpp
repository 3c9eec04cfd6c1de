/*
 * Turns the bundles in the search folders into palette entries and creates modules from them by
 * type id. The constructor scans at once: format_ finds the bundles, probe_ names the types of
 * each, and entries maps them to bundle paths. list and create read that map, so they follow the
 * latest scan.
 */
#include "hosts/sdk/PluginFactory.h"

#include "hosts/common/ProbeRunner.h"
#include "hosts/sdk/SDKProbe.h"
#include "model/module/Nodlet.h"

#include <cstdio>

namespace tarvik {

PluginFactory::PluginFactory(Probe probe) : probe_(std::move(probe))
{
    // The lambda holds its own ProbeRunner and must be in place before scan() below calls probe_.
    if (!probe_)
        probe_ = [runner = ProbeRunner()](const std::string& bundle) { return SDKProbe::inChild(runner, bundle); };
    scan();
}

PluginFactory::~PluginFactory()
{
    entries.clear();
    counters.clear();
}

FactorySource PluginFactory::source()
{
    FactorySource s;
    s.make = [] { return new PluginFactory(); };
    return s;
}

void PluginFactory::scan()
{
    for (const std::string& bundle : format_.findCandidates(format_.defaultSearchFolders()))
        for (const PluginDescription& d : probe_(bundle))
            entries[FactoryEntry(d.typeId, d.name, d.category)] = d.bundlePath;
}

void PluginFactory::list(std::vector<FactoryEntry>& out)
{
    out.reserve(out.size() + entries.size());
    for (const auto& [entry, path] : entries)
        out.push_back(entry);
}

Nodlet* PluginFactory::create(NodletContext* context, const std::string& typeId)
{
    int32_t& counter = counters[typeId];
    // Taken before the lookup, so an unknown type id uses up a number too. The first request for a
    // type gets _0, the second _1.
    const int32_t n = counter++;
    for (const auto& [entry, path] : entries) {
        if (entry.getTypeId() != typeId)
            continue;
        PluginDescription d;
        d.typeId = entry.getTypeId();
        d.name = entry.getDisplayName();
        d.bundlePath = path;
        Nodlet* module = format_.createModule(d).release();
        module->setContext(context);
        char name[128] = {};
        std::snprintf(name, sizeof name, "%s_%d", d.name.c_str(), n);
        module->setInstanceName(name);
        return module;
    }
    return nullptr;
}

void PluginFactory::reloadPath()
{
    // counters stays as it is, so modules made after the reload go on with the next number.
    entries.clear();
    scan();
}

bool PluginFactory::rescan()
{
    entries.clear();
    scan();
    return true;
}

void PluginFactory::clear()
{
    entries.clear();
    counters.clear();
}

} // namespace tarvik
