#pragma once
#include <cstdint>

namespace tarvik {

// The audio information record handed to an open mixer link when the
// instance's DSP settings change: its own size (12), the sample rate and
// the block size.
struct MixerAudioInfo {
    int32_t size = 12;
    int32_t sampleRate = 0;
    int32_t blockSize = 0;
};

// The ReWire mixer side as the device manager reaches it: while the mixer
// is open it installs itself (DeviceManager::setMixer) and takes every new
// sample rate and block size; the result of the mixer library is ignored.
//
// Threads: GUI thread.
class MixerAudioSettings {
public:
    virtual ~MixerAudioSettings() = default;
    virtual void setAudioInfo(const MixerAudioInfo& info) = 0;
};

} // namespace tarvik
