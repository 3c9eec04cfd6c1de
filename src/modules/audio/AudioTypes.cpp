/*
 * Describes the built-in audio modules as one constant table, which audioTypes() hands out as a
 * read-only view. Each row ties a module class to the text shown for it, the category it is filed
 * under and the values its constructor is to receive, so one class can stand behind several
 * entries that differ only in their arguments. The table constructs no module.
 * registerAudioModules() supplies the creator functions separately, under ids that must match the
 * rows, and each creator's template arguments must agree with the argument types written here.
 */
#include "model/registry/TypeRow.h"
#include "modules/audio/crossfade/BasicCrossFader.h"
#include "modules/audio/crossfade/BasicFrossCader.h"
#include "modules/audio/crossfade/CrossFader.h"
#include "modules/audio/crossfade/FrossCader.h"
#include "modules/audio/delays/CombFilter.h"
#include "modules/audio/delays/CombFilter2.h"
#include "modules/audio/delays/DelayLine.h"
#include "modules/audio/delays/MultitapDelay.h"
#include "modules/audio/envelopes/BasicExpEnvelope.h"
#include "modules/audio/envelopes/BasicSmoother.h"
#include "modules/audio/envelopes/Envelope.h"
#include "modules/audio/envelopes/EnvelopeFollower.h"
#include "modules/audio/envelopes/EnvelopeSynced.h"
#include "modules/audio/envelopes/ExpEnvelope.h"
#include "modules/audio/envelopes/NodletAR.h"
#include "modules/audio/envelopes/Smoother.h"
#include "modules/audio/filters/BasicFilter.h"
#include "modules/audio/filters/CrossoverFilter.h"
#include "modules/audio/filters/FIR.h"
#include "modules/audio/filters/FIRTable.h"
#include "modules/audio/filters/Filter.h"
#include "modules/audio/filters/LadderFilter.h"
#include "modules/audio/filters/MoogVCF.h"
#include "modules/audio/mixing/CSP5.h"
#include "modules/audio/mixing/Gain.h"
#include "modules/audio/mixing/MatrixMixer.h"
#include "modules/audio/mixing/MixerITUOut.h"
#include "modules/audio/mixing/MixerStereoOut.h"
#include "modules/audio/mixing/MixerStraightOut.h"
#include "modules/audio/mixing/Pan.h"
#include "modules/audio/mixing/StereoSqueezer.h"
#include "modules/audio/routing/AudioDummy.h"
#include "modules/audio/routing/AudioSwitcher.h"
#include "modules/audio/routing/AudioSwitcher2.h"
#include "modules/audio/routing/InputSelector.h"
#include "modules/audio/routing/OutputSelector.h"
#include "modules/audio/shaping/Deconcrisseur.h"
#include "modules/audio/shaping/Dither.h"
#include "modules/audio/shaping/Gate.h"
#include "modules/audio/shaping/LookupTable.h"
#include "modules/audio/shaping/Sanitizer.h"
#include "modules/audio/sources/BLITGenerator.h"
#include "modules/audio/sources/NoiseGenerator.h"
#include "modules/audio/sources/PulseGenerator.h"

#include <cstdint>
#include <span>

namespace tarvik {

// The built-in audio module types: palette name, category path and constructor arguments of each.
std::span<const BasicNodletsCatalogue::Row> audioTypes()
{
    // typeRow rows write no id and pass no arguments; typeRowFor rows spell out the id and may end
    // with constructor arguments. Literal types matter as much as values, since the creator
    // registered under the same id names those types: 16 goes with int32_t, 16u with uint32_t, and
    // the mixers need std::uint16_t{8} because a bare 8 is an int. StereoMixer8, for example,
    // carries {8, 2} and MonoMixer8 {8, 1}. Labels may repeat ("Moog VCF", "008 channels"), so
    // only the id identifies a row. Each tab in a category ends one level, including the last:
    // "Misc\tAudio Dummy\tTerminal\t" is three levels deep.
    static constexpr BasicNodletsCatalogue::Row kRows[] = {
        typeRowFor<DelayLine>("com.tarvik.DelayLine", "Delay Line", "Building Blocks\t"),
        typeRowFor<DelayLine>("com.tarvik.DelayLine2", "Delay Line 2", "Building Blocks\t", 1),
        typeRow<MultitapDelay>("Multi-tap Delay", "Building Blocks\t"),
        typeRow<Gate>("Gate", "Building Blocks\t"),
        typeRow<Sanitizer>("Sanitizer", "Building Blocks\t"),
        typeRow<Smoother>("Smoother", "Building Blocks\t"),
        typeRow<BasicSmoother>("Smoother (basic)", "Building Blocks\t"),
        typeRowFor<NoiseGenerator>("com.tarvik.Noise", "Noise", "Building Blocks\tOscillators\t"),
        typeRowFor<NoiseGenerator>("com.tarvik.Noise.trigger", "Noise (trigger)", "Building Blocks\tOscillators\t", 1),
        typeRow<PulseGenerator>("Pulse", "Building Blocks\tOscillators\t"),
        typeRow<BLITGenerator>("BLIT", "Building Blocks\tOscillators\t"),
        typeRowFor<LookupTable>("com.tarvik.LookupTable", "Lookup Table", "Building Blocks\tMath\t"),
        typeRowFor<LookupTable>("com.tarvik.LookupTable1024", "Lookup Table (1024)", "Building Blocks\tMath\t", 1024),
        typeRowFor<LookupTable>("com.tarvik.LookupTable2048", "Lookup Table (2048)", "Building Blocks\tMath\t", 2048),
        typeRowFor<LookupTable>("com.tarvik.LookupTable4096", "Lookup Table (4096)", "Building Blocks\tMath\t", 4096),
        typeRow<BasicCrossFader>("CrossFader", "Building Blocks\tMixing\t"),
        typeRow<BasicFrossCader>("FaderCross", "Building Blocks\tMixing\t"),
        typeRow<NodletAR>("Attack Release", "Building Blocks\tEnvelopes\t"),
        typeRow<ExpEnvelope>("Exponential", "Building Blocks\tEnvelopes\t"),
        typeRow<BasicExpEnvelope>("Basic Exponential", "Building Blocks\tEnvelopes\t"),
        typeRow<EnvelopeFollower>("Envelope Follower", "Building Blocks\tEnvelopes\t"),
        typeRowFor<Envelope>("com.tarvik.GraphicalTriggeredEnvelope", "Graphical (Trigger)", "Building Blocks\tEnvelopes\t"),
        typeRowFor<Envelope>("com.tarvik.basic.GraphicalEnvelope_4", "Graphical (basic)", "Building Blocks\tEnvelopes\t", 1),
        typeRow<EnvelopeSynced>("Synced Graphical (Trigger)", "Building Blocks\tEnvelopes\t"),
        typeRow<FIR>("FIR", "Building Blocks\tFilters\t"),
        typeRow<FIRTable>("FIR Table", "Building Blocks\tFilters\t"),
        typeRow<Filter>("Biquad Filter", "Building Blocks\tFilters\t"),
        typeRow<CrossoverFilter>("Crossover Filter", "Building Blocks\tFilters\t"),
        typeRow<CombFilter>("Comb Filter", "Building Blocks\tFilters\t"),
        typeRow<CombFilter2>("Comb Filter 2", "Building Blocks\tFilters\t"),
        typeRow<BasicFilter>("Basic Filter", "Building Blocks\tFilters\t"),
        typeRow<LadderFilter>("Ladder Filter", "Building Blocks\tFilters\t"),
        typeRowFor<MoogVCF>("com.tarvik.BasicMoogVCF", "Moog VCF", "Building Blocks\tFilters\t", true),
        typeRowFor<MoogVCF>("com.tarvik.MoogVCF", "Moog VCF", "Effects\t"),
        typeRow<Deconcrisseur>("Deconcrisseur", "Effects\t"),
        typeRow<Dither>("Dither", "Effects\t"),
        typeRowFor<AudioDummy>("com.tarvik.Dummy_8", "008 channels", "Misc\tAudio Dummy\t", 8),
        typeRowFor<AudioDummy>("com.tarvik.Dummy_16", "016 channels", "Misc\tAudio Dummy\t", 16),
        typeRowFor<AudioDummy>("com.tarvik.Dummy_32", "032 channels", "Misc\tAudio Dummy\t", 32),
        typeRowFor<AudioDummy>("com.tarvik.Dummy_64", "064 channels", "Misc\tAudio Dummy\t", 64),
        typeRowFor<AudioDummy>("com.tarvik.Dummy_128", "128 channels", "Misc\tAudio Dummy\t", 128),
        typeRowFor<AudioDummy>("com.tarvik.Dummy", "002 channels", "Misc\tAudio Dummy\t"),
        typeRowFor<AudioDummy>("com.tarvik.DummyTerminal_8", "008 channels", "Misc\tAudio Dummy\tTerminal\t", 8u, true),
        typeRowFor<AudioDummy>("com.tarvik.DummyTerminal_16", "016 channels", "Misc\tAudio Dummy\tTerminal\t", 16u, true),
        typeRowFor<AudioDummy>("com.tarvik.DummyTerminal_32", "032 channels", "Misc\tAudio Dummy\tTerminal\t", 32u, true),
        typeRowFor<AudioDummy>("com.tarvik.DummyTerminal_64", "064 channels", "Misc\tAudio Dummy\tTerminal\t", 64u, true),
        typeRowFor<AudioDummy>("com.tarvik.DummyTerminal_128", "128 channels", "Misc\tAudio Dummy\tTerminal\t", 128u, true),
        typeRowFor<AudioDummy>("com.tarvik.DummyTerminal", "002 channels", "Misc\tAudio Dummy\tTerminal\t", 2u, true),
        typeRowFor<Gain>("com.tarvik.Gain", "Gain", "Mixing\t"),
        typeRowFor<Gain>("com.tarvik.GainUnlimited", "Gain (unlimited)", "Mixing\t", true),
        typeRow<Pan>("Pan", "Mixing\t"),
        typeRow<StereoSqueezer>("Stereo Squeezer", "Mixing\t"),
        typeRow<CrossFader>("Cross Fader", "Mixing\t"),
        typeRow<FrossCader>("Fader Cross", "Mixing\t"),
        typeRowFor<MixerStereoOut>("com.tarvik.MonoMixer4", "Mono Mixer 04", "Mixing\t", std::uint16_t{4}, std::uint16_t{1}),
        typeRowFor<MixerStereoOut>("com.tarvik.MonoMixer8", "Mono Mixer 08", "Mixing\t", std::uint16_t{8}, std::uint16_t{1}),
        typeRowFor<MixerStereoOut>("com.tarvik.MonoMixer16", "Mono Mixer 16", "Mixing\t", std::uint16_t{16}, std::uint16_t{1}),
        typeRowFor<MixerStereoOut>("com.tarvik.MonoMixer24", "Mono Mixer 24", "Mixing\t", std::uint16_t{24}, std::uint16_t{1}),
        typeRowFor<MixerStereoOut>("com.tarvik.MonoMixer32", "Mono Mixer 32", "Mixing\t", std::uint16_t{32}, std::uint16_t{1}),
        typeRowFor<MixerStereoOut>("com.tarvik.StereoMixer4", "Stereo Mixer 04", "Mixing\t", std::uint16_t{4}, std::uint16_t{2}),
        typeRowFor<MixerStereoOut>("com.tarvik.StereoMixer8", "Stereo Mixer 08", "Mixing\t", std::uint16_t{8}, std::uint16_t{2}),
        typeRowFor<MixerStereoOut>("com.tarvik.StereoMixer16", "Stereo Mixer 16", "Mixing\t", std::uint16_t{16}, std::uint16_t{2}),
        typeRowFor<MixerStereoOut>("com.tarvik.StereoMixer24", "Stereo Mixer 24", "Mixing\t", std::uint16_t{24}, std::uint16_t{2}),
        typeRowFor<MixerStereoOut>("com.tarvik.StereoMixer32", "Stereo Mixer 32", "Mixing\t", std::uint16_t{32}, std::uint16_t{2}),
        typeRowFor<MixerStraightOut>("com.tarvik.MultiGain4", "Multi Gain 04", "Mixing\tMulti Gain\t", std::uint16_t{4}),
        typeRowFor<MixerStraightOut>("com.tarvik.MultiGain8", "Multi Gain 08", "Mixing\tMulti Gain\t", std::uint16_t{8}),
        typeRowFor<MixerStraightOut>("com.tarvik.MultiGain16", "Multi Gain 16", "Mixing\tMulti Gain\t", std::uint16_t{16}),
        typeRowFor<MixerStraightOut>("com.tarvik.MultiGain24", "Multi Gain 24", "Mixing\tMulti Gain\t", std::uint16_t{24}),
        typeRowFor<MixerStraightOut>("com.tarvik.MultiGain32", "Multi Gain 32", "Mixing\tMulti Gain\t", std::uint16_t{32}),
        typeRow<CSP5>("Continuous Surround Panner", "Mixing\tSurround\t"),
        typeRowFor<MixerITUOut>("com.tarvik.MonoITUMixer4", "Mono ITU Mixer 04", "Mixing\tSurround\t", std::uint16_t{4}, std::uint16_t{1}),
        typeRowFor<MixerITUOut>("com.tarvik.MonoITUMixer8", "Mono ITU Mixer 08", "Mixing\tSurround\t", std::uint16_t{8}, std::uint16_t{1}),
        typeRowFor<MixerITUOut>("com.tarvik.MonoITUMixer16", "Mono ITU Mixer 16", "Mixing\tSurround\t", std::uint16_t{16}, std::uint16_t{1}),
        typeRowFor<MixerITUOut>("com.tarvik.MonoITUMixer24", "Mono ITU Mixer 24", "Mixing\tSurround\t", std::uint16_t{24}, std::uint16_t{1}),
        typeRowFor<MixerITUOut>("com.tarvik.MonoITUMixer32", "Mono ITU Mixer 32", "Mixing\tSurround\t", std::uint16_t{32}, std::uint16_t{1}),
        typeRow<AudioSwitcher>("Audio Switcher", "Routing\tAudio Switchers\t"),
        typeRowFor<AudioSwitcher2>("com.tarvik.AudioSwitcher2S_16", "Audio Switcher Stereo (16 outs)", "Routing\tAudio Switchers\t", 16, true),
        typeRowFor<AudioSwitcher2>("com.tarvik.AudioSwitcher2_32", "Audio Switcher (32 outs)", "Routing\tAudio Switchers\t", 32),
        typeRowFor<AudioSwitcher2>("com.tarvik.AudioSwitcher2S_32", "Audio Switcher Stereo (32 outs)", "Routing\tAudio Switchers\t", 32, true),
        typeRowFor<AudioSwitcher2>("com.tarvik.AudioSwitcher2_64", "Audio Switcher (64 outs)", "Routing\tAudio Switchers\t", 64),
        typeRowFor<AudioSwitcher2>("com.tarvik.AudioSwitcher2S_64", "Audio Switcher Stereo (64 outs)", "Routing\tAudio Switchers\t", 64, true),
        typeRowFor<AudioSwitcher2>("com.tarvik.AudioSwitcher2_128", "Audio Switcher (128 outs)", "Routing\tAudio Switchers\t", 128),
        typeRowFor<AudioSwitcher2>("com.tarvik.AudioSwitcher2S_128", "Audio Switcher Stereo (128 outs)", "Routing\tAudio Switchers\t", 128, true),
        typeRowFor<MatrixMixer>("com.tarvik.MatrixMixerS_4", "Matrix Mixer Stereo (04)", "Routing\tMatrix Mixers\t", 4u, true),
        typeRowFor<MatrixMixer>("com.tarvik.MatrixMixer_4", "Matrix Mixer Mono (04)", "Routing\tMatrix Mixers\t", 4u, false),
        typeRowFor<MatrixMixer>("com.tarvik.MatrixMixerS_8", "Matrix Mixer Stereo (08)", "Routing\tMatrix Mixers\t", 8u, true),
        typeRowFor<MatrixMixer>("com.tarvik.MatrixMixer_8", "Matrix Mixer Mono (08)", "Routing\tMatrix Mixers\t", 8u, false),
        typeRowFor<MatrixMixer>("com.tarvik.MatrixMixerS_16", "Matrix Mixer Stereo (16)", "Routing\tMatrix Mixers\t", 16u, true),
        typeRowFor<MatrixMixer>("com.tarvik.MatrixMixer_16", "Matrix Mixer Mono (16)", "Routing\tMatrix Mixers\t", 16u, false),
        typeRowFor<InputSelector>("com.tarvik.InputSelector", "Input Selector", "Routing\tAudio Input Selectors\t"),
        typeRowFor<InputSelector>("com.tarvik.InputSelector_16", "Input Selector (16)", "Routing\tAudio Input Selectors\t", 16u, false),
        typeRowFor<InputSelector>("com.tarvik.InputSelector_32", "Input Selector (32)", "Routing\tAudio Input Selectors\t", 32u, false),
        typeRowFor<InputSelector>("com.tarvik.InputSelector_64", "Input Selector (64)", "Routing\tAudio Input Selectors\t", 64u, false),
        typeRowFor<InputSelector>("com.tarvik.InputSelectorS_8", "Input Selector Stereo (8)", "Routing\tAudio Input Selectors\t", 8u, true),
        typeRowFor<InputSelector>("com.tarvik.InputSelectorS_16", "Input Selector Stereo (16)", "Routing\tAudio Input Selectors\t", 16u, true),
        typeRowFor<InputSelector>("com.tarvik.InputSelectorS_32", "Input Selector Stereo (32)", "Routing\tAudio Input Selectors\t", 32u, true),
        typeRowFor<InputSelector>("com.tarvik.InputSelectorS_64", "Input Selector Stereo (64)", "Routing\tAudio Input Selectors\t", 64u, true),
        typeRowFor<OutputSelector>("com.tarvik.OutputSelector", "Output Selector", "Routing\tAudio Output Selectors\t"),
        typeRowFor<OutputSelector>("com.tarvik.OutputSelector_16", "Output Selector (16)", "Routing\tAudio Output Selectors\t", 16u, false),
        typeRowFor<OutputSelector>("com.tarvik.OutputSelector_32", "Output Selector (32)", "Routing\tAudio Output Selectors\t", 32u, false),
        typeRowFor<OutputSelector>("com.tarvik.OutputSelector_64", "Output Selector (64)", "Routing\tAudio Output Selectors\t", 64u, false),
        typeRowFor<OutputSelector>("com.tarvik.OutputSelectorS_8", "Output Selector Stereo (8)", "Routing\tAudio Output Selectors\t", 8u, true),
        typeRowFor<OutputSelector>("com.tarvik.OutputSelectorS_16", "Output Selector Stereo (16)", "Routing\tAudio Output Selectors\t", 16u, true),
        typeRowFor<OutputSelector>("com.tarvik.OutputSelectorS_32", "Output Selector Stereo (32)", "Routing\tAudio Output Selectors\t", 32u, true),
        typeRowFor<OutputSelector>("com.tarvik.OutputSelectorS_64", "Output Selector Stereo (64)", "Routing\tAudio Output Selectors\t", 64u, true),
    };
    // The span only points at the rows and takes its length from the array, so a new row needs no
    // count to be updated. It stays valid after the return because kRows is static; with an
    // automatic array the caller would be left with a dangling view.
    return kRows;
}

} // namespace tarvik
