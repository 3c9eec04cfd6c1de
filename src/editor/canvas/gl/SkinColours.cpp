/*
 * Looks up colours, cable line patterns and key words in the current skin; colours are found by a
 * linear search over its keys.
 */
#include "editor/canvas/gl/SkinColours.h"

#include "widgets/skin/Skin.h"

#include <cstring>

namespace tarvik {

RGBA skinColour(const std::string& key)
{
    Skin* skin = Skin::instance();
    for (int i = 0; i < Skin::kColourCount; ++i)
        if (key == Skin::colourKey(i))
            return skin->colour(i);
    return skin->fallbackColour();
}

uint16_t skinStipple(int32_t signalType)
{
    static constexpr int kByType[] = {Skin::SampleStipple, Skin::MidiStipple, Skin::MagnitudeStipple,
                                      Skin::FrequencyStipple, Skin::DiscreteStipple};
    // Only 0 to 4 index the table; -1 or 5, for example, gets the sample pattern.
    int which = signalType >= 0 && signalType < 5 ? kByType[signalType] : Skin::SampleStipple;
    return Skin::instance()->stipple(which);
}

const char* signalWord(int32_t signalType)
{
    static const char* const kWords[] = {"sample", "midi", "magnitude", "frequency", "discrete"};
    return signalType >= 0 && signalType < 5 ? kWords[signalType] : kWords[0];
}

} // namespace tarvik
