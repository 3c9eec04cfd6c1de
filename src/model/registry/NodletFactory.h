#pragma once
#include "model/registry/FactoryEntry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tarvik {

class Nodlet;
class NodletContext;

// A source of module types: the built-in catalogue, the plug-in hosts, the
// device kinds and the saved-group library each implement it. The registry
// (Factory) gathers them and owns most of them. GUI thread only.
class NodletFactory {
public:
    virtual ~NodletFactory() = default;

    // Appends every module type the factory offers.
    virtual void list(std::vector<FactoryEntry>& out) = 0;
    // A new module of the type bound to the context (the caller owns it), or
    // null when the factory cannot make it. May throw InstantiationException.
    virtual Nodlet* create(NodletContext* context, const std::string& typeId) = 0;
    // A device module by device name; the saved type id is the device
    // factory's to interpret. Default: null.
    virtual Nodlet* createNamed(NodletContext* context, const std::string& deviceName,
                                const std::string& savedTypeId);
    // The MIDI device form of createNamed with one more argument, handed
    // through unread by the registry. Default: null.
    virtual Nodlet* createDevice(NodletContext* context, const std::string& deviceName,
                                 const std::string& savedTypeId, int flag);
    // A device port by the type id the factory offers it under: false when
    // it offers none; else whether a module may take the port (available 1,
    // or 0 while a module holds it) and its direction (0 input, 1 output).
    // Default: false.
    virtual bool getDeviceInfo(const std::string& typeId, int32_t& available, int32_t& direction) const;
    // The device module that stands in for a saved device this machine does
    // not have (the machine's default output for audio devices), or null.
    // Default: null.
    virtual Nodlet* createDefault(NodletContext* context);
    // Re-reads where the factory's sources are and scans them from scratch.
    // Default: nothing.
    virtual void reloadPath() {}
    // Forgets every entry and all state before the factory is deleted.
    virtual void clear() = 0;
    // Rebuilds the palette lists from what the factory already knows.
    // Default: nothing.
    virtual void clearCaches() {}
    // Incremental update of new or changed sources; the registry ignores the
    // answer. Default: true.
    virtual bool rescan() { return true; }
};

// An accepted older type id's target: the current id and the factory that
// makes it (not owned).
struct FactoryAlias {
    std::string targetTypeId;
    NodletFactory* factory = nullptr;
};

} // namespace tarvik
