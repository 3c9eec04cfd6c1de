#pragma once
#include <string>

namespace tarvik {

class NodletInstance;

// What the engine needs of the device manager: the play/stop state of an
// instance, the processing counter, MIDI hot-plug and the notice of new
// audio settings (which the ReWire mixer side takes over). The device
// manager installs itself at start-up; without it nothing ever plays.
//
// Threads: GUI thread unless noted.
class DeviceControl {
public:
    virtual ~DeviceControl() = default;

    virtual void registerInstance(NodletInstance* instance) = 0;
    virtual void unregisterInstance(NodletInstance* instance) = 0;
    // Whether the instance processes; takes the per-instance "psr" lock
    // when lock is set (not from real-time threads).
    virtual bool isPlaying(NodletInstance* instance, bool lock) = 0;
    // Starts or stops processing; false when the state did not change.
    virtual bool playStop(NodletInstance* instance, bool play) = 0;
    virtual void resetProcessCount(NodletInstance* instance) = 0;
    virtual void addMIDIDevice(int number) = 0;
    virtual void removeMIDIDevice(int number) = 0;
    virtual void renameMIDIDevice(int number, const std::string& name) = 0;
    // The instance's sample rate and block size are now these.
    virtual void audioSettingsChanged(int sampleRate, int blockSize) = 0;

    static void install(DeviceControl* devices);
    static DeviceControl* installed();
};

} // namespace tarvik
