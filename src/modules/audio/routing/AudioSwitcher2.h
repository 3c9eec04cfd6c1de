#pragma once
#include "modules/audio/routing/AudioSwitcher.h"

namespace tarvik {

// The sized audio switcher: one input (or pair) to one of n outputs (or
// output pairs), n up to 128 ("com.tarvik.AudioSwitcher2_<n>", stereo
// "com.tarvik.AudioSwitcher2S_<n>"). Switching, publishing and fades are the
// audio switcher's; the fade parameter has id 129 whatever n is, and a
// program change selects output (program mod n).
//
// Threads: as AudioSwitcher.
class AudioSwitcher2 : public AudioSwitcher {
public:
    static constexpr int32_t kFadeParameterId = 129;

    AudioSwitcher2(int32_t outputs, bool stereo = false);

    void nameConnectors() override;
};

} // namespace tarvik
