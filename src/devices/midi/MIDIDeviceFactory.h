#pragma once
#include "model/registry/FactoryEntry.h"
#include "model/registry/FactorySetup.h"
#include "model/registry/NodletFactory.h"
#include "util/Singleton.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tarvik {

struct MIDIDeviceInfo;

// Offers the device manager's working MIDI ports as modules:
// "MidiInput_%d" and "MidiOutput_%d" for the service's ports,
// "MidiVirtual_%d" for our own (one counter over both directions), under
// "MIDI Devices\tInput\t" or "Output\t" + the port's name, with the port's
// display name as alternate name (the extra text). Makes a MIDIDevice for
// an entry whose port no module holds, and finds ports for the patch
// loader by saved name, alternate name and direction. The device manager's
// hot-plug handling adds and removes entries; the counters only grow.
//
// Threads: GUI thread; no lock.
class MIDIDeviceFactory : public NodletFactory, public Singleton<MIDIDeviceFactory> {
public:
    // What FactorySetup::midiDevices takes: the singleton, reset at exit.
    static FactorySource source();
    // The entries hot-plug queued while no registry existed.
    static void takeQueued(std::vector<FactoryEntry>& added, std::vector<FactoryEntry>& removed);

    void list(std::vector<FactoryEntry>& out) override;
    Nodlet* create(NodletContext* context, const std::string& typeId) override;
    // By display name (or alternate name); the saved type id picks the
    // direction ("MidiInput_" or "MidiOutput_"; others match any).
    Nodlet* createNamed(NodletContext* context, const std::string& name, const std::string& savedTypeId) override;
    // By display name, the direction chosen by the saved module's MIDI
    // output count (not 0: an input port).
    Nodlet* createDevice(NodletContext* context, const std::string& name, const std::string& savedTypeId,
                         int savedOutputCount) override;
    // Empties the entries; alternate names, counters and queues stay.
    void clear() override { entries_.clear(); }

    // False when no entry has the type id; else the port's available flag
    // (1 or 0) and kind.
    bool getDeviceInfo(const std::string& typeId, int32_t& available, int32_t& direction) const override;
    // The port id stored for an entry (inserted with 0 when missing).
    int32_t& addEntry(const FactoryEntry& entry);

    // For the device manager's hot-plug
    // A new entry for a working port: the next number of its kind; its
    // display name enters the alternate names.
    FactoryEntry makeEntry(const MIDIDeviceInfo& port);
    // Takes out the first entry of the port id (and every alternate name
    // of the id); false when none.
    bool takeEntryOf(int32_t id, FactoryEntry& out);
    void setAlternateName(const std::string& name, int32_t id) { alternateNames_[name] = id; }
    void queueAdded(const FactoryEntry& entry) { added_.push_back(entry); }
    void queueRemoved(const FactoryEntry& entry) { removed_.push_back(entry); }
    const std::map<FactoryEntry, int32_t>& entries() const { return entries_; }
    const std::map<std::string, int32_t>& alternateNames() const { return alternateNames_; }

protected:
    // Fills the entries from the device manager's ports.
    MIDIDeviceFactory();

private:
    friend class Singleton<MIDIDeviceFactory>;

    Nodlet* make(NodletContext* context, const FactoryEntry& entry, int32_t id);

    std::map<FactoryEntry, int32_t> entries_;
    std::map<std::string, int32_t> alternateNames_;
    uint32_t inputCounter_ = 0;
    uint32_t outputCounter_ = 0;
    uint32_t virtualCounter_ = 0;
    std::vector<FactoryEntry> added_;
    std::vector<FactoryEntry> removed_;
};

} // namespace tarvik
