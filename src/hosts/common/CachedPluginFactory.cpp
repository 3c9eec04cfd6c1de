/*
 * Serves the registry from a map of palette entries that the format fills from its records.
 * Whatever changes the records (start, a scan) is followed by buildMenus, since the map does not
 * follow them by itself. create looks a type id up in that map and has the format make and name
 * the module; the request counts behind the names outlive a rebuild and are reset only by clear.
 */
#include "hosts/common/CachedPluginFactory.h"

#include "model/module/Nodlet.h"
#include "util/Log.h"

namespace tarvik {

CachedPluginFactory::CachedPluginFactory(std::unique_ptr<CachedPluginFormat> format) : format_(std::move(format))
{
    // The records must be there before the menus are built from them.
    format_->start();
    buildMenus();
}

CachedPluginFactory::~CachedPluginFactory()
{
    clear();
}

void CachedPluginFactory::buildMenus()
{
    entries_.clear();
    // Paths taken by the previous build would otherwise still count as used in this one.
    palettePaths_.clear();
    format_->buildMenus(palettePaths_, [this](const FactoryEntry& entry, const PluginDescription& made) {
        entries_[entry] = made;
    });
}

void CachedPluginFactory::list(std::vector<FactoryEntry>& out)
{
    if (const char* name = format_->listedName())
        Log::info("%s size: %zu", name, entries_.size());
    out.reserve(out.size() + entries_.size());
    for (const auto& [entry, made] : entries_)
        out.push_back(entry);
}

Nodlet* CachedPluginFactory::create(NodletContext* context, const std::string& typeId)
{
    return create(context, typeId, true);
}

Nodlet* CachedPluginFactory::create(NodletContext* context, const std::string& typeId, bool followOlderId)
{
    // Numbers start at 0 and are used up even when no module results. An older id counts under
    // itself, then its current id takes a number of its own, which goes into the name.
    const int32_t n = instanceCounts_[typeId]++;
    for (const auto& [entry, made] : entries_) {
        if (entry.getTypeId() != typeId)
            continue;
        // Owned here until release hands it to the caller, so an exception while it is being named
        // does not leak it.
        std::unique_ptr<Nodlet> module = format_->createModule(made);
        if (!module)
            return nullptr;
        module->setContext(context);
        format_->nameModule(*module, entry, n);
        return module.release();
    }
    // One step only: older ids outlive the records they named, and two of
    // them may name each other.
    const std::string current = followOlderId ? format_->currentIdOf(typeId) : std::string();
    return current.empty() ? nullptr : create(context, current, false);
}

void CachedPluginFactory::reloadPath()
{
    format_->scanAll();
    buildMenus();
}

void CachedPluginFactory::clear()
{
    entries_.clear();
    instanceCounts_.clear();
    palettePaths_.clear();
    format_->forget();
}

void CachedPluginFactory::clearCaches()
{
    buildMenus();
}

bool CachedPluginFactory::rescan()
{
    const bool changed = format_->scanChanges();
    // Without changes the present entries still match the records, so the rebuild is skipped.
    if (changed)
        buildMenus();
    return changed;
}

std::map<std::string, FactoryAlias> CachedPluginFactory::getIdAliases()
{
    std::map<std::string, FactoryAlias> out;
    for (const auto& [older, current] : format_->olderIds())
        out[older] = FactoryAlias{current, this};
    return out;
}

std::map<FactoryEntry, std::string> CachedPluginFactory::getEntries() const
{
    std::map<FactoryEntry, std::string> out;
    for (const auto& [entry, made] : entries_)
        out.emplace(entry, made.bundlePath);
    return out;
}

int32_t CachedPluginFactory::instanceCount(const std::string& typeId) const
{
    // find rather than operator[], which would add an entry for an id never asked for.
    const auto it = instanceCounts_.find(typeId);
    return it == instanceCounts_.end() ? 0 : it->second;
}

} // namespace tarvik
