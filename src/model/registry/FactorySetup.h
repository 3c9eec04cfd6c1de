#pragma once
#include "model/registry/FactoryEntry.h"
#include "model/registry/NodletFactory.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tarvik {

// One device as the registry sees it when it lists device modules: its
// kind (0 input, 1 output, 2 duplex; ReWire devices use 0), its name and
// whether it may be offered (all usability flags, the enabled or the
// available flag).
struct FactoryDevice {
    int32_t kind = 0;
    std::string name;
    bool offered = true;
};

// The registry's device table: each offered device's entry mapped to the
// device's index in the list it came from.
using DeviceEntryTable = std::map<FactoryEntry, int32_t>;

// A module source the registry registers. Without make the source is absent
// (and its build step only logs).
struct FactorySource {
    std::function<NodletFactory*()> make;
    // How the registry lets go of it at exit. Null: NodletFactory::clear and
    // delete. The group library and the MIDI device factory are singletons
    // of their own and reset them here instead.
    std::function<void(NodletFactory*)> release;
    // The plug-in hosts' accepted older type ids (VST 2 and Audio Unit).
    std::function<std::map<std::string, FactoryAlias>(NodletFactory*)> aliases;
};

// Which registered factory a source is, by name; the re-scan commands and
// the preferences pick by it. A plug-in host's is its format's name.
class FactoryRole {
public:
    constexpr explicit FactoryRole(std::string_view name) : name_(name) {}
    std::string_view name() const { return name_; }
    bool operator==(const FactoryRole& other) const { return name_ == other.name_; }

    static const FactoryRole Builtin, AudioDevice, MIDIDevice, ReWireDevice, SlaveDevice, Group;
    // The plug-in hosts the preferences rebuild after a sorting change.
    static const FactoryRole VST, AU;

private:
    std::string_view name_;
};

inline const FactoryRole FactoryRole::Builtin{"builtin"};
inline const FactoryRole FactoryRole::AudioDevice{"audio devices"};
inline const FactoryRole FactoryRole::MIDIDevice{"MIDI devices"};
inline const FactoryRole FactoryRole::ReWireDevice{"ReWire devices"};
inline const FactoryRole FactoryRole::SlaveDevice{"slave devices"};
inline const FactoryRole FactoryRole::Group{"groups"};
inline const FactoryRole FactoryRole::VST{"vst2"};
inline const FactoryRole FactoryRole::AU{"au"};

// A plug-in host's factory: its role, the name in the registry's build log
// ("Factory init <name>") and its source. The re-scan commands reach every
// plug-in host.
struct PluginHostSource {
    std::string role;
    std::string name;
    FactorySource source;
};

// A device kind: the device list it offers and the factory made from the
// table the registry fills.
struct FactoryDeviceSource {
    std::function<std::vector<FactoryDevice>()> devices;
    std::function<NodletFactory*(const DeviceEntryTable& table)> make;
};

// What the registry is built from. The application fills it at start-up,
// before the first Factory::instance(); tests put their own factories in.
// Only the GUI thread reads or writes it.
struct FactorySetup {
    // The built-in catalogue and nothing else; the application adds the
    // plug-in hosts, device kinds and group library it has.
    static FactorySetup standard();

    // Chosen once per run: slave mode builds the slave device factory in
    // place of the audio and ReWire device factories.
    bool slaveMode = false;
    FactorySource builtin;
    // Built in this order after the built-in catalogue.
    std::vector<PluginHostSource> pluginHosts;
    FactoryDeviceSource audioDevices;
    FactorySource midiDevices;
    // Takes and empties the MIDI device changes queued while no registry
    // existed (added, removed).
    std::function<void(std::vector<FactoryEntry>& added, std::vector<FactoryEntry>& removed)>
        takeQueuedMIDIChanges;
    FactoryDeviceSource rewireDevices;
    FactoryDeviceSource slaveDevices;
    FactorySource groups;
};

} // namespace tarvik
