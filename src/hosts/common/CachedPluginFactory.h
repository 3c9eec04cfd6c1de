#pragma once
#include "hosts/common/CachedPluginFormat.h"
#include "hosts/common/ScanCache.h"
#include "model/registry/FactoryEntry.h"
#include "model/registry/NodletFactory.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace tarvik {

// The module factory of one plug-in format: the verbs the registry calls,
// written once over the format's hooks. Made, it has the format start
// (its scan files read and updated, or a full scan); it offers one entry
// per palette entry the format builds and makes a module for a type id,
// counting the requests of each type for the module's name. A later entry
// of the same type id and palette path takes an earlier one's place.
//
// Threads: GUI thread only (the registry's); no lock.
class CachedPluginFactory : public NodletFactory {
public:
    explicit CachedPluginFactory(std::unique_ptr<CachedPluginFormat> format);
    ~CachedPluginFactory() override;
    CachedPluginFactory(const CachedPluginFactory&) = delete;
    CachedPluginFactory& operator=(const CachedPluginFactory&) = delete;

    void list(std::vector<FactoryEntry>& out) override;
    // A module of the type, or of the current id of an older one; null for a
    // type not offered.
    Nodlet* create(NodletContext* context, const std::string& typeId) override;
    // Every candidate scanned from scratch.
    void reloadPath() override;
    void clear() override;
    // The palette built again from the records (a sorting setting changed).
    void clearCaches() override;
    // True when candidates came, changed or went since the last look.
    bool rescan() override;

    // The older ids the registry accepts for this factory's types.
    std::map<std::string, FactoryAlias> getIdAliases();
    // Each entry with the bundle its modules load.
    std::map<FactoryEntry, std::string> getEntries() const;
    // Modules of the type asked for since the factory was made or cleared.
    int32_t instanceCount(const std::string& typeId) const;
    CachedPluginFormat& format() { return *format_; }
    const CachedPluginFormat& format() const { return *format_; }

private:
    void buildMenus();
    Nodlet* create(NodletContext* context, const std::string& typeId, bool followOlderId);

    std::unique_ptr<CachedPluginFormat> format_;
    std::map<FactoryEntry, PluginDescription> entries_;
    std::map<std::string, int32_t> instanceCounts_;
    PalettePaths palettePaths_;
};

// The factory of a format, made with the format's own arguments and
// keeping its type in view (its records, paths and counts).
template <typename Format>
class FormatFactory : public CachedPluginFactory {
public:
    template <typename... Args>
    explicit FormatFactory(Args&&... args)
        : CachedPluginFactory(std::make_unique<Format>(std::forward<Args>(args)...))
    {
    }
    Format& format() { return static_cast<Format&>(CachedPluginFactory::format()); }
    const Format& format() const { return static_cast<const Format&>(CachedPluginFactory::format()); }
};

} // namespace tarvik
