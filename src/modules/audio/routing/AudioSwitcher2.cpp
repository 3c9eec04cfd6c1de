/*
 * Picks the type id for a sized switcher and labels its stereo pins; the rest is inherited. Mono
 * switchers leave nameConnectors at once and keep the names they have.
 */
#include "modules/audio/routing/AudioSwitcher2.h"

#include "model/module/TypeIdForSize.h"

#include <algorithm>
#include <string>

namespace tarvik {

namespace {
std::string typeFor(int32_t outputs, bool stereo)
{
    // Clamps just as the base constructor does, so the type id is looked up for the count really
    // built: 200 becomes 128 in both.
    const int32_t n = std::clamp(outputs, 1, OutputSwitch::kMaxOutputs);
    return typeIdForSize(AudioSwitcher2::kTypeIds, {n, stereo}, {32, stereo}, static_cast<unsigned>(n));
}
} // namespace

AudioSwitcher2::AudioSwitcher2(int32_t outputs, bool stereo)
    : AudioSwitcher(outputs, stereo, kFadeParameterId, typeFor(outputs, stereo))
{
}

void AudioSwitcher2::nameConnectors()
{
    if (!isStereo())
        return;
    inputPins()[0].name = "Left Input";
    inputPins()[1].name = "Right Input";
    char text[64];
    for (uint32_t k = 0; k < static_cast<uint32_t>(getOutputCount()); ++k) {
        // Pairs are interleaved: k = 2 names pins 4 and 5, the third output's left and right.
        std::snprintf(text, sizeof text, "%s %u %s", "Output ", k + 1, "Left");
        outputPins()[2 * k].name = text;
        std::snprintf(text, sizeof text, "%s %u %s", "Output ", k + 1, "Right");
        outputPins()[2 * k + 1].name = text;
    }
}

} // namespace tarvik
