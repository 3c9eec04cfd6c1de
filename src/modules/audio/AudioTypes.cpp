#include "modules/Register.h"

#include "model/registry/BasicNodletsCatalogue.h"
#include "modules/audio/routing/AudioDummy.h"
#include "modules/audio/routing/AudioSwitcher.h"
#include "modules/audio/routing/AudioSwitcher2.h"
#include "modules/audio/sources/BLITGenerator.h"
#include "modules/audio/crossfade/BasicCrossFader.h"
#include "modules/audio/envelopes/BasicExpEnvelope.h"
#include "modules/audio/filters/BasicFilter.h"
#include "modules/audio/crossfade/BasicFrossCader.h"
#include "modules/audio/envelopes/BasicSmoother.h"
#include "modules/audio/mixing/CSP5.h"
#include "modules/audio/delays/CombFilter.h"
#include "modules/audio/delays/CombFilter2.h"
#include "modules/audio/crossfade/CrossFader.h"
#include "modules/audio/filters/CrossoverFilter.h"
#include "modules/audio/shaping/Deconcrisseur.h"
#include "modules/audio/delays/DelayLine.h"
#include "modules/audio/shaping/Dither.h"
#include "modules/audio/envelopes/Envelope.h"
#include "modules/audio/envelopes/EnvelopeFollower.h"
#include "modules/audio/envelopes/EnvelopeSynced.h"
#include "modules/audio/envelopes/ExpEnvelope.h"
#include "modules/audio/filters/FIR.h"
#include "modules/audio/filters/FIRTable.h"
#include "modules/audio/filters/Filter.h"
#include "modules/audio/crossfade/FrossCader.h"
#include "modules/audio/mixing/Gain.h"
#include "modules/audio/shaping/Gate.h"
#include "modules/audio/routing/InputSelector.h"
#include "modules/audio/filters/LadderFilter.h"
#include "modules/audio/shaping/LookupTable.h"
#include "modules/audio/mixing/MatrixMixer.h"
#include "modules/audio/mixing/MixerITUOut.h"
#include "modules/audio/mixing/MixerStereoOut.h"
#include "modules/audio/mixing/MixerStraightOut.h"
#include "modules/audio/filters/MoogVCF.h"
#include "modules/audio/delays/MultitapDelay.h"
#include "modules/audio/envelopes/NodletAR.h"
#include "modules/audio/sources/NoiseGenerator.h"
#include "modules/audio/routing/OutputSelector.h"
#include "modules/audio/mixing/Pan.h"
#include "modules/audio/sources/PulseGenerator.h"
#include "modules/audio/shaping/Sanitizer.h"
#include "modules/audio/envelopes/Smoother.h"
#include "modules/audio/mixing/StereoSqueezer.h"

#include <cstdint>
#include <utility>

namespace tarvik {

// The creators of the built-in audio module types, in catalogue order, the
// ids taken from the classes.
void registerAudioModules()
{
    registerModule<DelayLine>(typeIdFor(DelayLine::kTypeIds, 0));
    registerModule<DelayLine, std::int32_t>(typeIdFor(DelayLine::kTypeIds, 1));
    registerModule<MultitapDelay>();
    registerModule<Gate>();
    registerModule<Sanitizer>();
    registerModule<Smoother>();
    registerModule<BasicSmoother>();
    registerModule<NoiseGenerator>(typeIdFor(NoiseGenerator::kTypeIds, false));
    registerModule<NoiseGenerator, std::int32_t>(typeIdFor(NoiseGenerator::kTypeIds, true));
    registerModule<PulseGenerator>();
    registerModule<BLITGenerator>();
    registerModule<LookupTable>(typeIdFor(LookupTable::kTypeIds, 512));
    for (std::int32_t size : {1024, 2048, 4096})
        registerModule<LookupTable, std::int32_t>(typeIdFor(LookupTable::kTypeIds, size));
    registerModule<BasicCrossFader>();
    registerModule<BasicFrossCader>();
    registerModule<NodletAR>();
    registerModule<ExpEnvelope>();
    registerModule<BasicExpEnvelope>();
    registerModule<EnvelopeFollower>();
    registerModule<Envelope>(typeIdFor(Envelope::kTypeIds, false));
    registerModule<Envelope, std::int32_t>(typeIdFor(Envelope::kTypeIds, true));
    registerModule<EnvelopeSynced>();
    registerModule<FIR>();
    registerModule<FIRTable>();
    registerModule<Filter>();
    registerModule<CrossoverFilter>();
    registerModule<CombFilter>();
    registerModule<CombFilter2>();
    registerModule<BasicFilter>();
    registerModule<LadderFilter>();
    registerModule<MoogVCF, bool>(typeIdFor(MoogVCF::kTypeIds, true));
    registerModule<MoogVCF>(typeIdFor(MoogVCF::kTypeIds, false));
    registerModule<Deconcrisseur>();
    registerModule<Dither>();
    for (const auto& [key, typeId] : AudioDummy::kTypeIds) {
        const auto [channels, terminal] = key;
        if (terminal)
            registerModule<AudioDummy, std::uint32_t, bool>(typeId);
        else if (channels == 2)
            registerModule<AudioDummy>(typeId);
        else
            registerModule<AudioDummy, std::int32_t>(typeId);
    }
    registerModule<Gain>(typeIdFor(Gain::kTypeIds, false));
    registerModule<Gain, bool>(typeIdFor(Gain::kTypeIds, true));
    registerModule<Pan>();
    registerModule<StereoSqueezer>();
    registerModule<CrossFader>();
    registerModule<FrossCader>();
    registerModules<MixerStereoOut, std::uint16_t, std::uint16_t>();
    registerModules<MixerStraightOut, std::uint16_t>();
    registerModule<CSP5>();
    registerModules<MixerITUOut, std::uint16_t, std::uint16_t>();
    registerModule<AudioSwitcher>();
    for (const auto& [key, typeId] : AudioSwitcher2::kTypeIds) {
        if (key.second)
            registerModule<AudioSwitcher2, std::int32_t, bool>(typeId);
        else
            registerModule<AudioSwitcher2, std::int32_t>(typeId);
    }
    registerModules<MatrixMixer, std::uint32_t, bool>();
    registerModule<InputSelector>(typeIdFor(InputSelector::kTypeIds, std::pair{8u, false}));
    for (const auto& [key, typeId] : InputSelector::kTypeIds)
        if (key != std::pair{8u, false})
            registerModule<InputSelector, std::uint32_t, bool>(typeId);
    registerModule<OutputSelector>(typeIdFor(OutputSelector::kTypeIds, std::pair{8u, false}));
    for (const auto& [key, typeId] : OutputSelector::kTypeIds)
        if (key != std::pair{8u, false})
            registerModule<OutputSelector, std::uint32_t, bool>(typeId);
}

} // namespace tarvik
