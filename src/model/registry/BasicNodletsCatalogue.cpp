/*
 * Holds the list of module type ids, a slot for each, and the rows that describe and create the
 * types. The list alone sets the order and number of slots; addRows finds a row's slot by id,
 * fills it in place and logs the rows it was given, exact repeats aside. Lookups go through an
 * index sorted by id that points into the slots. create looks up a row's creator and calls it, and
 * mismatches compares list, log and panel types. Nothing here locks, so rows must be added before
 * other threads read them.
 */
#include "model/registry/BasicNodletsCatalogue.h"

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <string_view>
#include <vector>

namespace tarvik {

namespace {

using Row = BasicNodletsCatalogue::Row;
using Listed = BasicNodletsCatalogue::Listed;

// Registration order matters: it is the order of the palette and of the
// factory's entries. The ids are stored in saved patches and must read
// exactly as they do here, odd spellings included; the second field marks
// the types of builds with the discrete signal type. The rows are the
// families' (modules/Register.h).
constexpr Listed kListed[] = {
    {"com.tarvik.DelayLine"},
    {"com.tarvik.DelayLine2"},
    {"com.tarvik.MultitapDelay"},
    {"com.tarvik.Gate"},
    {"com.tarvik.GateClock"},
    {"com.tarvik.SampleAndHold"},
    {"com.tarvik.SyncCreator"},
    {"com.tarvik.SyncExtractor"},
    {"com.tarvik.Trigger"},
    {"com.tarvik.TriggerClock"},
    {"com.tarvik.TriggerToGate"},
    {"com.tarvik.SampleStack"},
    {"com.tarvik.SampleMap"},
    {"com.tarvik.Sanitizer"},
    {"com.tarvik.Smoother"},
    {"com.tarvik.Smoother.basic"},
    {"com.tarvik.GateTriggerDivider"},
    {"com.tarvik.GateTriggerSequencer_32"},
    {"com.tarvik.BasicAudioBuffer"},
    {"com.tarvik.BasicAudioFilePlayer"},
    {"com.tarvik.BasicAudioFilePlayer_4"},
    {"com.tarvik.BasicAudioFilePlayer_6"},
    {"com.tarvik.BasicAudioFilePlayer_8"},
    {"com.tarvik.BasicAudioFilePlayer2"},
    {"com.tarvik.BasicAudioFilePlayer2_4"},
    {"com.tarvik.BasicAudioFilePlayer2_6"},
    {"com.tarvik.BasicAudioFilePlayer2_8"},
    {"com.tarvik.BasicAudioBuffer2_1"},
    {"com.tarvik.BasicAudioBuffer2_2"},
    {"com.tarvik.BasicAudioBuffer2_4"},
    {"com.tarvik.BasicAudioBuffer2_6"},
    {"com.tarvik.BasicAudioBuffer2_8"},
    {"com.tarvik.BasicAudioBuffer2_10"},
    {"com.tarvik.BasicAudioBuffer2Ex_1"},
    {"com.tarvik.BasicAudioBuffer2Ex_2"},
    {"com.tarvik.BasicAudioBuffer2Ex_4"},
    {"com.tarvik.BasicAudioBuffer2Ex_6"},
    {"com.tarvik.BasicAudioBuffer2Ex_8"},
    {"com.tarvik.BasicAudioBuffer2Ex_10"},
    {"com.tarvik.Oscillator"},
    {"com.tarvik.Noise"},
    {"com.tarvik.Noise.trigger"},
    {"com.tarvik.Random"},
    {"com.tarvik.Pulse"},
    {"com.tarvik.BLIT"},
    {"com.tarvik.BinaryOperator"},
    {"com.tarvik.UnaryOperator"},
    {"com.tarvik.Variable"},
    {"com.tarvik.VariableInt"},
    {"com.tarvik.Constant"},
    {"com.tarvik.LogicGate"},
    {"com.tarvik.BinaryLogicOperator"},
    {"com.tarvik.LFSR"},
    {"com.tarvik.UnitConverter"},
    {"com.tarvik.Counter"},
    {"com.tarvik.Change"},
    {"com.tarvik.ValueList"},
    {"com.tarvik.ValueList2"},
    {"com.tarvik.Function"},
    {"com.tarvik.Clip"},
    {"com.tarvik.Accum"},
    {"com.tarvik.RecursiveFunction"},
    {"com.tarvik.IndexedValueList"},
    {"com.tarvik.LookupTable"},
    {"com.tarvik.LookupTable1024"},
    {"com.tarvik.LookupTable2048"},
    {"com.tarvik.LookupTable4096"},
    {"com.tarvik.BasicCrossFader"},
    {"com.tarvik.BasicFaderCross"},
#ifdef NODLET_DISCRETE
    {"com.tarvik.discrete.SyncExtractor", true},
    {"com.tarvik.discrete.Trigger", true},
    {"com.tarvik.discrete.DiscreteToAudio", true},
    {"com.tarvik.discrete.AudioToDiscrete", true},
    {"com.tarvik.discrete.Activity", true},
    {"com.tarvik.discrete.TimeDelta", true},
    {"com.tarvik.DiscreteBasicDelay", true},
    {"com.tarvik.DiscreteStack", true},
    {"com.tarvik.discrete.BinaryOperator", true},
    {"com.tarvik.discrete.Change", true},
    {"com.tarvik.discrete.Clip", true},
    {"com.tarvik.discrete.Constant", true},
    {"com.tarvik.discrete.UnitConverter", true},
    {"com.tarvik.discrete.UnaryOperator", true},
    {"com.tarvik.discrete.Variable", true},
    {"com.tarvik.discrete.VariableInt", true},
    {"com.tarvik.discrete.BinaryLogicOperator", true},
    {"com.tarvik.discrete.ValueList", true},
    {"com.tarvik.discrete.IndexedValueList", true},
    {"com.tarvik.discrete.ValueList2", true},
    {"com.tarvik.discrete.Counter", true},
    {"com.tarvik.discrete.Function", true},
    {"com.tarvik.discrete.RecursiveFunction", true},
    {"com.tarvik.discrete.MIDICCCreator", true},
    {"com.tarvik.discrete.MIDICCCreatorMulti", true},
    {"com.tarvik.discrete.MIDICCExtractor", true},
    {"com.tarvik.discrete.MIDICCExtractorMulti", true},
    {"com.tarvik.discrete.MIDIChannelExtractor", true},
    {"com.tarvik.discrete.MIDINoteCreator2", true},
    {"com.tarvik.discrete.MIDINoteExtractor2", true},
    {"com.tarvik.discrete.MIDIAftertouchCreator", true},
    {"com.tarvik.discrete.MIDIAftertouchExtractor", true},
    {"com.tarvik.discrete.MIDIChannelPressureCreator", true},
    {"com.tarvik.discrete.MIDIChannelPressureExtractor", true},
    {"com.tarvik.discrete.MIDIMessageCreator", true},
    {"com.tarvik.discrete.MIDIMessageExtractor", true},
    {"com.tarvik.discrete.MIDIPitchbendCreator", true},
    {"com.tarvik.discrete.MIDIPitchendExtractor", true},
    {"com.tarvik.discrete.MIDIProgramChangeCreator", true},
    {"com.tarvik.discrete.MIDIProgramChangeExtractor", true},
    {"com.tarvik.discrete.MIDIVoiceCounter", true},
    {"com.tarvik.discrete.MIDITimeDelta", true},
    {"com.tarvik.discrete.MIDINoteCloser", true},
    {"com.tarvik.discrete.MIDIActivity", true},
    {"com.tarvik.discrete.OSCCreator", true},
    {"com.tarvik.discrete.OSCCreator2", true},
    {"com.tarvik.discrete.OSCExtractor", true},
    {"com.tarvik.discrete.OSCExtractor2", true},
#endif
    {"com.tarvik.NodletAR"},
    {"com.tarvik.ExpEnvelope"},
    {"com.tarvik.BasicExpEnvelope"},
    {"com.tarvik.ADSREnvelope"},
    {"com.tarvik.AHDSREnvelope"},
    {"com.tarvik.EnvelopeFollower"},
    {"com.tarvik.BasicADSREnvelope"},
    {"com.tarvik.BasicAHDSREnvelope"},
    {"com.tarvik.GraphicalTriggeredEnvelope"},
    {"com.tarvik.basic.GraphicalEnvelope_4"},
    {"com.tarvik.GraphicalTriggeredEnvelopeSynced"},
    {"com.tarvik.FIR"},
    {"com.tarvik.FIRTable"},
    {"com.tarvik.BiquadFilter"},
    {"com.tarvik.CrossoverFilter"},
    {"com.tarvik.CombFilter"},
    {"com.tarvik.CombFilter2"},
    {"com.tarvik.AllpassFilter"},
    {"com.tarvik.AllpassFilter2"},
    {"com.tarvik.BasicFilter"},
    {"com.tarvik.LadderFilter"},
    {"com.tarvik.BasicMoogVCF"},
    {"com.tarvik.OSCCreator"},
    {"com.tarvik.OSCCreator_1"},
    {"com.tarvik.OSCCreator_2"},
    {"com.tarvik.OSCCreator_4"},
    {"com.tarvik.OSCCreator_16"},
    {"com.tarvik.OSCCreator_32"},
    {"com.tarvik.OSCCreator_64"},
    {"com.tarvik.OSCCreator_128"},
    {"com.tarvik.OSCCreator2"},
    {"com.tarvik.OSCCreator2_1"},
    {"com.tarvik.OSCCreator2_2"},
    {"com.tarvik.OSCCreator2_4"},
    {"com.tarvik.OSCCreator2_16"},
    {"com.tarvik.OSCCreator2_32"},
    {"com.tarvik.OSCExtractor"},
    {"com.tarvik.OSCExtractor_1"},
    {"com.tarvik.OSCExtractor_2"},
    {"com.tarvik.OSCExtractor_4"},
    {"com.tarvik.OSCExtractor_16"},
    {"com.tarvik.OSCExtractor_32"},
    {"com.tarvik.OSCExtractor_64"},
    {"com.tarvik.OSCExtractor_128"},
    {"com.tarvik.OSCExtractor2"},
    {"com.tarvik.OSCExtractor2_1"},
    {"com.tarvik.OSCExtractor2_2"},
    {"com.tarvik.OSCExtractor2_4"},
    {"com.tarvik.OSCExtractor2_16"},
    {"com.tarvik.OSCExtractor2_32"},
    {"com.tarvik.OSCMIDI"},
    {"com.tarvik.MIDINoteExtractor"},
    {"com.tarvik.MIDINoteExtractor2"},
    {"com.tarvik.MIDINoteCreator"},
    {"com.tarvik.MIDINoteCreator2"},
    {"com.tarvik.MIDICCCreator"},
    {"com.tarvik.MIDICCCreatorMulti"},
    {"com.tarvik.MIDICCExtractor"},
    {"com.tarvik.MIDICCExtractorMulti"},
    {"com.tarvik.MIDIChannelExtractor"},
    {"com.tarvik.MIDIBasicChannelRemapper"},
    {"com.tarvik.MIDIProgramChangeCreator"},
    {"com.tarvik.MIDIProgramChangeExtractor"},
    {"com.tarvik.MIDIPitchbendCreator"},
    {"com.tarvik.MIDIPitchbendExtractor"},
    {"com.tarvik.MIDIAftertouchCreator"},
    {"com.tarvik.MIDIMessageCreator"},
    {"com.tarvik.MIDISysExMessageCreator_8"},
    {"com.tarvik.MIDISysExMessageCreator_16"},
    {"com.tarvik.MIDISysExMessageCreator_32"},
    {"com.tarvik.MIDIMessageExtractor"},
    {"com.tarvik.MIDIAftertouchExtractor"},
    {"com.tarvik.MIDIChannelPressureCreator"},
    {"com.tarvik.MIDIChannelPressureExtractor"},
    {"com.tarvik.MIDIVoiceCounter"},
    {"com.tarvik.MIDIStack"},
    {"com.tarvik.MIDIMap"},
    {"com.tarvik.MIDITimeDelta"},
    {"com.tarvik.MIDIActivity"},
    {"com.tarvik.MIDINoteCloser"},
    {"com.tarvik.MIDIGate"},
    {"com.tarvik.MIDIBasicDelay"},
    {"com.tarvik.Arpeggiator.basic"},
    {"com.tarvik.Arpeggiator.trigger"},
    {"com.tarvik.MIDIQuantizer.basic"},
    {"com.tarvik.MIDIEcho.basic"},
    {"com.tarvik.BasicMIDINoteTranspose"},
    {"com.tarvik.BasicMIDICCTransposer"},
    {"com.tarvik.MIDIBasicPCTransposer"},
    {"com.tarvik.BasicMIDIAftertouchTransposer"},
    {"com.tarvik.BasicWaveViewer_1"},
    {"com.tarvik.BasicWaveViewer_2"},
    {"com.tarvik.BasicWaveViewer_4"},
    {"com.tarvik.BasicWaveViewer_6"},
    {"com.tarvik.BasicWaveViewer_8"},
    {"com.tarvik.BasicWaveViewer_10"},
    {"com.tarvik.MidiStepSequencer"},
    {"com.tarvik.MIDIToSync"},
    {"com.tarvik.SyncToMIDI"},
    {"com.tarvik.MidiParticleArpegiator"},
    {"com.tarvik.MidiNoteShuffler"},
    {"com.tarvik.MidiVelocityScaler"},
    {"com.tarvik.MidiSplitter"},
    {"com.tarvik.MIDIKeySwitch"},
    {"com.tarvik.MIDIToValue"},
    {"com.tarvik.MIDICCValueScaler"},
    {"com.tarvik.MIDIDelay"},
    {"com.tarvik.MIDISyncedDelay"},
    {"com.tarvik.MIDIBuffer"},
    {"com.tarvik.MIDISyncedBuffer"},
    {"com.tarvik.MIDINoteLatch"},
    {"com.tarvik.MIDICCLatch"},
    {"com.tarvik.Arpeggiator"},
    {"com.tarvik.MIDIEcho"},
    {"com.tarvik.MIDICCSplitter"},
    {"com.tarvik.MIDINoteSplitter"},
    {"com.tarvik.MIDIQuantizer"},
    {"com.tarvik.MIDINoteVelocityToParams"},
    {"com.tarvik.MIDINoteNumberToParam"},
    {"com.tarvik.MIDINoteOnToValueList"},
    {"com.tarvik.MIDICPToParam"},
    {"com.tarvik.MIDIAftertouchToParams"},
    {"com.tarvik.MIDIPCToParam"},
    {"com.tarvik.MIDICCToParams"},
    {"com.tarvik.MIDIRPNToParams"},
    {"com.tarvik.MIDINRPNToParams"},
    {"com.tarvik.MIDINoteVelocityToParams1"},
    {"com.tarvik.MIDINoteNumberToParam1"},
    {"com.tarvik.MIDINoteOnToValueList1"},
    {"com.tarvik.MIDICPToParam1"},
    {"com.tarvik.MIDIAftertouchToParams1"},
    {"com.tarvik.MIDIPCToParam1"},
    {"com.tarvik.MIDICCToParams1"},
    {"com.tarvik.MIDIRPNToParams1"},
    {"com.tarvik.MIDINRPNToParams1"},
    {"com.tarvik.MIDITranspose"},
    {"com.tarvik.MIDIPCTransposer"},
    {"com.tarvik.MIDICCTransposer"},
    {"com.tarvik.MIDIAftertouchTransposer"},
    {"com.tarvik.MIDIFilePlayer_1"},
    {"com.tarvik.MIDIFilePlayer_32"},
    {"com.tarvik.MIDIFilePlayer_64"},
    {"com.tarvik.MIDIFileLooper_1"},
    {"com.tarvik.MIDIFileRecorder"},
    {"com.tarvik.MidiChannelRemapper"},
    {"com.tarvik.MIDINoteRemapper"},
    {"com.tarvik.MIDICCRemapper"},
    {"com.tarvik.MIDIChannelRemapperMulti"},
    {"com.tarvik.MIDINoteRemapperMulti"},
    {"com.tarvik.MIDICCRemapperMulti"},
    {"com.tarvik.MIDIPCRemapperMulti"},
    {"com.tarvik.MIDIMessageRemapper"},
    {"com.tarvik.MIDIAftertouchRemapperMulti"},
    {"com.tarvik.MIDIChannelPressureRemapperMulti"},
    {"com.tarvik.MIDICCValueRemapper"},
    {"com.tarvik.MIDINoteVelocityRemapper"},
    {"com.tarvik.MIDINoteOffVelocityRemapper"},
    {"com.tarvik.MIDINoteOffToNoteOn"},
    {"com.tarvik.MIDINoteOnToNoteOff"},
    {"com.tarvik.MIDICCTypeRemapper"},
    {"com.tarvik.MIDIMessageRemapperToPitchbend"},
    {"com.tarvik.MidiNoteFilter"},
    {"com.tarvik.MIDINoteFilterRange"},
    {"com.tarvik.MIDINoteVelocityFilter"},
    {"com.tarvik.MIDICCFilter"},
    {"com.tarvik.MIDICCValueFilter"},
    {"com.tarvik.MidiChannelFilter"},
    {"com.tarvik.MIDIMessageFilter"},
    {"com.tarvik.MIDIPCFilter"},
    {"com.tarvik.MIDIAftertouchFilter"},
    {"com.tarvik.MIDIAftertouchPressureFilter"},
    {"com.tarvik.MIDIChannelPressureFilter"},
    {"com.tarvik.MIDIChannelPressurePressureFilter"},
    {"com.tarvik.MIDIPitchbendValueFilter"},
    {"com.tarvik.MIDIMiscSysexFilter"},
    {"com.tarvik.MIDIComparisonFilter"},
    {"com.tarvik.MIDINoteDynamicFilter"},
    {"com.tarvik.AudioBuffer"},
    {"com.tarvik.AudioFileLooper"},
    {"com.tarvik.AudioFileLooper2"},
    {"com.tarvik.AudioFileGranulator"},
    {"com.tarvik.AudioFileOutput_1"},
    {"com.tarvik.AudioFileOutput_2"},
    {"com.tarvik.AudioFileOutput_3"},
    {"com.tarvik.AudioFileOutput_4"},
    {"com.tarvik.AudioFileOutput_5"},
    {"com.tarvik.AudioFileOutput_6"},
    {"com.tarvik.AudioFileOutput_7"},
    {"com.tarvik.AudioFileOutput_8"},
    {"com.tarvik.AudioFileOutput_9"},
    {"com.tarvik.AudioFileOutput_10"},
    {"com.tarvik.AudioFileOutput_11"},
    {"com.tarvik.AudioFileOutput_12"},
    {"com.tarvik.AudioFileOutput_13"},
    {"com.tarvik.AudioFileOutput_14"},
    {"com.tarvik.AudioFileOutput_15"},
    {"com.tarvik.AudioFileOutput_16"},
    {"com.tarvik.AudioFileOutput_17"},
    {"com.tarvik.AudioFileOutput_18"},
    {"com.tarvik.AudioFileOutput_19"},
    {"com.tarvik.AudioFileOutput_20"},
    {"com.tarvik.AudioFileOutput_21"},
    {"com.tarvik.AudioFileOutput_22"},
    {"com.tarvik.AudioFileOutput_23"},
    {"com.tarvik.AudioFileOutput_24"},
    {"com.tarvik.AudioFileOutput_25"},
    {"com.tarvik.AudioFileOutput_26"},
    {"com.tarvik.AudioFileOutput_27"},
    {"com.tarvik.AudioFileOutput_28"},
    {"com.tarvik.AudioFileOutput_29"},
    {"com.tarvik.AudioFileOutput_30"},
    {"com.tarvik.AudioFileOutput_31"},
    {"com.tarvik.AudioFileOutput_32"},
    {"com.tarvik.AudioFileOutput_36"},
    {"com.tarvik.AudioFileOutput_40"},
    {"com.tarvik.AudioFileOutput_44"},
    {"com.tarvik.AudioFileOutput_48"},
    {"com.tarvik.AudioFileOutput_49"},
    {"com.tarvik.AudioFileOutput_64"},
    {"com.tarvik.AudioFileInput_1"},
    {"com.tarvik.AudioFileInput_2"},
    {"com.tarvik.AudioFileInput_3"},
    {"com.tarvik.AudioFileInput_4"},
    {"com.tarvik.AudioFileInput_5"},
    {"com.tarvik.AudioFileInput_6"},
    {"com.tarvik.AudioFileInput_7"},
    {"com.tarvik.AudioFileInput_8"},
    {"com.tarvik.AudioFileInput_9"},
    {"com.tarvik.AudioFileInput_10"},
    {"com.tarvik.AudioFileInput_11"},
    {"com.tarvik.AudioFileInput_12"},
    {"com.tarvik.AudioFileInput_13"},
    {"com.tarvik.AudioFileInput_14"},
    {"com.tarvik.AudioFileInput_15"},
    {"com.tarvik.AudioFileInput_16"},
    {"com.tarvik.AudioFileInput_17"},
    {"com.tarvik.AudioFileInput_18"},
    {"com.tarvik.AudioFileInput_19"},
    {"com.tarvik.AudioFileInput_20"},
    {"com.tarvik.AudioFileInput_21"},
    {"com.tarvik.AudioFileInput_22"},
    {"com.tarvik.AudioFileInput_23"},
    {"com.tarvik.AudioFileInput_24"},
    {"com.tarvik.AudioFileInput_25"},
    {"com.tarvik.AudioFileInput_26"},
    {"com.tarvik.AudioFileInput_27"},
    {"com.tarvik.AudioFileInput_28"},
    {"com.tarvik.AudioFileInput_29"},
    {"com.tarvik.AudioFileInput_30"},
    {"com.tarvik.AudioFileInput_31"},
    {"com.tarvik.AudioFileInput_32"},
    {"com.tarvik.AudioFileInput_36"},
    {"com.tarvik.AudioFileInput_40"},
    {"com.tarvik.AudioFileInput_44"},
    {"com.tarvik.AudioFileInput_48"},
    {"com.tarvik.AudioFileInput_49"},
    {"com.tarvik.AudioFileInput_64"},
    {"com.tarvik.MoogVCF"},
    {"com.tarvik.TimeDomainConvolver"},
    {"com.tarvik.Deconcrisseur"},
    {"com.tarvik.Dither"},
    {"com.tarvik.BufferGranulator"},
    {"com.tarvik.TamboroSampler"},
    {"com.tarvik.SyncToDINSync"},
    {"com.tarvik.MatrixSequencer_4"},
    {"com.tarvik.MatrixSequencer_8"},
    {"com.tarvik.MIDIMatrixSequencer_4"},
    {"com.tarvik.MIDIMatrixSequencer_8"},
    {"com.tarvik.WaveFolder"},
    {"com.tarvik.Comment"},
    {"com.tarvik.VariablesMulti_8"},
    {"com.tarvik.VariablesMulti_16"},
    {"com.tarvik.VariablesMulti_32"},
    {"com.tarvik.VariablesMulti_64"},
    {"com.tarvik.VariablesMulti_96"},
    {"com.tarvik.VariablesMulti2_8"},
    {"com.tarvik.VariablesMulti2_16"},
    {"com.tarvik.VariablesMulti2_32"},
    {"com.tarvik.VariablesMulti2_64"},
    {"com.tarvik.VariablesMulti2_96"},
    {"com.tarvik.Dummy_8"},
    {"com.tarvik.Dummy_16"},
    {"com.tarvik.Dummy_32"},
    {"com.tarvik.Dummy_64"},
    {"com.tarvik.Dummy_128"},
    {"com.tarvik.Dummy"},
    {"com.tarvik.DummyTerminal_8"},
    {"com.tarvik.DummyTerminal_16"},
    {"com.tarvik.DummyTerminal_32"},
    {"com.tarvik.DummyTerminal_64"},
    {"com.tarvik.DummyTerminal_128"},
    {"com.tarvik.DummyTerminal"},
    {"com.tarvik.MIDIDummy"},
    {"com.tarvik.MIDIDummyTerminal"},
#ifdef NODLET_DISCRETE
    {"com.tarvik.DiscreteDummy", true},
    {"com.tarvik.DiscreteDummyTerminal", true},
#endif
    {"com.tarvik.PHIDToMIDI"},
    {"com.tarvik.KeyStroke"},
    {"com.tarvik.KeySender"},
    {"com.tarvik.XY"},
    {"com.tarvik.SyncTransport"},
    {"com.tarvik.Clock"},
    {"com.tarvik.Gain"},
    {"com.tarvik.GainUnlimited"},
    {"com.tarvik.Pan"},
    {"com.tarvik.StereoSqueezer"},
    {"com.tarvik.CrossFader"},
    {"com.tarvik.FaderCross"},
    {"com.tarvik.MonoMixer4"},
    {"com.tarvik.MonoMixer8"},
    {"com.tarvik.MonoMixer16"},
    {"com.tarvik.MonoMixer24"},
    {"com.tarvik.MonoMixer32"},
    {"com.tarvik.StereoMixer4"},
    {"com.tarvik.StereoMixer8"},
    {"com.tarvik.StereoMixer16"},
    {"com.tarvik.StereoMixer24"},
    {"com.tarvik.StereoMixer32"},
    {"com.tarvik.MultiGain4"},
    {"com.tarvik.MultiGain8"},
    {"com.tarvik.MultiGain16"},
    {"com.tarvik.MultiGain24"},
    {"com.tarvik.MultiGain32"},
    {"com.tarvik.CSP5"},
    {"com.tarvik.MonoITUMixer4"},
    {"com.tarvik.MonoITUMixer8"},
    {"com.tarvik.MonoITUMixer16"},
    {"com.tarvik.MonoITUMixer24"},
    {"com.tarvik.MonoITUMixer32"},
    {"com.tarvik.ParameterModulator"},
    {"com.tarvik.ParameterModulatorTrigger"},
    {"com.tarvik.ParameterModulatorRelative"},
    {"com.tarvik.ParameterModulator1"},
    {"com.tarvik.ParameterModulator1Trigger"},
    {"com.tarvik.ParameterModulatorRelative1"},
#ifdef NODLET_DISCRETE
    {"com.tarvik.discrete.ParameterModulator", true},
    {"com.tarvik.discrete.ParameterModulatorRelative", true},
    {"com.tarvik.discrete.ParameterModulator1", true},
    {"com.tarvik.discrete.ParameterModulatorRelative1", true},
#endif
    {"com.tarvik.AudioMonitor"},
    {"com.tarvik.AudioStats"},
    {"com.tarvik.AudioStats.passthrough"},
    {"com.tarvik.AudioLevelMeter"},
    {"com.tarvik.MIDIMonitor"},
    {"com.tarvik.MIDIMonitor2"},
    {"com.tarvik.MIDIMonitor.Passthrough"},
    {"com.tarvik.MIDIMonitor2.Passthrough"},
#ifdef NODLET_DISCRETE
    {"com.tarvik.discrete.Monitor", true},
    {"com.tarvik.discrete.ValueDisplay", true},
    {"com.tarvik.discrete.ValueDisplay.Terminal", true},
#endif
    {"com.tarvik.AudioValueDisplay"},
    {"com.tarvik.AudioValueDisplay.Terminal"},
    {"com.tarvik.MIDI.ValueDisplay"},
    {"com.tarvik.MIDI.ValueDisplay.Terminal"},
    {"com.tarvik.FrequencyValueDisplay"},
    {"com.tarvik.FrequencyValueDisplay.Terminal"},
    {"com.tarvik.MagnitudeValueDisplay"},
    {"com.tarvik.MagnitudeValueDisplay.Terminal"},
    {"com.tarvik.FrequencyValueExtractor"},
    {"com.tarvik.FrequencyValueExtractor.Terminal"},
    {"com.tarvik.MagnitudeValueExtractor"},
    {"com.tarvik.MagnitudeValueExtractor.Terminal"},
    {"com.tarvik.WaveViewer_1"},
    {"com.tarvik.WaveViewer_2"},
    {"com.tarvik.WaveViewer_4"},
    {"com.tarvik.WaveViewer_6"},
    {"com.tarvik.WaveViewer_8"},
    {"com.tarvik.WaveViewer_10"},
    {"com.tarvik.AudioSwitcher"},
    {"com.tarvik.AudioSwitcher2S_16"},
    {"com.tarvik.AudioSwitcher2_32"},
    {"com.tarvik.AudioSwitcher2S_32"},
    {"com.tarvik.AudioSwitcher2_64"},
    {"com.tarvik.AudioSwitcher2S_64"},
    {"com.tarvik.AudioSwitcher2_128"},
    {"com.tarvik.AudioSwitcher2S_128"},
    {"com.tarvik.AudioMatrix"},
    {"com.tarvik.AudioMatrix2S_8"},
    {"com.tarvik.AudioMatrix2_16"},
    {"com.tarvik.AudioMatrix2S_16"},
    {"com.tarvik.AudioMatrix2_32"},
    {"com.tarvik.AudioMatrix2S_32"},
    {"com.tarvik.AudioMatrix2_64"},
    {"com.tarvik.AudioMatrix2S_64"},
    {"com.tarvik.MatrixMixerS_4"},
    {"com.tarvik.MatrixMixer_4"},
    {"com.tarvik.MatrixMixerS_8"},
    {"com.tarvik.MatrixMixer_8"},
    {"com.tarvik.MatrixMixerS_16"},
    {"com.tarvik.MatrixMixer_16"},
    {"com.tarvik.MIDISwitcher"},
    {"com.tarvik.MIDISwitcher2"},
    {"com.tarvik.MIDISwitcher2_32"},
    {"com.tarvik.MIDISwitcher2_64"},
    {"com.tarvik.MIDISwitcher2_128"},
    {"com.tarvik.MIDIMatrix"},
    {"com.tarvik.MIDIMatrix2_16"},
    {"com.tarvik.MIDIMatrix2_32"},
    {"com.tarvik.MIDIMatrix2_64"},
#ifdef NODLET_DISCRETE
    {"com.tarvik.DiscreteMatrix_8", true},
    {"com.tarvik.DiscreteMatrix_16", true},
    {"com.tarvik.DiscreteMatrix_32", true},
    {"com.tarvik.DiscreteMatrix_64", true},
#endif
    {"com.tarvik.InputSelector"},
    {"com.tarvik.InputSelector_16"},
    {"com.tarvik.InputSelector_32"},
    {"com.tarvik.InputSelector_64"},
    {"com.tarvik.InputSelectorS_8"},
    {"com.tarvik.InputSelectorS_16"},
    {"com.tarvik.InputSelectorS_32"},
    {"com.tarvik.InputSelectorS_64"},
    {"com.tarvik.OutputSelector"},
    {"com.tarvik.OutputSelector_16"},
    {"com.tarvik.OutputSelector_32"},
    {"com.tarvik.OutputSelector_64"},
    {"com.tarvik.OutputSelectorS_8"},
    {"com.tarvik.OutputSelectorS_16"},
    {"com.tarvik.OutputSelectorS_32"},
    {"com.tarvik.OutputSelectorS_64"},
    {"com.tarvik.MIDIInputSelector_8"},
    {"com.tarvik.MIDIInputSelector_16"},
    {"com.tarvik.MIDIInputSelector_32"},
    {"com.tarvik.MIDIInputSelector_64"},
    {"com.tarvik.MIDIInputSelector_128"},
    {"com.tarvik.MIDIOutputSelector_8"},
    {"com.tarvik.MIDIOutputSelector_16"},
    {"com.tarvik.MIDIOutputSelector_32"},
    {"com.tarvik.MIDIOutputSelector_64"},
    {"com.tarvik.MIDIOutputSelector_128"},
    {"com.tarvik.FFT"},
    {"com.tarvik.iFFT"},
    {"com.tarvik.SpectralResynthesizer"},
    {"com.tarvik.SpectralCrossFader"},
    {"com.tarvik.PitchScaler"},
    {"com.tarvik.SpectralToMidi"},
    {"com.tarvik.SpectralCherizer"},
    {"com.tarvik.SpectralGraphEditor"},
    {"com.tarvik.SpectralFreeze"},
    {"com.tarvik.SpectralFileLooper"},
    {"com.tarvik.SpectralGraph"},
    {"com.tarvik.SpectralToFreqAmp"},
    {"com.tarvik.SpectralBinDelay"},
    {"com.tarvik.SpectralBinDelay2"},
    {"com.tarvik.SpectralSustain"},
    {"com.tarvik.SpectralInverter"},
    {"com.tarvik.SpectralGraphAnalyzer_1"},
    {"com.tarvik.SpectralGraphAnalyzer_2"},
    {"com.tarvik.SpectralGraphAnalyzer_4"},
    {"com.tarvik.FrequencyBinaryOperator"},
    {"com.tarvik.FrequencyGate"},
    {"com.tarvik.FrequencyBuffer"},
    {"com.tarvik.FrequencyShifter"},
    {"com.tarvik.FrequencyStretcher"},
    {"com.tarvik.FrequencyBreeder"},
    {"com.tarvik.FrequencyInversion"},
    {"com.tarvik.FrequencyLogicGate"},
    {"com.tarvik.FrequencyVariable"},
    {"com.tarvik.MagBinaryOperator"},
    {"com.tarvik.MagnitudeGate"},
    {"com.tarvik.MagnitudeBuffer"},
    {"com.tarvik.MagnitudeScaler"},
    {"com.tarvik.MagnitudeShifter"},
    {"com.tarvik.MagnitudeStretcher"},
    {"com.tarvik.MagnitudeBreeder"},
    {"com.tarvik.MagnitudeLogicGate"},
    {"com.tarvik.MagnitudeVariable"},
};

// Taken from the list, so adding an id also adds its slot. The count differs between builds with
// and without NODLET_DISCRETE, and so does the index of every id after the first discrete block;
// an index therefore means something only within one build, while the type id holds across builds.
constexpr std::size_t kRowCount = std::size(kListed);

// One row per listed id, filled by the families at start-up.
std::array<Row, kRowCount>& catalogueSlots()
{
    // Built on the first call, so a caller that runs during static initialisation in another
    // source file still finds a complete table; kListed is a constant and needs no set-up of its
    // own. The array never grows or moves, which is what lets find, rows and at hand out pointers
    // into it.
    static std::array<Row, kRowCount> table = [] {
        std::array<Row, kRowCount> made{};
        for (std::size_t i = 0; i < kRowCount; ++i) {
            // An unfilled slot already has its id and discrete mark, so it can be found by id
            // before its family has added anything. The texts are empty strings and not null:
            // slotFilled reads the first character of className, and the comparisons build a
            // string_view from each text.
            made[i] = Row{kListed[i].typeId, "", "", "", 0, {}, kListed[i].discreteOnly, nullptr};
        }
        return made;
    }();
    return table;
}

std::vector<Row>& givenRows()
{
    // Rows in the order they were given, including those that were refused for an unlisted id or a
    // slot already taken by a different row. The slots cannot show these cases, as they hold at
    // most one row per id, so mismatches works from this log.
    static std::vector<Row> log;
    return log;
}

bool sameCatalogueText(const char* a, const char* b)
{
    // Compares the characters, not the pointers, since equal literals from two source files may
    // have different addresses. Neither text may be null, because string_view would then look for
    // the end of a string that is not there.
    return std::string_view(a) == std::string_view(b);
}

// The same type, class, arguments and creator: a family given twice.
bool sameCatalogueRow(const Row& a, const Row& b)
{
    // The discrete mark is left out of the comparison because a slot keeps the mark from the list
    // whatever the row says. The argument counts are compared here, before the loop below, so that
    // one count can serve as the limit for both rows.
    if (!sameCatalogueText(a.typeId, b.typeId) || !sameCatalogueText(a.paletteName, b.paletteName) ||
        !sameCatalogueText(a.categoryPath, b.categoryPath) || !sameCatalogueText(a.className, b.className) ||
        a.argCount != b.argCount || a.creator != b.creator)
        return false;
    // Only the first argCount entries take part; whatever stands in the rest of args makes no
    // difference.
    for (std::size_t i = 0; i < a.argCount; ++i)
        if (a.args[i].type != b.args[i].type || a.args[i].value != b.args[i].value)
            return false;
    return true;
}

bool slotFilled(const Row& slot)
{
    // An empty class name is the sign of a slot not filled yet, so a row has to name its class to
    // count as present. The creator can't serve as the sign, because a filled row may have none in
    // this build.
    return slot.className[0] != '\0';
}

std::string quotedList(const std::vector<std::string>& items)
{
    std::string text;
    // The text is empty only before the first item, since each item adds at least its two marks.
    // The items X and Y give *X*, *Y*, and an empty list gives an empty text.
    for (const std::string& item : items)
        text += (text.empty() ? "*" : ", *") + item + "*";
    return text;
}

} // namespace

std::string BasicNodletsCatalogue::Row::palettePath() const
{
    // Joined without a separator, so categoryPath has to end with its own: "A/" and "B" give
    // "A/B", but "A" and "B" would give "AB". For an unfilled slot both texts are empty, and so is
    // the result.
    return std::string(categoryPath) + paletteName;
}

std::span<const BasicNodletsCatalogue::Listed> BasicNodletsCatalogue::listed()
{
    // Views the constant list itself, so the span stays valid for the whole run and can be read
    // before any family has added its rows.
    return kListed;
}

std::span<const BasicNodletsCatalogue::Row> BasicNodletsCatalogue::rows()
{
    // A view of the live slots, not a copy: rows added later show up in a span taken earlier. It
    // includes the unfilled slots, with empty names and a null creator, so a reader that needs
    // complete rows has to check for them.
    return catalogueSlots();
}

std::size_t BasicNodletsCatalogue::size()
{
    // Counts the listed ids, filled or not, so it stays the same while rows are being added.
    return kRowCount;
}

const BasicNodletsCatalogue::Row* BasicNodletsCatalogue::at(std::size_t index)
{
    // The index is unsigned, so a negative number passed by mistake turns into a very large one
    // and gives null as well. A non-null result may still be a slot no family has filled.
    return index < size() ? &catalogueSlots()[index] : nullptr;
}

const BasicNodletsCatalogue::Row* BasicNodletsCatalogue::find(std::string_view typeId)
{
    // string_view compares as unsigned bytes, the order type ids are kept in.
    static const std::vector<const Row*> byId = [] {
        // The index takes in all slots, filled or not, because addRows relies on find to reach a
        // slot that is still empty. It is built once and stays right afterwards: addRows
        // overwrites slots in place, and the row it writes has the same id text as the slot it was
        // matched to.
        std::vector<const Row*> index;
        index.reserve(kRowCount);
        for (const Row& row : catalogueSlots())
            index.push_back(&row);
        // Sorts pointers and leaves the slots alone, as their order is the palette's. Capitals
        // come before small letters here, so "com.tarvik.BLIT" stands before
        // "com.tarvik.BasicFilter"; the search below must use the same comparison, or it would
        // miss ids that are present.
        std::sort(index.begin(), index.end(), [](const Row* a, const Row* b) {
            return std::string_view(a->typeId) < std::string_view(b->typeId);
        });
        return index;
    }();
    // Binary search for the first row whose id is not less than the one wanted. The comparison
    // takes a row and a text, so no Row has to be made up just to search for it.
    auto it = std::lower_bound(byId.begin(), byId.end(), typeId, [](const Row* row, std::string_view id) {
        return std::string_view(row->typeId) < id;
    });
    // The search stops at a neighbour when the id is absent, so equality has to be tested too. For
    // "com.tarvik.Gat" it stops at "com.tarvik.Gate", which differs, and the result is null; an id
    // after the last one stops at the end, which must not be read.
    if (it == byId.end() || std::string_view((*it)->typeId) != typeId)
        return nullptr;
    return *it;
}

bool BasicNodletsCatalogue::addRows(std::span<const Row> rows)
{
    // Turns false at the first refused row and stays false, but the loop goes on, so one bad row
    // does not keep the rest of its family out. A false result therefore doesn't mean that nothing
    // was added.
    bool allAdded = true;
    for (const Row& row : rows) {
        // Looks the id up among the listed ones, so a row can fill a slot but can never create
        // one. An id missing from kListed is refused here, whatever else the row contains.
        const Row* listedRow = find(row.typeId);
        if (listedRow == nullptr) {
            Log::error("catalogue: *%s* (class %s) is not a listed type", row.typeId, row.className);
            // Logged although it is refused, so that mismatches can report it later as a row
            // outside the list.
            givenRows().push_back(row);
            allAdded = false;
            continue;
        }
        // find returns a pointer to a const row; its distance from the start of the table is the
        // slot's index, through which the slot can be written. "com.tarvik.GateClock" is fifth in
        // the list, so it gives index 4, wherever it stands in the sorted index.
        Row& slot = catalogueSlots()[static_cast<std::size_t>(listedRow - catalogueSlots().data())];
        if (slotFilled(slot)) {
            // An exact repeat is passed over without an error, without a log entry and without
            // making the result false. Giving a whole family twice thus returns true the second
            // time; a second log entry would make mismatches report two rows for each of its ids.
            if (sameCatalogueRow(slot, row))
                continue;
            // The first row keeps the slot, so the order in which families are added decides which
            // of two different rows is used. The message names the class already in the slot, not
            // that of the refused row.
            Log::error("catalogue: *%s* already has a row of class %s", row.typeId, slot.className);
            // With both rows in the log, mismatches finds two classes under this id and can name
            // them together.
            givenRows().push_back(row);
            allAdded = false;
            continue;
        }
        // Read before the assignment below, which overwrites the whole slot, this mark included.
        // The list decides which types are discrete, so a row that carries a different mark does
        // not change it.
        const bool discreteOnly = slot.discreteOnly;
        // Written into the existing slot, so pointers handed out earlier by find or at now show
        // the filled row, and the sorted index needs no update.
        slot = row;
        slot.typeId = listedRow->typeId;
        slot.discreteOnly = discreteOnly;
        // Logs the row as the family gave it, with its own discrete mark and not the one kept from
        // the list.
        givenRows().push_back(row);
    }
    return allAdded;
}

std::vector<BasicNodletsCatalogue::Row> BasicNodletsCatalogue::given()
{
    // Returns a copy, because the log is a vector and may move its rows when more are added. The
    // copies are not catalogue rows: creatorOf gives null for them even when their creator field
    // is set, so create(row) can't make a module from one.
    return givenRows();
}

std::vector<std::string> BasicNodletsCatalogue::mismatches(std::span<const Listed> ids, std::span<const Row> rows,
                                                           std::span<const std::string> panelTypes)
{
    // Works on its arguments alone and leaves the catalogue as it is, so made-up lists can be
    // passed in. For ids A and B, rows A of class X, A of class Y and C of class Z, and panels A
    // and D, it reports in this order: C is not listed, A has two rows (*X*, *Y*), B has no row,
    // and the panel for D has no id. The map's keys point into the ids' own texts.
    std::map<std::string_view, std::vector<std::string>> classesById;
    // The bare subscript is there for its effect: it makes an empty class list for each id, which
    // is how an id without rows can be told from an unknown one. An id listed twice shares one
    // entry, but its problems are then reported once for each listing.
    for (const Listed& id : ids)
        classesById[id.typeId];
    std::vector<std::string> problems;
    for (const Row& row : rows) {
        // Uses find and not the subscript, because the subscript would add the unlisted id to the
        // map. The check of the panels further down would then accept that id as listed.
        auto it = classesById.find(row.typeId);
        if (it == classesById.end())
            problems.push_back("type row *" + std::string(row.typeId) + "* (class " + row.className +
                               ") is not in the catalogue's list");
        else
            it->second.emplace_back(row.className);
    }
    // Goes through the list and not the map, so the problems come out in catalogue order instead
    // of alphabetical order. The loop before it must be finished, as the number of classes is
    // final only once every row has been sorted in.
    for (const Listed& id : ids) {
        const std::vector<std::string>& classes = classesById[id.typeId];
        if (classes.empty())
            problems.push_back("catalogue id *" + std::string(id.typeId) + "* has no type row");
        else if (classes.size() > 1)
            problems.push_back("catalogue id *" + std::string(id.typeId) + "* has " +
                               std::to_string(classes.size()) + " type rows: " + quotedList(classes));
    }
    // Tests against the listed ids, not the rows. A panel for a listed id that has no row passes
    // here, since the missing row is already reported above.
    for (const std::string& type : panelTypes)
        if (classesById.count(type) == 0)
            problems.push_back("panel for *" + type + "*: no catalogue row has that type id");
    return problems;
}

std::vector<std::string> BasicNodletsCatalogue::mismatches(std::span<const std::string> panelTypes)
{
    // Passes the log and not the slots: there, refused rows would be missing and unfilled slots
    // would look like rows with an empty class. Call it after all families have added their rows,
    // as until then each id still waiting for its row is reported.
    return mismatches(listed(), givenRows(), panelTypes);
}

BasicNodletsCatalogue::Creator BasicNodletsCatalogue::creatorOf(const Row& row)
{
    // Rows are found by address (std::less orders any two pointers); only
    // the catalogue's own rows count.
    const std::less<const Row*> before;
    // The test is on the row's address, not its id, so a copy of a catalogue row gives null.
    // Callers need the row itself, as reached through find, at or rows.
    const Row* first = catalogueSlots().data();
    // The end is one past the last slot and is itself outside, hence the negated test: with n
    // slots, the addresses of slots 0 to n - 1 pass.
    if (before(&row, first) || !before(&row, first + kRowCount))
        return nullptr;
    // May still be null, for a slot not filled yet or for a row that was added without a creator.
    return row.creator;
}

std::size_t BasicNodletsCatalogue::creatorCount()
{
    // Counts the slots a module can be made from. It is 0 before any family has added its rows,
    // and stays below size() as long as some listed type has no creator.
    return static_cast<std::size_t>(
        std::count_if(catalogueSlots().begin(), catalogueSlots().end(), [](const Row& row) { return row.creator != nullptr; }));
}

Nodlet* BasicNodletsCatalogue::create(const Row& row)
{
    // Goes through creatorOf and doesn't read row.creator directly, so a row from outside the
    // catalogue ends in the error message below and a null result.
    return create(row, creatorOf(row));
}

Nodlet* BasicNodletsCatalogue::create(const Row& row, Creator creator)
{
    // Covers all the ways to have no creator: a row from outside the catalogue, an unfilled slot,
    // or a type whose row came without one. For an unfilled slot the class name in the message is
    // empty. Callers must be ready for null.
    if (creator == nullptr) {
        Log::error("new instance of *%s*: %s is not available in this build", row.typeId, row.className);
        return nullptr;
    }
    // The row goes along with the call, so one creator function can serve several rows. A caller
    // of this overload chooses the creator itself, and the row then need not belong to the
    // catalogue; the creator's result is returned unchanged.
    return creator(row);
}

} // namespace tarvik
