#pragma once
#include "hosts/common/PluginFormat.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace tarvik {

class FactoryEntry;
class PalettePaths;

// A plug-in format as CachedPluginFactory serves it: besides finding,
// probing and making (PluginFormat), it keeps its own records and scan
// files (names, line formats, texts) and makes its palette entries from
// them. The factory writes the verbs (list, create, rescan, reload, clear)
// once over these hooks.
//
// Threads: GUI thread; probing blocks it while the progress dialog is up.
class CachedPluginFormat : public PluginFormat {
public:
    // When the factory is made: reads the scan files and brings them up to
    // date with the folders, or scans every candidate when there are none.
    virtual void start() = 0;
    // Reads again where the candidates are and scans every one from scratch.
    virtual void scanAll() = 0;
    // Probes the new and changed candidates and forgets the gone ones; true
    // when any came, changed or went.
    virtual bool scanChanges() = 0;
    // Every record made into a palette entry, handed to add with what a
    // module of it is made from; used holds the palette paths taken.
    using AddEntry = std::function<void(const FactoryEntry& entry, const PluginDescription& made)>;
    virtual void buildMenus(PalettePaths& used, const AddEntry& add) = 0;
    // Names the n-th module made of the entry's type; by default
    // "<display name>_<n>", cut to 127 bytes.
    virtual void nameModule(Nodlet& module, const FactoryEntry& entry, int32_t n);
    // Forgets every record and file-list line.
    virtual void forget() = 0;

    // Older type ids the format still accepts, each with its current id.
    virtual std::map<std::string, std::string> olderIds() const { return {}; }
    // The id create follows (one step) for a type id no entry has; "" for
    // none.
    virtual std::string currentIdOf(const std::string& typeId) const
    {
        (void)typeId;
        return {};
    }
    // The factory's name in its "<name> size: <n>" line when it is listed;
    // null: no line.
    virtual const char* listedName() const { return nullptr; }
};

} // namespace tarvik
