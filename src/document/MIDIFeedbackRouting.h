#pragma once
#include <vector>

namespace tarvik {

class Nodlet;

// What patches need of the MIDI device modules: which modules are MIDI
// devices, and their feedback routes (modules whose MIDI a device sends
// back out). The programs install one over the MIDI device modules at
// start-up (MIDIDeviceFeedbackRouting); without one no module counts as a
// MIDI device.
//
// Threads: GUI thread.
class MIDIFeedbackRouting {
public:
    virtual ~MIDIFeedbackRouting() = default;
    virtual bool isMIDIDevice(Nodlet* module) = 0;
    // The device's direction flag (set for devices that receive feedback
    // from the modules listed as their feedback sources).
    virtual bool isFeedbackReceiver(Nodlet* device) = 0;
    // Modules the device has attached (patch form of a route: device first).
    virtual void getAttachedModules(Nodlet* device, std::vector<Nodlet*>& out) = 0;
    // The device's feedback sources (selection form of a route).
    virtual void getFeedbackSources(Nodlet* device, std::vector<Nodlet*>& out) = 0;
    // Restores one route between two devices: source attaches destination
    // and is listed once among destination's feedback sources.
    virtual void attach(Nodlet* source, Nodlet* destination) = 0;

    // Not owned; null while no device layer is there.
    static void install(MIDIFeedbackRouting* routing);
    static MIDIFeedbackRouting* installed();
};

} // namespace tarvik
