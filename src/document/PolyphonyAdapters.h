#pragma once
#include <cstdint>
#include <string>

namespace tarvik {

class DSPInfo;
class Nodlet;
class NodletContext;
class NodletGroup;

// What patches need of the polyphony adapter (the module that runs a group
// as voices): recognising one, reading its saved settings, and making one
// around a loaded group. The polyphony adapter installs an implementation
// at start-up; without one no module counts as an adapter and a saved
// adapter loads as its first voice group alone.
//
// Threads: GUI thread.
class PolyphonyAdapters {
public:
    struct Settings {
        bool retrigger = false;
        int32_t noteProtection = 0;    // 0 none, 1 all, 2 lowest, 3 highest
        int32_t stealingPriority = 0;  // 0 arbitrary, 1 quietest, 2 closest, 3 oldest, 4 newest
        uint32_t polyphony = 1;        // voices
    };

    virtual ~PolyphonyAdapters() = default;
    // Whether the module is a polyphony adapter; fills settings and held
    // (the first voice: a group, or a module; null when it holds none).
    virtual bool describe(Nodlet* module, Settings& settings, Nodlet*& held) = 0;
    // A new adapter around held (voice 0: a group, or a single module the
    // adapter runs as its voice) with settings.polyphony voices and the
    // other settings, not yet initialised or added anywhere; null when it
    // cannot be made. Voices are cloned through selection documents
    // (XMLSerializer::saveSelection into memory, buildSelection with
    // internal set).
    virtual Nodlet* create(NodletContext* context, Nodlet* held, const Settings& settings) = 0;
    // Initialises the adapter and makes parent the owner of every voice.
    virtual bool init(Nodlet* adapter, NodletContext* context, DSPInfo* dsp, NodletGroup* parent) = 0;

    // Not owned; null while no adapter class is there.
    static void install(PolyphonyAdapters* adapters);
    static PolyphonyAdapters* installed();
};

} // namespace tarvik
