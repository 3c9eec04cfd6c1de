/*
 * Gives the module catalogue a creator function for each audio module id. Every call pairs an id
 * with the address of a createNodlet instantiation, whose first template argument is the class and
 * whose remaining ones are the constructor's parameter types. Only types are fixed here: the
 * values, such as a channel count or a stereo flag, stand in the row of audioTypes() with the same
 * id. A change to a row's argument types therefore has to be made here as well, and an id must be
 * spelled identically in both places. No module is constructed while registering.
 */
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
#include "modules/audio/sources/Constant.h"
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

namespace tarvik {

// One line per built-in audio module type, in catalogue order.
void registerAudioModules()
{
    // A plain function pointer is enough because registerCreator is called without a catalogue
    // object; it merely shortens the calls below.
    constexpr auto reg = &BasicNodletsCatalogue::registerCreator;
    // With no types after the class, the creator passes no constructor arguments, which fits a row
    // that ends at its category.
    reg("com.tarvik.DelayLine", &createNodlet<DelayLine>);
    // Same class as the line above, but this creator takes one int32_t; the row supplies 1.
    reg("com.tarvik.DelayLine2", &createNodlet<DelayLine, std::int32_t>);
    reg("com.tarvik.MultitapDelay", &createNodlet<MultitapDelay>);
    reg("com.tarvik.Gate", &createNodlet<Gate>);
    reg("com.tarvik.Sanitizer", &createNodlet<Sanitizer>);
    reg("com.tarvik.Smoother", &createNodlet<Smoother>);
    // The id does not follow the class name here, so look it up by its text and not by
    // BasicSmoother.
    reg("com.tarvik.Smoother.basic", &createNodlet<BasicSmoother>);
    reg("com.tarvik.Noise", &createNodlet<NoiseGenerator>);
    // The trigger variant is NoiseGenerator built with one int32_t, given as 1 in its row.
    reg("com.tarvik.Noise.trigger", &createNodlet<NoiseGenerator, std::int32_t>);
    reg("com.tarvik.Pulse", &createNodlet<PulseGenerator>);
    reg("com.tarvik.BLIT", &createNodlet<BLITGenerator>);
    // Constant gets a creator here but has no row in the audioTypes() table.
    reg("com.tarvik.Constant", &createNodlet<Constant>);
    reg("com.tarvik.LookupTable", &createNodlet<LookupTable>);
    // The three sized tables share one instantiation, so the creator cannot tell them apart. The
    // size comes from the row alone: 1024, 2048 or 4096. The unsized id above passes nothing and
    // leaves the size to the constructor.
    reg("com.tarvik.LookupTable1024", &createNodlet<LookupTable, std::int32_t>);
    reg("com.tarvik.LookupTable2048", &createNodlet<LookupTable, std::int32_t>);
    reg("com.tarvik.LookupTable4096", &createNodlet<LookupTable, std::int32_t>);
    reg("com.tarvik.BasicCrossFader", &createNodlet<BasicCrossFader>);
    // The id says FaderCross while the class is BasicFrossCader; the id agrees with the name that
    // the class gives its base constructor.
    reg("com.tarvik.BasicFaderCross", &createNodlet<BasicFrossCader>);
    reg("com.tarvik.NodletAR", &createNodlet<NodletAR>);
    reg("com.tarvik.ExpEnvelope", &createNodlet<ExpEnvelope>);
    reg("com.tarvik.BasicExpEnvelope", &createNodlet<BasicExpEnvelope>);
    reg("com.tarvik.EnvelopeFollower", &createNodlet<EnvelopeFollower>);
    reg("com.tarvik.GraphicalTriggeredEnvelope", &createNodlet<Envelope>);
    // The argument in the row is 1; the 4 at the end of the id is part of the text and is not
    // passed to Envelope.
    reg("com.tarvik.basic.GraphicalEnvelope_4", &createNodlet<Envelope, std::int32_t>);
    // The id keeps the wording of the triggered envelope above, although the class is
    // EnvelopeSynced.
    reg("com.tarvik.GraphicalTriggeredEnvelopeSynced", &createNodlet<EnvelopeSynced>);
    reg("com.tarvik.FIR", &createNodlet<FIR>);
    reg("com.tarvik.FIRTable", &createNodlet<FIRTable>);
    // Filter is registered as BiquadFilter, which also matches its palette label.
    reg("com.tarvik.BiquadFilter", &createNodlet<Filter>);
    reg("com.tarvik.CrossoverFilter", &createNodlet<CrossoverFilter>);
    reg("com.tarvik.CombFilter", &createNodlet<CombFilter>);
    reg("com.tarvik.CombFilter2", &createNodlet<CombFilter2>);
    reg("com.tarvik.BasicFilter", &createNodlet<BasicFilter>);
    reg("com.tarvik.LadderFilter", &createNodlet<LadderFilter>);
    // Both MoogVCF entries are labelled "Moog VCF" and differ by category and argument: this one
    // passes true, the next passes nothing. Swapping the two creators would leave each with a
    // parameter list that its row does not match.
    reg("com.tarvik.BasicMoogVCF", &createNodlet<MoogVCF, bool>);
    reg("com.tarvik.MoogVCF", &createNodlet<MoogVCF>);
    reg("com.tarvik.Deconcrisseur", &createNodlet<Deconcrisseur>);
    reg("com.tarvik.Dither", &createNodlet<Dither>);
    // The plain dummies take the channel count as a signed int32_t, since their rows write 8, 16
    // and so on without a suffix.
    reg("com.tarvik.Dummy_8", &createNodlet<AudioDummy, std::int32_t>);
    reg("com.tarvik.Dummy_16", &createNodlet<AudioDummy, std::int32_t>);
    reg("com.tarvik.Dummy_32", &createNodlet<AudioDummy, std::int32_t>);
    reg("com.tarvik.Dummy_64", &createNodlet<AudioDummy, std::int32_t>);
    reg("com.tarvik.Dummy_128", &createNodlet<AudioDummy, std::int32_t>);
    // The two-channel dummy passes no count, so it relies on the constructor's own default.
    reg("com.tarvik.Dummy", &createNodlet<AudioDummy>);
    // Terminal dummies take an unsigned count and a bool, a different parameter list from the
    // plain dummies: Dummy_8 passes 8, DummyTerminal_8 passes 8u and true.
    reg("com.tarvik.DummyTerminal_8", &createNodlet<AudioDummy, std::uint32_t, bool>);
    reg("com.tarvik.DummyTerminal_16", &createNodlet<AudioDummy, std::uint32_t, bool>);
    reg("com.tarvik.DummyTerminal_32", &createNodlet<AudioDummy, std::uint32_t, bool>);
    reg("com.tarvik.DummyTerminal_64", &createNodlet<AudioDummy, std::uint32_t, bool>);
    reg("com.tarvik.DummyTerminal_128", &createNodlet<AudioDummy, std::uint32_t, bool>);
    // Unlike Dummy, the unnumbered terminal entry still needs both arguments, because its row
    // passes 2u and true.
    reg("com.tarvik.DummyTerminal", &createNodlet<AudioDummy, std::uint32_t, bool>);
    reg("com.tarvik.Gain", &createNodlet<Gain>);
    // The unlimited gain is the same class with true passed for its bool.
    reg("com.tarvik.GainUnlimited", &createNodlet<Gain, bool>);
    reg("com.tarvik.Pan", &createNodlet<Pan>);
    reg("com.tarvik.StereoSqueezer", &createNodlet<StereoSqueezer>);
    reg("com.tarvik.CrossFader", &createNodlet<CrossFader>);
    // As with the basic pair, the id reads FaderCross and the class FrossCader.
    reg("com.tarvik.FaderCross", &createNodlet<FrossCader>);
    // The ten mono and stereo mixers share one instantiation, and the row tells them apart: the
    // first value is 4 to 32, the second 1 for mono and 2 for stereo. Both parameters are
    // uint16_t, so exchanged values in a row would still compile; StereoMixer8 must stay {8, 2}.
    reg("com.tarvik.MonoMixer4", &createNodlet<MixerStereoOut, std::uint16_t, std::uint16_t>);
    reg("com.tarvik.MonoMixer8", &createNodlet<MixerStereoOut, std::uint16_t, std::uint16_t>);
    reg("com.tarvik.MonoMixer16", &createNodlet<MixerStereoOut, std::uint16_t, std::uint16_t>);
    reg("com.tarvik.MonoMixer24", &createNodlet<MixerStereoOut, std::uint16_t, std::uint16_t>);
    reg("com.tarvik.MonoMixer32", &createNodlet<MixerStereoOut, std::uint16_t, std::uint16_t>);
    reg("com.tarvik.StereoMixer4", &createNodlet<MixerStereoOut, std::uint16_t, std::uint16_t>);
    reg("com.tarvik.StereoMixer8", &createNodlet<MixerStereoOut, std::uint16_t, std::uint16_t>);
    reg("com.tarvik.StereoMixer16", &createNodlet<MixerStereoOut, std::uint16_t, std::uint16_t>);
    reg("com.tarvik.StereoMixer24", &createNodlet<MixerStereoOut, std::uint16_t, std::uint16_t>);
    reg("com.tarvik.StereoMixer32", &createNodlet<MixerStereoOut, std::uint16_t, std::uint16_t>);
    // A multi gain has no mono or stereo choice, so its rows pass a single uint16_t, 4 to 32.
    reg("com.tarvik.MultiGain4", &createNodlet<MixerStraightOut, std::uint16_t>);
    reg("com.tarvik.MultiGain8", &createNodlet<MixerStraightOut, std::uint16_t>);
    reg("com.tarvik.MultiGain16", &createNodlet<MixerStraightOut, std::uint16_t>);
    reg("com.tarvik.MultiGain24", &createNodlet<MixerStraightOut, std::uint16_t>);
    reg("com.tarvik.MultiGain32", &createNodlet<MixerStraightOut, std::uint16_t>);
    reg("com.tarvik.CSP5", &createNodlet<CSP5>);
    // The parameter types are those of the stereo-output mixers, but the second value is 1 in all
    // five rows.
    reg("com.tarvik.MonoITUMixer4", &createNodlet<MixerITUOut, std::uint16_t, std::uint16_t>);
    reg("com.tarvik.MonoITUMixer8", &createNodlet<MixerITUOut, std::uint16_t, std::uint16_t>);
    reg("com.tarvik.MonoITUMixer16", &createNodlet<MixerITUOut, std::uint16_t, std::uint16_t>);
    reg("com.tarvik.MonoITUMixer24", &createNodlet<MixerITUOut, std::uint16_t, std::uint16_t>);
    reg("com.tarvik.MonoITUMixer32", &createNodlet<MixerITUOut, std::uint16_t, std::uint16_t>);
    reg("com.tarvik.AudioSwitcher", &createNodlet<AudioSwitcher>);
    // The stereo switchers add a bool, and the others leave it out instead of passing false, so
    // the two instantiations alternate from here on. The 16-output size is registered in stereo
    // only.
    reg("com.tarvik.AudioSwitcher2S_16", &createNodlet<AudioSwitcher2, std::int32_t, bool>);
    reg("com.tarvik.AudioSwitcher2_32", &createNodlet<AudioSwitcher2, std::int32_t>);
    reg("com.tarvik.AudioSwitcher2S_32", &createNodlet<AudioSwitcher2, std::int32_t, bool>);
    reg("com.tarvik.AudioSwitcher2_64", &createNodlet<AudioSwitcher2, std::int32_t>);
    reg("com.tarvik.AudioSwitcher2S_64", &createNodlet<AudioSwitcher2, std::int32_t, bool>);
    reg("com.tarvik.AudioSwitcher2_128", &createNodlet<AudioSwitcher2, std::int32_t>);
    reg("com.tarvik.AudioSwitcher2S_128", &createNodlet<AudioSwitcher2, std::int32_t, bool>);
    // Here the mono entries do pass false, so mono and stereo use the same creator: MatrixMixerS_4
    // carries 4u and true, MatrixMixer_4 carries 4u and false.
    reg("com.tarvik.MatrixMixerS_4", &createNodlet<MatrixMixer, std::uint32_t, bool>);
    reg("com.tarvik.MatrixMixer_4", &createNodlet<MatrixMixer, std::uint32_t, bool>);
    reg("com.tarvik.MatrixMixerS_8", &createNodlet<MatrixMixer, std::uint32_t, bool>);
    reg("com.tarvik.MatrixMixer_8", &createNodlet<MatrixMixer, std::uint32_t, bool>);
    reg("com.tarvik.MatrixMixerS_16", &createNodlet<MatrixMixer, std::uint32_t, bool>);
    reg("com.tarvik.MatrixMixer_16", &createNodlet<MatrixMixer, std::uint32_t, bool>);
    // The unnumbered selector passes no arguments; the numbered ones pass an unsigned count and a
    // stereo flag.
    reg("com.tarvik.InputSelector", &createNodlet<InputSelector>);
    reg("com.tarvik.InputSelector_16", &createNodlet<InputSelector, std::uint32_t, bool>);
    reg("com.tarvik.InputSelector_32", &createNodlet<InputSelector, std::uint32_t, bool>);
    reg("com.tarvik.InputSelector_64", &createNodlet<InputSelector, std::uint32_t, bool>);
    // Stereo sizes begin at 8, while the numbered mono ids begin at 16; the S in the id goes with
    // true in the row.
    reg("com.tarvik.InputSelectorS_8", &createNodlet<InputSelector, std::uint32_t, bool>);
    reg("com.tarvik.InputSelectorS_16", &createNodlet<InputSelector, std::uint32_t, bool>);
    reg("com.tarvik.InputSelectorS_32", &createNodlet<InputSelector, std::uint32_t, bool>);
    reg("com.tarvik.InputSelectorS_64", &createNodlet<InputSelector, std::uint32_t, bool>);
    // The output selectors follow the same scheme as the input selectors: one entry without
    // arguments, then mono 16 to 64 with false and stereo 8 to 64 with true.
    reg("com.tarvik.OutputSelector", &createNodlet<OutputSelector>);
    reg("com.tarvik.OutputSelector_16", &createNodlet<OutputSelector, std::uint32_t, bool>);
    reg("com.tarvik.OutputSelector_32", &createNodlet<OutputSelector, std::uint32_t, bool>);
    reg("com.tarvik.OutputSelector_64", &createNodlet<OutputSelector, std::uint32_t, bool>);
    reg("com.tarvik.OutputSelectorS_8", &createNodlet<OutputSelector, std::uint32_t, bool>);
    reg("com.tarvik.OutputSelectorS_16", &createNodlet<OutputSelector, std::uint32_t, bool>);
    reg("com.tarvik.OutputSelectorS_32", &createNodlet<OutputSelector, std::uint32_t, bool>);
    reg("com.tarvik.OutputSelectorS_64", &createNodlet<OutputSelector, std::uint32_t, bool>);
}

} // namespace tarvik
