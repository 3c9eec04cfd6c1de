#pragma once
#include <cstdint>
#include <string>

namespace tarvik {

class DrivingDevice;

// One audio interface of the device manager's list (filled once at start-up
// by the enumeration; a pair of an input-only and an output-only device of
// one name is listed once more as a duplex device). Its index in the list is
// the audio device index that modules and the factory use.
//
// Threads: GUI thread; the block drivers never read the list.
struct AudioDeviceRecord {
    static constexpr int kMaxSampleRates = 32;
    enum Kind : int32_t { InputOnly = 0, OutputOnly = 1, Duplex = 2 };

    DrivingDevice* device = nullptr;  // the module bound by the factory, not owned
    int32_t kind = InputOnly;
    std::string displayName;          // uniqueName + the kind's suffix
    // -1: a continuous range, sampleRates[0] to sampleRates[1].
    int32_t numSampleRates = 0;
    double sampleRates[kMaxSampleRates] = {};
    uint64_t nativeFormats = 0;       // the audio library's sample-format bits
    std::string uniqueName;
    int32_t inputDevice = -1;         // audio library device numbers
    int32_t outputDevice = -1;
    int32_t maxInputs = 0;
    int32_t maxOutputs = 0;
    bool available = false;           // no module has acquired it
    bool valid = false;               // its information could be read
    bool listed = false;              // the factory offers it
    // A JACK device whose rates come from the server that runs, not from the
    // audio library's list: the library's JACK client lost its server
    // (DeviceManager::audioLibraryLost).
    bool ownJack = false;

    bool inUse() const { return !available && valid; }
    // Whether the device can run at the rate: one of the listed rates, or
    // within the range, both ends included.
    bool acceptsRate(uint32_t rate) const;
};

} // namespace tarvik
