#pragma once
#include "model/module/TypeIdFor.h"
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
    // By outputs and whether it is stereo.
    static constexpr TypeIdFor<std::pair<int32_t, bool>> kTypeIds[] = {{{16, true}, "com.tarvik.AudioSwitcher2S_16"},
                                                                       {{32, false}, "com.tarvik.AudioSwitcher2_32"},
                                                                       {{32, true}, "com.tarvik.AudioSwitcher2S_32"},
                                                                       {{64, false}, "com.tarvik.AudioSwitcher2_64"},
                                                                       {{64, true}, "com.tarvik.AudioSwitcher2S_64"},
                                                                       {{128, false}, "com.tarvik.AudioSwitcher2_128"},
                                                                       {{128, true}, "com.tarvik.AudioSwitcher2S_128"}};
    static constexpr int32_t kFadeParameterId = 129;

    AudioSwitcher2(int32_t outputs, bool stereo = false);

    void nameConnectors() override;
};

} // namespace tarvik
