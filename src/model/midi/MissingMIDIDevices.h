#pragma once
#include <string>

namespace tarvik {

// Where placeholders of MIDI device modules report that their device is
// missing, so that the real module can be put back when the device comes.
// The device manager implements it (its missing-input and missing-output
// tables) and installs it with UnknownNodlet::setMissingMIDIDevices. GUI
// thread.
class MissingMIDIDevices {
public:
    virtual ~MissingMIDIDevices() = default;
    virtual void addMissingMIDIInput(const std::string& uid, const std::string& savedTypeId) = 0;
    virtual void addMissingMIDIOutput(const std::string& uid, const std::string& savedTypeId) = 0;
    virtual void forgetMissingMIDIInput(const std::string& uid) = 0;
    virtual void forgetMissingMIDIOutput(const std::string& uid) = 0;
};

} // namespace tarvik
