#pragma once
#include "devices/manager/AudioDeviceRecord.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tarvik {

// The rule between the sections of the device log.
inline constexpr const char* kSeparator =
    "-------------------------------------------------------------------------------";

// What the audio library tells of one device, before the device manager
// lists it.
struct AudioDeviceDescription {
    bool readable = true;     // false: the library had no information
    std::string name;
    int32_t maxInputs = 0;
    int32_t maxOutputs = 0;
    int32_t numSampleRates = 0;  // -1: a range in sampleRates[0..1]
    double sampleRates[AudioDeviceRecord::kMaxSampleRates] = {};
    uint64_t nativeFormats = 0;
};

// Builds the device manager's audio list from the library's devices, in the
// library's order (the record index of a device is its library number), then
// appends one duplex record for every pair of an output-only and an
// input-only device of the same unique name. Names are made unique within
// each kind ("%s_%d" from 1 up); display names add the kind's suffix.
//
// Threads: GUI thread (start-up); writes the enumeration's log lines.
class AudioDeviceList {
public:
    struct Suffixes {
        std::string in;
        std::string out;
        std::string duplex;
    };

    static std::vector<std::unique_ptr<AudioDeviceRecord>> build(
        const std::vector<AudioDeviceDescription>& devices, const Suffixes& suffixes);

    // The name itself when free in the set, else name_1, name_2 ... (at most
    // 254 characters); the result joins the set.
    static std::string makeUnique(const std::string& name, std::vector<std::string>& taken);

    // The library's devices (its sample rates probed among the usual ones).
    // Empty when the library is not initialised.
    static std::vector<AudioDeviceDescription> describeLibraryDevices();
    // The library's number of the machine's default output: JACK's when a
    // JACK server runs, else ALSA's "default" device, else the library's
    // own default. -1 when there is none or the library is not initialised.
    static int32_t defaultOutputDevice();
};

} // namespace tarvik
