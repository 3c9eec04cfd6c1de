#include "model/registry/BasicNodletsCatalogue.h"

#include <cxxabi.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace tarvik {

namespace {

using Row = BasicNodletsCatalogue::Row;
using Arg = BasicNodletsCatalogue::Arg;
using ArgType = BasicNodletsCatalogue::ArgType;

constexpr Arg argInt(std::int32_t v) { return {ArgType::Int, v}; }
constexpr Arg argUInt(std::uint32_t v) { return {ArgType::UInt, v}; }
constexpr Arg argUShort(std::uint16_t v) { return {ArgType::UShort, v}; }
constexpr Arg argBool(bool v) { return {ArgType::Bool, v ? 1 : 0}; }

// Registration order matters: it is the order of the palette and of the
// factory's entries. Ids, names and paths are stored in saved patches or
// shown to the user and must read exactly as they do here, odd spellings
// included. Columns: type id, display name, category path, class, number of
// arguments, arguments, discrete only. The creators are registered by the
// module families (modules/Register.h).
constexpr Row kRows[] = {
    {"com.tarvik.DelayLine", "Delay Line", "Building Blocks\t", "DelayLine", 0, {}, false},
    {"com.tarvik.DelayLine2", "Delay Line 2", "Building Blocks\t", "DelayLine", 1, {argInt(1)}, false},
    {"com.tarvik.MultitapDelay", "Multi-tap Delay", "Building Blocks\t", "MultitapDelay", 0, {}, false},
    {"com.tarvik.Gate", "Gate", "Building Blocks\t", "Gate", 0, {}, false},
    {"com.tarvik.GateClock", "Gate Clock", "Building Blocks\t", "GateClock", 0, {}, false},
    {"com.tarvik.SampleAndHold", "Sample and Hold", "Building Blocks\t", "SampleAndHold", 0, {}, false},
    {"com.tarvik.SyncCreator", "Sync Creator", "Building Blocks\t", "SyncCreator", 0, {}, false},
    {"com.tarvik.SyncExtractor", "Sync Extractor", "Building Blocks\t", "SyncExtractor", 0, {}, false},
    {"com.tarvik.Trigger", "Trigger", "Building Blocks\t", "Trigger", 0, {}, false},
    {"com.tarvik.TriggerClock", "Trigger Clock", "Building Blocks\t", "TriggerClock", 0, {}, false},
    {"com.tarvik.TriggerToGate", "Trigger To Gate", "Building Blocks\t", "TriggerToGate", 0, {}, false},
    {"com.tarvik.SampleStack", "Stack", "Building Blocks\t", "SampleStack", 0, {}, false},
    {"com.tarvik.SampleMap", "Map", "Building Blocks\t", "SampleMap", 0, {}, false},
    {"com.tarvik.Sanitizer", "Sanitizer", "Building Blocks\t", "Sanitizer", 0, {}, false},
    {"com.tarvik.Smoother", "Smoother", "Building Blocks\t", "Smoother", 0, {}, false},
    {"com.tarvik.Smoother.basic", "Smoother (basic)", "Building Blocks\t", "BasicSmoother", 0, {}, false},
    {"com.tarvik.GateTriggerDivider", "Gate/Trigger Divider", "Building Blocks\t", "GateTriggerDivider", 0, {}, false},
    {"com.tarvik.GateTriggerSequencer_32", "Gate/Trigger Sequencer", "Building Blocks\t", "GateTriggerSequencer", 1, {argInt(32)}, false},
    {"com.tarvik.BasicAudioBuffer", "Basic Audio Buffer", "Building Blocks\tAudio File\t", "BasicAudioBuffer", 0, {}, false},
    {"com.tarvik.BasicAudioFilePlayer", "Basic Audio File Player", "Building Blocks\tAudio File\tAudio File Player\t", "BasicAudioFilePlayer", 0, {}, false},
    {"com.tarvik.BasicAudioFilePlayer_4", "Basic Audio File Player 4 channels", "Building Blocks\tAudio File\tAudio File Player\t", "BasicAudioFilePlayer", 2, {argInt(0), argUInt(4)}, false},
    {"com.tarvik.BasicAudioFilePlayer_6", "Basic Audio File Player 6 channels", "Building Blocks\tAudio File\tAudio File Player\t", "BasicAudioFilePlayer", 2, {argInt(0), argUInt(6)}, false},
    {"com.tarvik.BasicAudioFilePlayer_8", "Basic Audio File Player 8 channels", "Building Blocks\tAudio File\tAudio File Player\t", "BasicAudioFilePlayer", 2, {argInt(0), argUInt(8)}, false},
    {"com.tarvik.BasicAudioFilePlayer2", "Basic Audio File Player 2", "Building Blocks\tAudio File\tAudio File Player\t", "BasicAudioFilePlayer", 1, {argInt(1)}, false},
    {"com.tarvik.BasicAudioFilePlayer2_4", "Basic Audio File Player 2 4 channels", "Building Blocks\tAudio File\tAudio File Player\t", "BasicAudioFilePlayer", 2, {argInt(1), argUInt(4)}, false},
    {"com.tarvik.BasicAudioFilePlayer2_6", "Basic Audio File Player 2 6 channels", "Building Blocks\tAudio File\tAudio File Player\t", "BasicAudioFilePlayer", 2, {argInt(1), argUInt(6)}, false},
    {"com.tarvik.BasicAudioFilePlayer2_8", "Basic Audio File Player 2 8 channels", "Building Blocks\tAudio File\tAudio File Player\t", "BasicAudioFilePlayer", 2, {argInt(1), argUInt(8)}, false},
    {"com.tarvik.BasicAudioBuffer2_1", "Basic Audio Buffer 2 01", "Building Blocks\tAudio File\tBasic Audio Buffer 2\t", "BasicAudioBuffer2", 1, {argUInt(1)}, false},
    {"com.tarvik.BasicAudioBuffer2_2", "Basic Audio Buffer 2 02", "Building Blocks\tAudio File\tBasic Audio Buffer 2\t", "BasicAudioBuffer2", 1, {argUInt(2)}, false},
    {"com.tarvik.BasicAudioBuffer2_4", "Basic Audio Buffer 2 04", "Building Blocks\tAudio File\tBasic Audio Buffer 2\t", "BasicAudioBuffer2", 1, {argUInt(4)}, false},
    {"com.tarvik.BasicAudioBuffer2_6", "Basic Audio Buffer 2 06", "Building Blocks\tAudio File\tBasic Audio Buffer 2\t", "BasicAudioBuffer2", 1, {argUInt(6)}, false},
    {"com.tarvik.BasicAudioBuffer2_8", "Basic Audio Buffer 2 08", "Building Blocks\tAudio File\tBasic Audio Buffer 2\t", "BasicAudioBuffer2", 1, {argUInt(8)}, false},
    {"com.tarvik.BasicAudioBuffer2_10", "Basic Audio Buffer 2 10", "Building Blocks\tAudio File\tBasic Audio Buffer 2\t", "BasicAudioBuffer2", 1, {argUInt(10)}, false},
    {"com.tarvik.BasicAudioBuffer2Ex_1", "Basic Audio Buffer 2 Ex 01", "Building Blocks\tAudio File\tBasic Audio Buffer 2\tComplex\t", "BasicAudioBuffer2", 2, {argUInt(1), argBool(true)}, false},
    {"com.tarvik.BasicAudioBuffer2Ex_2", "Basic Audio Buffer 2 Ex 02", "Building Blocks\tAudio File\tBasic Audio Buffer 2\tComplex\t", "BasicAudioBuffer2", 2, {argUInt(2), argBool(true)}, false},
    {"com.tarvik.BasicAudioBuffer2Ex_4", "Basic Audio Buffer 2 Ex 04", "Building Blocks\tAudio File\tBasic Audio Buffer 2\tComplex\t", "BasicAudioBuffer2", 2, {argUInt(4), argBool(true)}, false},
    {"com.tarvik.BasicAudioBuffer2Ex_6", "Basic Audio Buffer 2 Ex 06", "Building Blocks\tAudio File\tBasic Audio Buffer 2\tComplex\t", "BasicAudioBuffer2", 2, {argUInt(6), argBool(true)}, false},
    {"com.tarvik.BasicAudioBuffer2Ex_8", "Basic Audio Buffer 2 Ex 08", "Building Blocks\tAudio File\tBasic Audio Buffer 2\tComplex\t", "BasicAudioBuffer2", 2, {argUInt(8), argBool(true)}, false},
    {"com.tarvik.BasicAudioBuffer2Ex_10", "Basic Audio Buffer 2 Ex 10", "Building Blocks\tAudio File\tBasic Audio Buffer 2\tComplex\t", "BasicAudioBuffer2", 2, {argUInt(10), argBool(true)}, false},
    {"com.tarvik.Oscillator", "Basic Oscillator", "Building Blocks\tOscillators\t", "ToneGenerator", 0, {}, false},
    {"com.tarvik.Noise", "Noise", "Building Blocks\tOscillators\t", "NoiseGenerator", 0, {}, false},
    {"com.tarvik.Noise.trigger", "Noise (trigger)", "Building Blocks\tOscillators\t", "NoiseGenerator", 1, {argInt(1)}, false},
    {"com.tarvik.Random", "Random", "Building Blocks\tOscillators\t", "NodletRandom", 0, {}, false},
    {"com.tarvik.Pulse", "Pulse", "Building Blocks\tOscillators\t", "PulseGenerator", 0, {}, false},
    {"com.tarvik.BLIT", "BLIT", "Building Blocks\tOscillators\t", "BLITGenerator", 0, {}, false},
    {"com.tarvik.BinaryOperator", "Binary Operator", "Building Blocks\tMath\t", "BinaryOperator", 0, {}, false},
    {"com.tarvik.UnaryOperator", "Unary Operator", "Building Blocks\tMath\t", "UnaryOperator", 0, {}, false},
    {"com.tarvik.Variable", "Variable", "Building Blocks\tMath\t", "Variable", 2, {argBool(false), argInt(0)}, false},
    {"com.tarvik.VariableInt", "Variable (Int)", "Building Blocks\tMath\t", "Variable", 2, {argBool(true), argInt(0)}, false},
    {"com.tarvik.Constant", "Constant", "Building Blocks\tMath\t", "Constant", 0, {}, false},
    {"com.tarvik.LogicGate", "Logic Gate", "Building Blocks\tMath\t", "LogicGate", 0, {}, false},
    {"com.tarvik.BinaryLogicOperator", "Binary Logic Operator", "Building Blocks\tMath\t", "BinaryLogicOperator", 0, {}, false},
    {"com.tarvik.LFSR", "Linear Feedback Shift Register", "Building Blocks\tMath\t", "LFSR", 0, {}, false},
    {"com.tarvik.UnitConverter", "Unit Converter", "Building Blocks\tMath\t", "UnitConverter", 0, {}, false},
    {"com.tarvik.Counter", "Counter", "Building Blocks\tMath\t", "Counter", 0, {}, false},
    {"com.tarvik.Change", "Change", "Building Blocks\tMath\t", "Change", 0, {}, false},
    {"com.tarvik.ValueList", "Value List", "Building Blocks\tMath\t", "NodletValueList", 2, {argBool(false), argInt(0)}, false},
    {"com.tarvik.ValueList2", "Value List 2", "Building Blocks\tMath\t", "NodletValueList", 2, {argBool(true), argInt(0)}, false},
    {"com.tarvik.Function", "Function", "Building Blocks\tMath\t", "NodletFunction", 0, {}, false},
    {"com.tarvik.Clip", "Clip", "Building Blocks\tMath\t", "Clip", 0, {}, false},
    {"com.tarvik.Accum", "Accum", "Building Blocks\tMath\t", "Accum", 0, {}, false},
    {"com.tarvik.RecursiveFunction", "Function (Recursive)", "Building Blocks\tMath\t", "NodletFunction", 1, {argInt(1)}, false},
    {"com.tarvik.IndexedValueList", "Value List (Indexed)", "Building Blocks\tMath\t", "IndexedValueList", 0, {}, false},
    {"com.tarvik.LookupTable", "Lookup Table", "Building Blocks\tMath\t", "LookupTable", 0, {}, false},
    {"com.tarvik.LookupTable1024", "Lookup Table (1024)", "Building Blocks\tMath\t", "LookupTable", 1, {argInt(1024)}, false},
    {"com.tarvik.LookupTable2048", "Lookup Table (2048)", "Building Blocks\tMath\t", "LookupTable", 1, {argInt(2048)}, false},
    {"com.tarvik.LookupTable4096", "Lookup Table (4096)", "Building Blocks\tMath\t", "LookupTable", 1, {argInt(4096)}, false},
    {"com.tarvik.BasicCrossFader", "CrossFader", "Building Blocks\tMixing\t", "BasicCrossFader", 0, {}, false},
    {"com.tarvik.BasicFaderCross", "FaderCross", "Building Blocks\tMixing\t", "BasicFrossCader", 0, {}, false},
#ifdef NODLET_DISCRETE
    {"com.tarvik.discrete.SyncExtractor", "Sync Extractor", "Building Blocks\tDiscrete\t", "SyncExtractor", 1, {argInt(1)}, true},
    {"com.tarvik.discrete.Trigger", "Trigger", "Building Blocks\tDiscrete\t", "Trigger", 1, {argInt(1)}, true},
    {"com.tarvik.discrete.DiscreteToAudio", "Discrete To Audio", "Building Blocks\tDiscrete\t", "DiscreteToAudio", 0, {}, true},
    {"com.tarvik.discrete.AudioToDiscrete", "Audio To Discrete", "Building Blocks\tDiscrete\t", "AudioToDiscrete", 0, {}, true},
    {"com.tarvik.discrete.Activity", "Activity", "Building Blocks\tDiscrete\t", "DiscreteActivity", 0, {}, true},
    {"com.tarvik.discrete.TimeDelta", "Time Delta", "Building Blocks\tDiscrete\t", "DiscreteTimeDelta", 0, {}, true},
    {"com.tarvik.DiscreteBasicDelay", "Delay", "Building Blocks\tDiscrete\t", "DiscreteBasicDelay", 0, {}, true},
    {"com.tarvik.DiscreteStack", "Stack", "Building Blocks\tDiscrete\t", "DiscreteStack", 0, {}, true},
    {"com.tarvik.discrete.BinaryOperator", "Binary Operator", "Building Blocks\tDiscrete\tMath\t", "BinaryOperator", 1, {argInt(1)}, true},
    {"com.tarvik.discrete.Change", "Change", "Building Blocks\tDiscrete\tMath\t", "Change", 1, {argInt(1)}, true},
    {"com.tarvik.discrete.Clip", "Clip", "Building Blocks\tDiscrete\tMath\t", "Clip", 1, {argInt(1)}, true},
    {"com.tarvik.discrete.Constant", "Constant", "Building Blocks\tDiscrete\tMath\t", "Constant", 1, {argInt(1)}, true},
    {"com.tarvik.discrete.UnitConverter", "Unit Converter", "Building Blocks\tDiscrete\tMath\t", "UnitConverter", 1, {argInt(1)}, true},
    {"com.tarvik.discrete.UnaryOperator", "Unary Operator", "Building Blocks\tDiscrete\tMath\t", "UnaryOperator", 1, {argInt(1)}, true},
    {"com.tarvik.discrete.Variable", "Variable", "Building Blocks\tDiscrete\tMath\t", "Variable", 2, {argBool(false), argInt(1)}, true},
    {"com.tarvik.discrete.VariableInt", "Variable (Int)", "Building Blocks\tDiscrete\tMath\t", "Variable", 2, {argBool(true), argInt(1)}, true},
    {"com.tarvik.discrete.BinaryLogicOperator", "Binary Logic Operator", "Building Blocks\tDiscrete\tMath\t", "BinaryLogicOperator", 1, {argInt(1)}, true},
    {"com.tarvik.discrete.ValueList", "Value List", "Building Blocks\tDiscrete\tMath\t", "NodletValueList", 2, {argBool(false), argInt(1)}, true},
    {"com.tarvik.discrete.IndexedValueList", "Value List (Indexed)", "Building Blocks\tDiscrete\tMath\t", "IndexedValueList", 1, {argInt(1)}, true},
    {"com.tarvik.discrete.ValueList2", "Value List 2", "Building Blocks\tDiscrete\tMath\t", "NodletValueList", 2, {argBool(true), argInt(1)}, true},
    {"com.tarvik.discrete.Counter", "Counter", "Building Blocks\tDiscrete\tMath\t", "Counter", 1, {argInt(1)}, true},
    {"com.tarvik.discrete.Function", "Function", "Building Blocks\tDiscrete\tMath\t", "NodletFunction", 1, {argInt(2)}, true},
    {"com.tarvik.discrete.RecursiveFunction", "Function (Recursive)", "Building Blocks\tDiscrete\tMath\t", "NodletFunction", 1, {argInt(3)}, true},
    {"com.tarvik.discrete.MIDICCCreator", "CC Creator", "Building Blocks\tDiscrete\tMIDI\t", "MIDICCCreator", 1, {argInt(1)}, true},
    {"com.tarvik.discrete.MIDICCCreatorMulti", "CC Creator (Multi)", "Building Blocks\tDiscrete\tMIDI\t", "MIDICCCreatorMulti", 1, {argInt(1)}, true},
    {"com.tarvik.discrete.MIDICCExtractor", "CC Extractor", "Building Blocks\tDiscrete\tMIDI\t", "MIDICCExtractor", 1, {argInt(1)}, true},
    {"com.tarvik.discrete.MIDICCExtractorMulti", "CC Extractor (Multi)", "Building Blocks\tDiscrete\tMIDI\t", "MIDICCExtractorMulti", 1, {argInt(1)}, true},
    {"com.tarvik.discrete.MIDIChannelExtractor", "Channel Extractor", "Building Blocks\tDiscrete\tMIDI\t", "MIDIChannelExtractor", 1, {argInt(1)}, true},
    {"com.tarvik.discrete.MIDINoteCreator2", "Note Creator 2", "Building Blocks\tDiscrete\tMIDI\t", "MIDINoteCreator2", 1, {argInt(1)}, true},
    {"com.tarvik.discrete.MIDINoteExtractor2", "Note Extractor 2", "Building Blocks\tDiscrete\tMIDI\t", "MIDINoteExtractor2", 1, {argInt(1)}, true},
    {"com.tarvik.discrete.MIDIAftertouchCreator", "Aftertouch Creator", "Building Blocks\tDiscrete\tMIDI\t", "MIDIAftertouchCreator", 1, {argInt(1)}, true},
    {"com.tarvik.discrete.MIDIAftertouchExtractor", "Aftertouch Extractor", "Building Blocks\tDiscrete\tMIDI\t", "MIDIAftertouchExtractor", 1, {argInt(1)}, true},
    {"com.tarvik.discrete.MIDIChannelPressureCreator", "Channel Pressure Creator", "Building Blocks\tDiscrete\tMIDI\t", "MIDIChannelPressureCreator", 1, {argInt(1)}, true},
    {"com.tarvik.discrete.MIDIChannelPressureExtractor", "Channel Pressure Extractor", "Building Blocks\tDiscrete\tMIDI\t", "MIDIChannelPressureExtractor", 1, {argInt(1)}, true},
    {"com.tarvik.discrete.MIDIMessageCreator", "Message Creator", "Building Blocks\tDiscrete\tMIDI\t", "MIDIMessageCreator", 1, {argInt(1)}, true},
    {"com.tarvik.discrete.MIDIMessageExtractor", "Message Extractor", "Building Blocks\tDiscrete\tMIDI\t", "MIDIMessageExtractor", 1, {argInt(1)}, true},
    {"com.tarvik.discrete.MIDIPitchbendCreator", "Pitchbend Creator", "Building Blocks\tDiscrete\tMIDI\t", "MIDIPitchbendCreator", 1, {argInt(1)}, true},
    {"com.tarvik.discrete.MIDIPitchendExtractor", "Pitchbend Extractor", "Building Blocks\tDiscrete\tMIDI\t", "MIDIPitchbendExtractor", 1, {argInt(1)}, true},
    {"com.tarvik.discrete.MIDIProgramChangeCreator", "Program Change Creator", "Building Blocks\tDiscrete\tMIDI\t", "MIDIProgramChangeCreator", 1, {argInt(1)}, true},
    {"com.tarvik.discrete.MIDIProgramChangeExtractor", "Program Change Extractor", "Building Blocks\tDiscrete\tMIDI\t", "MIDIProgramChangeExtractor", 1, {argInt(1)}, true},
    {"com.tarvik.discrete.MIDIVoiceCounter", "Voice Counter", "Building Blocks\tDiscrete\tMIDI\t", "MIDIVoiceCounter", 1, {argInt(1)}, true},
    {"com.tarvik.discrete.MIDITimeDelta", "Time Delta", "Building Blocks\tDiscrete\tMIDI\t", "MIDITimeDelta", 1, {argInt(1)}, true},
    {"com.tarvik.discrete.MIDINoteCloser", "Note Closer", "Building Blocks\tDiscrete\tMIDI\t", "MIDINoteCloser", 1, {argInt(1)}, true},
    {"com.tarvik.discrete.MIDIActivity", "MIDI Activity", "Building Blocks\tDiscrete\tMIDI\t", "MIDIActivity", 1, {argInt(1)}, true},
    {"com.tarvik.discrete.OSCCreator", "OSC Creator", "Building Blocks\tDiscrete\tOSC\t", "OSCCreator", 2, {argUInt(8), argInt(1)}, true},
    {"com.tarvik.discrete.OSCCreator2", "OSC Creator2", "Building Blocks\tDiscrete\tOSC\t", "OSCCreator2", 2, {argUInt(8), argInt(1)}, true},
    {"com.tarvik.discrete.OSCExtractor", "OSC Extractor", "Building Blocks\tDiscrete\tOSC\t", "OSCExtractor", 2, {argUInt(8), argInt(1)}, true},
    {"com.tarvik.discrete.OSCExtractor2", "OSC Extractor", "Building Blocks\tDiscrete\tOSC\t", "OSCExtractor2", 2, {argUInt(8), argInt(1)}, true},
#endif
    {"com.tarvik.NodletAR", "Attack Release", "Building Blocks\tEnvelopes\t", "NodletAR", 0, {}, false},
    {"com.tarvik.ExpEnvelope", "Exponential", "Building Blocks\tEnvelopes\t", "ExpEnvelope", 0, {}, false},
    {"com.tarvik.BasicExpEnvelope", "Basic Exponential", "Building Blocks\tEnvelopes\t", "BasicExpEnvelope", 0, {}, false},
    {"com.tarvik.ADSREnvelope", "ADSR Envelope", "Building Blocks\tEnvelopes\t", "ADSREnvelope", 0, {}, false},
    {"com.tarvik.AHDSREnvelope", "AHDSR Envelope", "Building Blocks\tEnvelopes\t", "AHDSREnvelope", 0, {}, false},
    {"com.tarvik.EnvelopeFollower", "Envelope Follower", "Building Blocks\tEnvelopes\t", "EnvelopeFollower", 0, {}, false},
    {"com.tarvik.BasicADSREnvelope", "Basic ADSR", "Building Blocks\tEnvelopes\t", "BasicADSREnvelope", 0, {}, false},
    {"com.tarvik.BasicAHDSREnvelope", "Basic AHDSR", "Building Blocks\tEnvelopes\t", "BasicAHDSREnvelope", 0, {}, false},
    {"com.tarvik.GraphicalTriggeredEnvelope", "Graphical (Trigger)", "Building Blocks\tEnvelopes\t", "Envelope", 0, {}, false},
    {"com.tarvik.basic.GraphicalEnvelope_4", "Graphical (basic)", "Building Blocks\tEnvelopes\t", "Envelope", 1, {argInt(1)}, false},
    {"com.tarvik.GraphicalTriggeredEnvelopeSynced", "Synced Graphical (Trigger)", "Building Blocks\tEnvelopes\t", "EnvelopeSynced", 0, {}, false},
    {"com.tarvik.FIR", "FIR", "Building Blocks\tFilters\t", "FIR", 0, {}, false},
    {"com.tarvik.FIRTable", "FIR Table", "Building Blocks\tFilters\t", "FIRTable", 0, {}, false},
    {"com.tarvik.BiquadFilter", "Biquad Filter", "Building Blocks\tFilters\t", "Filter", 0, {}, false},
    {"com.tarvik.CrossoverFilter", "Crossover Filter", "Building Blocks\tFilters\t", "CrossoverFilter", 0, {}, false},
    {"com.tarvik.CombFilter", "Comb Filter", "Building Blocks\tFilters\t", "CombFilter", 0, {}, false},
    {"com.tarvik.CombFilter2", "Comb Filter 2", "Building Blocks\tFilters\t", "CombFilter2", 0, {}, false},
    {"com.tarvik.AllpassFilter", "Allpass Filter", "Building Blocks\tFilters\t", "AllpassFilter", 0, {}, false},
    {"com.tarvik.AllpassFilter2", "Allpass Filter 2", "Building Blocks\tFilters\t", "AllpassFilter2", 0, {}, false},
    {"com.tarvik.BasicFilter", "Basic Filter", "Building Blocks\tFilters\t", "BasicFilter", 0, {}, false},
    {"com.tarvik.LadderFilter", "Ladder Filter", "Building Blocks\tFilters\t", "LadderFilter", 0, {}, false},
    {"com.tarvik.BasicMoogVCF", "Moog VCF", "Building Blocks\tFilters\t", "MoogVCF", 1, {argBool(true)}, false},
    {"com.tarvik.OSCCreator", "OSC Creator", "Building Blocks\tOSC\t", "OSCCreator", 2, {argUInt(8), argInt(0)}, false},
    {"com.tarvik.OSCCreator_1", "OSC Creator (01 param)", "Building Blocks\tOSC\t", "OSCCreator", 2, {argUInt(1), argInt(0)}, false},
    {"com.tarvik.OSCCreator_2", "OSC Creator (02 params)", "Building Blocks\tOSC\t", "OSCCreator", 2, {argUInt(2), argInt(0)}, false},
    {"com.tarvik.OSCCreator_4", "OSC Creator (04 params)", "Building Blocks\tOSC\t", "OSCCreator", 2, {argUInt(4), argInt(0)}, false},
    {"com.tarvik.OSCCreator_16", "OSC Creator (16 params)", "Building Blocks\tOSC\t", "OSCCreator", 2, {argUInt(16), argInt(0)}, false},
    {"com.tarvik.OSCCreator_32", "OSC Creator (32 params)", "Building Blocks\tOSC\t", "OSCCreator", 2, {argUInt(32), argInt(0)}, false},
    {"com.tarvik.OSCCreator_64", "OSC Creator (64 params)", "Building Blocks\tOSC\t", "OSCCreator", 2, {argUInt(64), argInt(0)}, false},
    {"com.tarvik.OSCCreator_128", "OSC Creator (128 params)", "Building Blocks\tOSC\t", "OSCCreator", 2, {argUInt(128), argInt(0)}, false},
    {"com.tarvik.OSCCreator2", "OSC Creator 2", "Building Blocks\tOSC\t", "OSCCreator2", 2, {argUInt(8), argInt(0)}, false},
    {"com.tarvik.OSCCreator2_1", "OSC Creator 2 (01 param)", "Building Blocks\tOSC\t", "OSCCreator2", 2, {argUInt(1), argInt(0)}, false},
    {"com.tarvik.OSCCreator2_2", "OSC Creator 2 (02 params)", "Building Blocks\tOSC\t", "OSCCreator2", 2, {argUInt(2), argInt(0)}, false},
    {"com.tarvik.OSCCreator2_4", "OSC Creator 2 (04 params)", "Building Blocks\tOSC\t", "OSCCreator2", 2, {argUInt(4), argInt(0)}, false},
    {"com.tarvik.OSCCreator2_16", "OSC Creator 2 (16 params)", "Building Blocks\tOSC\t", "OSCCreator2", 2, {argUInt(16), argInt(0)}, false},
    {"com.tarvik.OSCCreator2_32", "OSC Creator 2 (32 params)", "Building Blocks\tOSC\t", "OSCCreator2", 2, {argUInt(32), argInt(0)}, false},
    {"com.tarvik.OSCExtractor", "OSC Extractor", "Building Blocks\tOSC\t", "OSCExtractor", 2, {argUInt(8), argInt(0)}, false},
    {"com.tarvik.OSCExtractor_1", "OSC Extractor (01 param)", "Building Blocks\tOSC\t", "OSCExtractor", 2, {argUInt(1), argInt(0)}, false},
    {"com.tarvik.OSCExtractor_2", "OSC Extractor (02 params)", "Building Blocks\tOSC\t", "OSCExtractor", 2, {argUInt(2), argInt(0)}, false},
    {"com.tarvik.OSCExtractor_4", "OSC Extractor (04 params)", "Building Blocks\tOSC\t", "OSCExtractor", 2, {argUInt(4), argInt(0)}, false},
    {"com.tarvik.OSCExtractor_16", "OSC Extractor (16 params)", "Building Blocks\tOSC\t", "OSCExtractor", 2, {argUInt(16), argInt(0)}, false},
    {"com.tarvik.OSCExtractor_32", "OSC Extractor (32 params)", "Building Blocks\tOSC\t", "OSCExtractor", 2, {argUInt(32), argInt(0)}, false},
    {"com.tarvik.OSCExtractor_64", "OSC Extractor (64 params)", "Building Blocks\tOSC\t", "OSCExtractor", 2, {argUInt(64), argInt(0)}, false},
    {"com.tarvik.OSCExtractor_128", "OSC Extractor (128 params)", "Building Blocks\tOSC\t", "OSCExtractor", 2, {argUInt(128), argInt(0)}, false},
    {"com.tarvik.OSCExtractor2", "OSC Extractor 2 (08 params)", "Building Blocks\tOSC\t", "OSCExtractor2", 2, {argUInt(8), argInt(0)}, false},
    {"com.tarvik.OSCExtractor2_1", "OSC Extractor 2 (01 param)", "Building Blocks\tOSC\t", "OSCExtractor2", 2, {argUInt(1), argInt(0)}, false},
    {"com.tarvik.OSCExtractor2_2", "OSC Extractor 2 (02 params)", "Building Blocks\tOSC\t", "OSCExtractor2", 2, {argUInt(2), argInt(0)}, false},
    {"com.tarvik.OSCExtractor2_4", "OSC Extractor 2 (04 params)", "Building Blocks\tOSC\t", "OSCExtractor2", 2, {argUInt(4), argInt(0)}, false},
    {"com.tarvik.OSCExtractor2_16", "OSC Extractor 2 (16 params)", "Building Blocks\tOSC\t", "OSCExtractor2", 2, {argUInt(16), argInt(0)}, false},
    {"com.tarvik.OSCExtractor2_32", "OSC Extractor 2 (32 params)", "Building Blocks\tOSC\t", "OSCExtractor2", 2, {argUInt(32), argInt(0)}, false},
    {"com.tarvik.OSCMIDI", "OSC MIDI", "Building Blocks\tOSC\t", "OSCMIDI", 0, {}, false},
    {"com.tarvik.MIDINoteExtractor", "Note Extractor", "Building Blocks\tMIDI\t", "NodletMIDIToFreqAmp", 0, {}, false},
    {"com.tarvik.MIDINoteExtractor2", "Note Extractor 2", "Building Blocks\tMIDI\t", "MIDINoteExtractor2", 0, {}, false},
    {"com.tarvik.MIDINoteCreator", "Note Creator", "Building Blocks\tMIDI\t", "NodletMIDINoteCreator", 0, {}, false},
    {"com.tarvik.MIDINoteCreator2", "Note Creator 2", "Building Blocks\tMIDI\t", "MIDINoteCreator2", 0, {}, false},
    {"com.tarvik.MIDICCCreator", "CC Creator", "Building Blocks\tMIDI\t", "MIDICCCreator", 0, {}, false},
    {"com.tarvik.MIDICCCreatorMulti", "CC Creator (Multi)", "Building Blocks\tMIDI\t", "MIDICCCreatorMulti", 0, {}, false},
    {"com.tarvik.MIDICCExtractor", "CC Extractor", "Building Blocks\tMIDI\t", "MIDICCExtractor", 0, {}, false},
    {"com.tarvik.MIDICCExtractorMulti", "CC Extractor (Multi)", "Building Blocks\tMIDI\t", "MIDICCExtractorMulti", 0, {}, false},
    {"com.tarvik.MIDIChannelExtractor", "Channel Extractor", "Building Blocks\tMIDI\t", "MIDIChannelExtractor", 1, {argInt(0)}, false},
    {"com.tarvik.MIDIBasicChannelRemapper", "Basic Channel Remapper", "Building Blocks\tMIDI\t", "MIDIBasicChannelRemapper", 0, {}, false},
    {"com.tarvik.MIDIProgramChangeCreator", "Program Change Creator", "Building Blocks\tMIDI\t", "MIDIProgramChangeCreator", 0, {}, false},
    {"com.tarvik.MIDIProgramChangeExtractor", "Program Change Extractor", "Building Blocks\tMIDI\t", "MIDIProgramChangeExtractor", 0, {}, false},
    {"com.tarvik.MIDIPitchbendCreator", "Pitchbend Creator", "Building Blocks\tMIDI\t", "MIDIPitchbendCreator", 0, {}, false},
    {"com.tarvik.MIDIPitchbendExtractor", "Pitchbend Extractor", "Building Blocks\tMIDI\t", "MIDIPitchbendExtractor", 0, {}, false},
    {"com.tarvik.MIDIAftertouchCreator", "Aftertouch Creator", "Building Blocks\tMIDI\t", "MIDIAftertouchCreator", 0, {}, false},
    {"com.tarvik.MIDIMessageCreator", "Message Creator", "Building Blocks\tMIDI\t", "MIDIMessageCreator", 0, {}, false},
    {"com.tarvik.MIDISysExMessageCreator_8", "SysEx Message Creator (08-byte)", "Building Blocks\tMIDI\t", "MIDISysExMessageCreator", 1, {argInt(8)}, false},
    {"com.tarvik.MIDISysExMessageCreator_16", "SysEx Message Creator (16-byte)", "Building Blocks\tMIDI\t", "MIDISysExMessageCreator", 1, {argInt(16)}, false},
    {"com.tarvik.MIDISysExMessageCreator_32", "SysEx Message Creator (32-byte)", "Building Blocks\tMIDI\t", "MIDISysExMessageCreator", 1, {argInt(32)}, false},
    {"com.tarvik.MIDIMessageExtractor", "Message Extractor", "Building Blocks\tMIDI\t", "MIDIMessageExtractor", 0, {}, false},
    {"com.tarvik.MIDIAftertouchExtractor", "Aftertouch Extractor", "Building Blocks\tMIDI\t", "MIDIAftertouchExtractor", 0, {}, false},
    {"com.tarvik.MIDIChannelPressureCreator", "Channel Pressure Creator", "Building Blocks\tMIDI\t", "MIDIChannelPressureCreator", 0, {}, false},
    {"com.tarvik.MIDIChannelPressureExtractor", "Channel Pressure Extractor", "Building Blocks\tMIDI\t", "MIDIChannelPressureExtractor", 0, {}, false},
    {"com.tarvik.MIDIVoiceCounter", "Voice Counter", "Building Blocks\tMIDI\t", "MIDIVoiceCounter", 0, {}, false},
    {"com.tarvik.MIDIStack", "Stack", "Building Blocks\tMIDI\t", "MIDIStack", 0, {}, false},
    {"com.tarvik.MIDIMap", "Map", "Building Blocks\tMIDI\t", "MIDIMap", 0, {}, false},
    {"com.tarvik.MIDITimeDelta", "Time Delta", "Building Blocks\tMIDI\t", "MIDITimeDelta", 0, {}, false},
    {"com.tarvik.MIDIActivity", "Activity", "Building Blocks\tMIDI\t", "MIDIActivity", 0, {}, false},
    {"com.tarvik.MIDINoteCloser", "Note Closer", "Building Blocks\tMIDI\t", "MIDINoteCloser", 0, {}, false},
    {"com.tarvik.MIDIGate", "Gate", "Building Blocks\tMIDI\t", "MIDIGate", 0, {}, false},
    {"com.tarvik.MIDIBasicDelay", "Delay", "Building Blocks\tMIDI\t", "MIDIBasicDelay", 0, {}, false},
    {"com.tarvik.Arpeggiator.basic", "Arpeggiator", "Building Blocks\tMIDI\t", "NodletArpeggiator", 1, {argInt(1)}, false},
    {"com.tarvik.Arpeggiator.trigger", "Arpeggiator (Trigger)", "Building Blocks\tMIDI\t", "NodletArpeggiator", 1, {argInt(2)}, false},
    {"com.tarvik.MIDIQuantizer.basic", "MIDI Quantizer", "Building Blocks\tMIDI\t", "MIDIQuantizer", 1, {argBool(true)}, false},
    {"com.tarvik.MIDIEcho.basic", "MIDI Echo", "Building Blocks\tMIDI\t", "NodletMIDIEcho", 1, {argBool(true)}, false},
    {"com.tarvik.BasicMIDINoteTranspose", "Note Transpose", "Building Blocks\tMIDI\tTranspose\t", "BasicMIDINoteTranspose", 0, {}, false},
    {"com.tarvik.BasicMIDICCTransposer", "CC Transpose", "Building Blocks\tMIDI\tTranspose\t", "BasicMIDICCTransposer", 0, {}, false},
    {"com.tarvik.MIDIBasicPCTransposer", "Program Change Transpose", "Building Blocks\tMIDI\tTranspose\t", "MIDIBasicPCTransposer", 0, {}, false},
    {"com.tarvik.BasicMIDIAftertouchTransposer", "Aftertouch Transpose", "Building Blocks\tMIDI\tTranspose\t", "BasicMIDIAftertouchTransposer", 0, {}, false},
    {"com.tarvik.BasicWaveViewer_1", "WaveViewer 01", "Building Blocks\tMonitoring\tWaveViewer\t", "WaveViewer", 2, {argUInt(1), argBool(true)}, false},
    {"com.tarvik.BasicWaveViewer_2", "WaveViewer 02", "Building Blocks\tMonitoring\tWaveViewer\t", "WaveViewer", 2, {argUInt(2), argBool(true)}, false},
    {"com.tarvik.BasicWaveViewer_4", "WaveViewer 04", "Building Blocks\tMonitoring\tWaveViewer\t", "WaveViewer", 2, {argUInt(4), argBool(true)}, false},
    {"com.tarvik.BasicWaveViewer_6", "WaveViewer 06", "Building Blocks\tMonitoring\tWaveViewer\t", "WaveViewer", 2, {argUInt(6), argBool(true)}, false},
    {"com.tarvik.BasicWaveViewer_8", "WaveViewer 08", "Building Blocks\tMonitoring\tWaveViewer\t", "WaveViewer", 2, {argUInt(8), argBool(true)}, false},
    {"com.tarvik.BasicWaveViewer_10", "WaveViewer 10", "Building Blocks\tMonitoring\tWaveViewer\t", "WaveViewer", 2, {argUInt(10), argBool(true)}, false},
    {"com.tarvik.MidiStepSequencer", "Step Sequencer", "MIDI\t", "MIDIStepSequencer", 0, {}, false},
    {"com.tarvik.MIDIToSync", "MIDI Clock To Sync", "MIDI\t", "MIDIToSync", 0, {}, false},
    {"com.tarvik.SyncToMIDI", "Sync To MIDI Clock", "MIDI\t", "SyncToMIDI", 0, {}, false},
    {"com.tarvik.MidiParticleArpegiator", "Particle Arpeggiator", "MIDI\t", "MIDIParticleArpegiator", 0, {}, false},
    {"com.tarvik.MidiNoteShuffler", "Note Shuffler", "MIDI\t", "MIDINoteShuffler", 0, {}, false},
    {"com.tarvik.MidiVelocityScaler", "Velocity Scaler", "MIDI\t", "MIDIVelocityScaler", 0, {}, false},
    {"com.tarvik.MidiSplitter", "Splitter", "MIDI\t", "MIDISplitter", 0, {}, false},
    {"com.tarvik.MIDIKeySwitch", "Key Switch", "MIDI\t", "MIDIKeySwitch", 0, {}, false},
    {"com.tarvik.MIDIToValue", "MIDI To Value", "MIDI\t", "MIDIToValue", 0, {}, false},
    {"com.tarvik.MIDICCValueScaler", "CC Value Scaler", "MIDI\t", "MIDICCValueScaler", 0, {}, false},
    {"com.tarvik.MIDIDelay", "Delay", "MIDI\t", "MIDIDelay", 0, {}, false},
    {"com.tarvik.MIDISyncedDelay", "Delay (Synced)", "MIDI\t", "MIDISyncedDelay", 0, {}, false},
    {"com.tarvik.MIDIBuffer", "Buffer", "MIDI\t", "MIDIBuffer", 0, {}, false},
    {"com.tarvik.MIDISyncedBuffer", "Buffer (Synced)", "MIDI\t", "MIDISyncedBuffer", 0, {}, false},
    {"com.tarvik.MIDINoteLatch", "Note Latch", "MIDI\t", "MIDINoteLatch", 0, {}, false},
    {"com.tarvik.MIDICCLatch", "CC Latch", "MIDI\t", "MIDICCLatch", 0, {}, false},
    {"com.tarvik.Arpeggiator", "Arpeggiator ", "MIDI\t", "NodletArpeggiator", 0, {}, false},
    {"com.tarvik.MIDIEcho", "MIDI Echo", "MIDI\t", "NodletMIDIEcho", 0, {}, false},
    {"com.tarvik.MIDICCSplitter", "CC Splitter", "MIDI\t", "MIDICCSplitter", 0, {}, false},
    {"com.tarvik.MIDINoteSplitter", "Note Splitter", "MIDI\t", "MIDINoteSplitter", 0, {}, false},
    {"com.tarvik.MIDIQuantizer", "Quantizer", "MIDI\t", "MIDIQuantizer", 0, {}, false},
    {"com.tarvik.MIDINoteVelocityToParams", "Note Velocity To Params", "MIDI\tModulation\t", "MIDINoteVelocityToParams", 0, {}, false},
    {"com.tarvik.MIDINoteNumberToParam", "Note Number To Param", "MIDI\tModulation\t", "MIDINoteNumberToParam", 0, {}, false},
    {"com.tarvik.MIDINoteOnToValueList", "Note On To Value List", "MIDI\tModulation\t", "MIDINoteOnToValueList", 0, {}, false},
    {"com.tarvik.MIDICPToParam", "Channel Pressure To Param", "MIDI\tModulation\t", "MIDICPToParam", 0, {}, false},
    {"com.tarvik.MIDIAftertouchToParams", "Aftertouch To Params", "MIDI\tModulation\t", "MIDIAftertouchToParams", 0, {}, false},
    {"com.tarvik.MIDIPCToParam", "Program Change To Param", "MIDI\tModulation\t", "MIDIPCToParam", 0, {}, false},
    {"com.tarvik.MIDICCToParams", "CC To Params", "MIDI\tModulation\t", "MIDICCToParams", 0, {}, false},
    {"com.tarvik.MIDIRPNToParams", "RPN To Params", "MIDI\tModulation\t", "MIDIRPNToParams", 0, {}, false},
    {"com.tarvik.MIDINRPNToParams", "NRPN To Params", "MIDI\tModulation\t", "MIDINRPNToParams", 0, {}, false},
    {"com.tarvik.MIDINoteVelocityToParams1", "Note Velocity To Params (Passthrough)", "MIDI\tModulation\tPassthrough\t", "MIDINoteVelocityToParams", 1, {argBool(true)}, false},
    {"com.tarvik.MIDINoteNumberToParam1", "Note Number To Param (Passthrough)", "MIDI\tModulation\tPassthrough\t", "MIDINoteNumberToParam", 1, {argBool(true)}, false},
    {"com.tarvik.MIDINoteOnToValueList1", "Note On To Value List (Passthrough)", "MIDI\tModulation\tPassthrough\t", "MIDINoteOnToValueList", 1, {argBool(true)}, false},
    {"com.tarvik.MIDICPToParam1", "Channel Pressure To Param (Passthrough)", "MIDI\tModulation\tPassthrough\t", "MIDICPToParam", 1, {argBool(true)}, false},
    {"com.tarvik.MIDIAftertouchToParams1", "Aftertouch To Params (Passthrough)", "MIDI\tModulation\tPassthrough\t", "MIDIAftertouchToParams", 1, {argBool(true)}, false},
    {"com.tarvik.MIDIPCToParam1", "Program Change To Param (Passthrough)", "MIDI\tModulation\tPassthrough\t", "MIDIPCToParam", 1, {argBool(true)}, false},
    {"com.tarvik.MIDICCToParams1", "CC To Params (Passthrough)", "MIDI\tModulation\tPassthrough\t", "MIDICCToParams", 1, {argBool(true)}, false},
    {"com.tarvik.MIDIRPNToParams1", "RPN To Params (Passthrough)", "MIDI\tModulation\tPassthrough\t", "MIDIRPNToParams", 1, {argBool(true)}, false},
    {"com.tarvik.MIDINRPNToParams1", "NRPN To Params (Passthrough)", "MIDI\tModulation\tPassthrough\t", "MIDINRPNToParams", 1, {argBool(true)}, false},
    {"com.tarvik.MIDITranspose", "Note Transposer", "MIDI\tTransposers\t", "MIDITranspose", 0, {}, false},
    {"com.tarvik.MIDIPCTransposer", "Program Change Transposer", "MIDI\tTransposers\t", "MIDIPCTransposer", 0, {}, false},
    {"com.tarvik.MIDICCTransposer", "CC Transposer", "MIDI\tTransposers\t", "MIDICCTransposer", 0, {}, false},
    {"com.tarvik.MIDIAftertouchTransposer", "Aftertouch Transposer", "MIDI\tTransposers\t", "MIDIAftertouchTransposer", 0, {}, false},
    {"com.tarvik.MIDIFilePlayer_1", "MIDI file player (merged tracks)", "MIDI File\t", "MIDIFilePlayer", 1, {argInt(1)}, false},
    {"com.tarvik.MIDIFilePlayer_32", "MIDI file player (separate 32 tracks)", "MIDI File\t", "MIDIFilePlayer", 1, {argInt(32)}, false},
    {"com.tarvik.MIDIFilePlayer_64", "MIDI file player (separate 64 tracks)", "MIDI File\t", "MIDIFilePlayer", 1, {argInt(64)}, false},
    {"com.tarvik.MIDIFileLooper_1", "MIDI file looper (merged)", "MIDI File\t", "MIDIFileLooper", 1, {argInt(1)}, false},
    {"com.tarvik.MIDIFileRecorder", "MIDI file recorder", "MIDI File\t", "MIDIFileRecorder", 0, {}, false},
    {"com.tarvik.MidiChannelRemapper", "Channel Remapper", "MIDI\tRemappers\t", "MIDIChannelRemapper", 0, {}, false},
    {"com.tarvik.MIDINoteRemapper", "Note Remapper", "MIDI\tRemappers\t", "MIDINoteRemapper", 0, {}, false},
    {"com.tarvik.MIDICCRemapper", "CC Remapper", "MIDI\tRemappers\t", "MIDICCRemapper", 0, {}, false},
    {"com.tarvik.MIDIChannelRemapperMulti", "Channel Remapper (Multi)", "MIDI\tRemappers\t", "MIDIChannelRemapperMulti", 0, {}, false},
    {"com.tarvik.MIDINoteRemapperMulti", "Note Remapper (Multi)", "MIDI\tRemappers\t", "MIDINoteRemapperMulti", 0, {}, false},
    {"com.tarvik.MIDICCRemapperMulti", "CC Remapper (Multi)", "MIDI\tRemappers\t", "MIDICCRemapperMulti", 0, {}, false},
    {"com.tarvik.MIDIPCRemapperMulti", "PC Remapper (Multi)", "MIDI\tRemappers\t", "MIDIPCRemapperMulti", 0, {}, false},
    {"com.tarvik.MIDIMessageRemapper", "Message Remapper (Multi)", "MIDI\tRemappers\t", "MIDIMessageRemapper", 0, {}, false},
    {"com.tarvik.MIDIAftertouchRemapperMulti", "Aftertouch Remapper (Multi)", "MIDI\tRemappers\t", "MIDIAftertouchRemapperMulti", 0, {}, false},
    {"com.tarvik.MIDIChannelPressureRemapperMulti", "Channel Pressure Remapper (Multi)", "MIDI\tRemappers\t", "MIDIChannelPressureRemapperMulti", 0, {}, false},
    {"com.tarvik.MIDICCValueRemapper", "CC Value Remapper", "MIDI\tRemappers\t", "MIDICCValueRemapper", 0, {}, false},
    {"com.tarvik.MIDINoteVelocityRemapper", "Note Velocity Remapper", "MIDI\tRemappers\t", "MIDINoteVelocityRemapper", 0, {}, false},
    {"com.tarvik.MIDINoteOffVelocityRemapper", "Note Off Velocity Remapper", "MIDI\tRemappers\t", "MIDINoteVelocityRemapper", 1, {argInt(1)}, false},
    {"com.tarvik.MIDINoteOffToNoteOn", "Note Off To Note On", "MIDI\tRemappers\t", "MIDINoteOffToNoteOn", 0, {}, false},
    {"com.tarvik.MIDINoteOnToNoteOff", "Note On To Note Off", "MIDI\tRemappers\t", "MIDINoteOffToNoteOn", 1, {argInt(1)}, false},
    {"com.tarvik.MIDICCTypeRemapper", "CC Type Remapper", "MIDI\tRemappers\t", "MIDICCTypeRemapper", 0, {}, false},
    {"com.tarvik.MIDIMessageRemapperToPitchbend", "Message to Pitchbend", "MIDI\tRemappers\t", "MIDIMessageRemapperToPitchbend", 0, {}, false},
    {"com.tarvik.MidiNoteFilter", "Note Filter", "MIDI\tFilters\t", "MIDINoteFilter", 0, {}, false},
    {"com.tarvik.MIDINoteFilterRange", "Note Filter (Range)", "MIDI\tFilters\t", "MIDINoteFilterRange", 0, {}, false},
    {"com.tarvik.MIDINoteVelocityFilter", "Note Velocity Filter", "MIDI\tFilters\t", "MIDINoteVelocityFilter", 0, {}, false},
    {"com.tarvik.MIDICCFilter", "CC Filter", "MIDI\tFilters\t", "MIDICCFilter", 0, {}, false},
    {"com.tarvik.MIDICCValueFilter", "CC Value Filter", "MIDI\tFilters\t", "MIDICCValueFilter", 0, {}, false},
    {"com.tarvik.MidiChannelFilter", "Channel Filter", "MIDI\tFilters\t", "MIDIChannelFilter", 0, {}, false},
    {"com.tarvik.MIDIMessageFilter", "Message Filter", "MIDI\tFilters\t", "MIDIMessageFilter", 0, {}, false},
    {"com.tarvik.MIDIPCFilter", "PC Filter", "MIDI\tFilters\t", "MIDIPCFilter", 0, {}, false},
    {"com.tarvik.MIDIAftertouchFilter", "Aftertouch Filter", "MIDI\tFilters\t", "MIDIAftertouchFilter", 0, {}, false},
    {"com.tarvik.MIDIAftertouchPressureFilter", "Aftertouch Pressure Filter", "MIDI\tFilters\t", "MIDIAftertouchPressureFilter", 0, {}, false},
    {"com.tarvik.MIDIChannelPressureFilter", "Channel Pressure Filter", "MIDI\tFilters\t", "MIDIChannelPressureFilter", 0, {}, false},
    {"com.tarvik.MIDIChannelPressurePressureFilter", "Channel Pressure Pressure Filter", "MIDI\tFilters\t", "MIDIChannelPressurePressureFilter", 0, {}, false},
    {"com.tarvik.MIDIPitchbendValueFilter", "Pitchbend Value Filter", "MIDI\tFilters\t", "MIDIPitchbendValueFilter", 0, {}, false},
    {"com.tarvik.MIDIMiscSysexFilter", "Misc Sysex Filter", "MIDI\tFilters\t", "MIDIMiscSysexFilter", 0, {}, false},
    {"com.tarvik.MIDIComparisonFilter", "Comparison Filter", "MIDI\tFilters\t", "MIDIComparisonFilter", 0, {}, false},
    {"com.tarvik.MIDINoteDynamicFilter", "Note Filter (Dynamic)", "MIDI\tFilters\t", "MIDINoteDynamicFilter", 0, {}, false},
    {"com.tarvik.AudioBuffer", "Audio Buffer", "Audio File\t", "AudioBuffer", 0, {}, false},
    {"com.tarvik.AudioFileLooper", "Tamboro Looper", "Audio File\t", "AudioFileLooper", 0, {}, false},
    {"com.tarvik.AudioFileLooper2", "Looper", "Audio File\t", "AudioFileLooper2", 0, {}, false},
    {"com.tarvik.AudioFileGranulator", "Granulator", "Audio File\t", "SEGranYouL8", 0, {}, false},
    {"com.tarvik.AudioFileOutput_1", " 1 channel", "Audio File\tRecorder\t", "AudioFileOutput", 1, {argInt(1)}, false},
    {"com.tarvik.AudioFileOutput_2", " 2 channels", "Audio File\tRecorder\t", "AudioFileOutput", 1, {argInt(2)}, false},
    {"com.tarvik.AudioFileOutput_3", " 3 channels", "Audio File\tRecorder\t", "AudioFileOutput", 1, {argInt(3)}, false},
    {"com.tarvik.AudioFileOutput_4", " 4 channels", "Audio File\tRecorder\t", "AudioFileOutput", 1, {argInt(4)}, false},
    {"com.tarvik.AudioFileOutput_5", " 5 channels", "Audio File\tRecorder\t", "AudioFileOutput", 1, {argInt(5)}, false},
    {"com.tarvik.AudioFileOutput_6", " 6 channels", "Audio File\tRecorder\t", "AudioFileOutput", 1, {argInt(6)}, false},
    {"com.tarvik.AudioFileOutput_7", " 7 channels", "Audio File\tRecorder\t", "AudioFileOutput", 1, {argInt(7)}, false},
    {"com.tarvik.AudioFileOutput_8", " 8 channels", "Audio File\tRecorder\t", "AudioFileOutput", 1, {argInt(8)}, false},
    {"com.tarvik.AudioFileOutput_9", " 9 channels", "Audio File\tRecorder\t", "AudioFileOutput", 1, {argInt(9)}, false},
    {"com.tarvik.AudioFileOutput_10", "10 channels", "Audio File\tRecorder\t", "AudioFileOutput", 1, {argInt(10)}, false},
    {"com.tarvik.AudioFileOutput_11", "11 channels", "Audio File\tRecorder\t", "AudioFileOutput", 1, {argInt(11)}, false},
    {"com.tarvik.AudioFileOutput_12", "12 channels", "Audio File\tRecorder\t", "AudioFileOutput", 1, {argInt(12)}, false},
    {"com.tarvik.AudioFileOutput_13", "13 channels", "Audio File\tRecorder\t", "AudioFileOutput", 1, {argInt(13)}, false},
    {"com.tarvik.AudioFileOutput_14", "14 channels", "Audio File\tRecorder\t", "AudioFileOutput", 1, {argInt(14)}, false},
    {"com.tarvik.AudioFileOutput_15", "15 channels", "Audio File\tRecorder\t", "AudioFileOutput", 1, {argInt(15)}, false},
    {"com.tarvik.AudioFileOutput_16", "16 channels", "Audio File\tRecorder\t", "AudioFileOutput", 1, {argInt(16)}, false},
    {"com.tarvik.AudioFileOutput_17", "17 channels", "Audio File\tRecorder\t", "AudioFileOutput", 1, {argInt(17)}, false},
    {"com.tarvik.AudioFileOutput_18", "18 channels", "Audio File\tRecorder\t", "AudioFileOutput", 1, {argInt(18)}, false},
    {"com.tarvik.AudioFileOutput_19", "19 channels", "Audio File\tRecorder\t", "AudioFileOutput", 1, {argInt(19)}, false},
    {"com.tarvik.AudioFileOutput_20", "20 channels", "Audio File\tRecorder\t", "AudioFileOutput", 1, {argInt(20)}, false},
    {"com.tarvik.AudioFileOutput_21", "21 channels", "Audio File\tRecorder\t", "AudioFileOutput", 1, {argInt(21)}, false},
    {"com.tarvik.AudioFileOutput_22", "22 channels", "Audio File\tRecorder\t", "AudioFileOutput", 1, {argInt(22)}, false},
    {"com.tarvik.AudioFileOutput_23", "23 channels", "Audio File\tRecorder\t", "AudioFileOutput", 1, {argInt(23)}, false},
    {"com.tarvik.AudioFileOutput_24", "24 channels", "Audio File\tRecorder\t", "AudioFileOutput", 1, {argInt(24)}, false},
    {"com.tarvik.AudioFileOutput_25", "25 channels", "Audio File\tRecorder\t", "AudioFileOutput", 1, {argInt(25)}, false},
    {"com.tarvik.AudioFileOutput_26", "26 channels", "Audio File\tRecorder\t", "AudioFileOutput", 1, {argInt(26)}, false},
    {"com.tarvik.AudioFileOutput_27", "27 channels", "Audio File\tRecorder\t", "AudioFileOutput", 1, {argInt(27)}, false},
    {"com.tarvik.AudioFileOutput_28", "28 channels", "Audio File\tRecorder\t", "AudioFileOutput", 1, {argInt(28)}, false},
    {"com.tarvik.AudioFileOutput_29", "29 channels", "Audio File\tRecorder\t", "AudioFileOutput", 1, {argInt(29)}, false},
    {"com.tarvik.AudioFileOutput_30", "30 channels", "Audio File\tRecorder\t", "AudioFileOutput", 1, {argInt(30)}, false},
    {"com.tarvik.AudioFileOutput_31", "31 channels", "Audio File\tRecorder\t", "AudioFileOutput", 1, {argInt(31)}, false},
    {"com.tarvik.AudioFileOutput_32", "32 channels", "Audio File\tRecorder\t", "AudioFileOutput", 1, {argInt(32)}, false},
    {"com.tarvik.AudioFileOutput_36", "36 channels", "Audio File\tRecorder\t", "AudioFileOutput", 1, {argInt(36)}, false},
    {"com.tarvik.AudioFileOutput_40", "40 channels", "Audio File\tRecorder\t", "AudioFileOutput", 1, {argInt(40)}, false},
    {"com.tarvik.AudioFileOutput_44", "44 channels", "Audio File\tRecorder\t", "AudioFileOutput", 1, {argInt(44)}, false},
    {"com.tarvik.AudioFileOutput_48", "48 channels", "Audio File\tRecorder\t", "AudioFileOutput", 1, {argInt(48)}, false},
    {"com.tarvik.AudioFileOutput_49", "49 channels", "Audio File\tRecorder\t", "AudioFileOutput", 1, {argInt(49)}, false},
    {"com.tarvik.AudioFileOutput_64", "64 channels", "Audio File\tRecorder\t", "AudioFileOutput", 1, {argInt(64)}, false},
    {"com.tarvik.AudioFileInput_1", " 1 channel", "Audio File\tPlayer\t", "AudioFileStreamer", 1, {argInt(1)}, false},
    {"com.tarvik.AudioFileInput_2", " 2 channels", "Audio File\tPlayer\t", "AudioFileStreamer", 1, {argInt(2)}, false},
    {"com.tarvik.AudioFileInput_3", " 3 channels", "Audio File\tPlayer\t", "AudioFileStreamer", 1, {argInt(3)}, false},
    {"com.tarvik.AudioFileInput_4", " 4 channels", "Audio File\tPlayer\t", "AudioFileStreamer", 1, {argInt(4)}, false},
    {"com.tarvik.AudioFileInput_5", " 5 channels", "Audio File\tPlayer\t", "AudioFileStreamer", 1, {argInt(5)}, false},
    {"com.tarvik.AudioFileInput_6", " 6 channels", "Audio File\tPlayer\t", "AudioFileStreamer", 1, {argInt(6)}, false},
    {"com.tarvik.AudioFileInput_7", " 7 channels", "Audio File\tPlayer\t", "AudioFileStreamer", 1, {argInt(7)}, false},
    {"com.tarvik.AudioFileInput_8", " 8 channels", "Audio File\tPlayer\t", "AudioFileStreamer", 1, {argInt(8)}, false},
    {"com.tarvik.AudioFileInput_9", " 9 channels", "Audio File\tPlayer\t", "AudioFileStreamer", 1, {argInt(9)}, false},
    {"com.tarvik.AudioFileInput_10", "10 channels", "Audio File\tPlayer\t", "AudioFileStreamer", 1, {argInt(10)}, false},
    {"com.tarvik.AudioFileInput_11", "11 channels", "Audio File\tPlayer\t", "AudioFileStreamer", 1, {argInt(11)}, false},
    {"com.tarvik.AudioFileInput_12", "12 channels", "Audio File\tPlayer\t", "AudioFileStreamer", 1, {argInt(12)}, false},
    {"com.tarvik.AudioFileInput_13", "13 channels", "Audio File\tPlayer\t", "AudioFileStreamer", 1, {argInt(13)}, false},
    {"com.tarvik.AudioFileInput_14", "14 channels", "Audio File\tPlayer\t", "AudioFileStreamer", 1, {argInt(14)}, false},
    {"com.tarvik.AudioFileInput_15", "15 channels", "Audio File\tPlayer\t", "AudioFileStreamer", 1, {argInt(15)}, false},
    {"com.tarvik.AudioFileInput_16", "16 channels", "Audio File\tPlayer\t", "AudioFileStreamer", 1, {argInt(16)}, false},
    {"com.tarvik.AudioFileInput_17", "17 channels", "Audio File\tPlayer\t", "AudioFileStreamer", 1, {argInt(17)}, false},
    {"com.tarvik.AudioFileInput_18", "18 channels", "Audio File\tPlayer\t", "AudioFileStreamer", 1, {argInt(18)}, false},
    {"com.tarvik.AudioFileInput_19", "19 channels", "Audio File\tPlayer\t", "AudioFileStreamer", 1, {argInt(19)}, false},
    {"com.tarvik.AudioFileInput_20", "20 channels", "Audio File\tPlayer\t", "AudioFileStreamer", 1, {argInt(20)}, false},
    {"com.tarvik.AudioFileInput_21", "21 channels", "Audio File\tPlayer\t", "AudioFileStreamer", 1, {argInt(21)}, false},
    {"com.tarvik.AudioFileInput_22", "22 channels", "Audio File\tPlayer\t", "AudioFileStreamer", 1, {argInt(22)}, false},
    {"com.tarvik.AudioFileInput_23", "23 channels", "Audio File\tPlayer\t", "AudioFileStreamer", 1, {argInt(23)}, false},
    {"com.tarvik.AudioFileInput_24", "24 channels", "Audio File\tPlayer\t", "AudioFileStreamer", 1, {argInt(24)}, false},
    {"com.tarvik.AudioFileInput_25", "25 channels", "Audio File\tPlayer\t", "AudioFileStreamer", 1, {argInt(25)}, false},
    {"com.tarvik.AudioFileInput_26", "26 channels", "Audio File\tPlayer\t", "AudioFileStreamer", 1, {argInt(26)}, false},
    {"com.tarvik.AudioFileInput_27", "27 channels", "Audio File\tPlayer\t", "AudioFileStreamer", 1, {argInt(27)}, false},
    {"com.tarvik.AudioFileInput_28", "28 channels", "Audio File\tPlayer\t", "AudioFileStreamer", 1, {argInt(28)}, false},
    {"com.tarvik.AudioFileInput_29", "29 channels", "Audio File\tPlayer\t", "AudioFileStreamer", 1, {argInt(29)}, false},
    {"com.tarvik.AudioFileInput_30", "30 channels", "Audio File\tPlayer\t", "AudioFileStreamer", 1, {argInt(30)}, false},
    {"com.tarvik.AudioFileInput_31", "31 channels", "Audio File\tPlayer\t", "AudioFileStreamer", 1, {argInt(31)}, false},
    {"com.tarvik.AudioFileInput_32", "32 channels", "Audio File\tPlayer\t", "AudioFileStreamer", 1, {argInt(32)}, false},
    {"com.tarvik.AudioFileInput_36", "36 channels", "Audio File\tPlayer\t", "AudioFileStreamer", 1, {argInt(36)}, false},
    {"com.tarvik.AudioFileInput_40", "40 channels", "Audio File\tPlayer\t", "AudioFileStreamer", 1, {argInt(40)}, false},
    {"com.tarvik.AudioFileInput_44", "44 channels", "Audio File\tPlayer\t", "AudioFileStreamer", 1, {argInt(44)}, false},
    {"com.tarvik.AudioFileInput_48", "48 channels", "Audio File\tPlayer\t", "AudioFileStreamer", 1, {argInt(48)}, false},
    {"com.tarvik.AudioFileInput_49", "49 channels", "Audio File\tPlayer\t", "AudioFileStreamer", 1, {argInt(49)}, false},
    {"com.tarvik.AudioFileInput_64", "64 channels", "Audio File\tPlayer\t", "AudioFileStreamer", 1, {argInt(64)}, false},
    {"com.tarvik.MoogVCF", "Moog VCF", "Effects\t", "MoogVCF", 0, {}, false},
    {"com.tarvik.TimeDomainConvolver", "Time Domain Convolver", "Effects\t", "TimeDomainConvolver", 0, {}, false},
    {"com.tarvik.Deconcrisseur", "Deconcrisseur", "Effects\t", "Deconcrisseur", 0, {}, false},
    {"com.tarvik.Dither", "Dither", "Effects\t", "Dither", 0, {}, false},
    {"com.tarvik.BufferGranulator", "Buffer Granulator", "Effects\t", "BufferGranulator", 0, {}, false},
    {"com.tarvik.TamboroSampler", "Tamboro Sampler", "Instruments\t", "CheapoSampler", 0, {}, false},
    {"com.tarvik.SyncToDINSync", "Sync to DIN Sync", "Misc\t", "SyncToDINSync", 0, {}, false},
    {"com.tarvik.MatrixSequencer_4", "Matrix Sequencer (4x4)", "Misc\t", "MatrixSequencer", 0, {}, false},
    {"com.tarvik.MatrixSequencer_8", "Matrix Sequencer (8x8)", "Misc\t", "MatrixSequencer", 2, {argUInt(8), argUInt(8)}, false},
    {"com.tarvik.MIDIMatrixSequencer_4", "MIDI Matrix Sequencer (4x4)", "Misc\t", "MatrixSequencer", 3, {argUInt(4), argUInt(4), argUInt(1)}, false},
    {"com.tarvik.MIDIMatrixSequencer_8", "MIDI Matrix Sequencer (8x8)", "Misc\t", "MatrixSequencer", 3, {argUInt(8), argUInt(8), argUInt(1)}, false},
    {"com.tarvik.WaveFolder", "Wave Folder", "Misc\t", "WaveFolder", 0, {}, false},
    {"com.tarvik.Comment", "Comment", "Misc\t", "NodletComment", 0, {}, false},
    {"com.tarvik.VariablesMulti_8", "VariablesMulti 08", "Misc\tVariables Multi\t", "VariablesMulti", 2, {argUInt(8), argBool(false)}, false},
    {"com.tarvik.VariablesMulti_16", "VariablesMulti 16", "Misc\tVariables Multi\t", "VariablesMulti", 2, {argUInt(16), argBool(false)}, false},
    {"com.tarvik.VariablesMulti_32", "VariablesMulti 32", "Misc\tVariables Multi\t", "VariablesMulti", 2, {argUInt(32), argBool(false)}, false},
    {"com.tarvik.VariablesMulti_64", "VariablesMulti 64", "Misc\tVariables Multi\t", "VariablesMulti", 2, {argUInt(64), argBool(false)}, false},
    {"com.tarvik.VariablesMulti_96", "VariablesMulti 96", "Misc\tVariables Multi\t", "VariablesMulti", 2, {argUInt(96), argBool(false)}, false},
    {"com.tarvik.VariablesMulti2_8", "Indexed VariablesMulti 08", "Misc\tVariables Multi\t", "VariablesMulti", 2, {argUInt(8), argBool(true)}, false},
    {"com.tarvik.VariablesMulti2_16", "Indexed VariablesMulti 16", "Misc\tVariables Multi\t", "VariablesMulti", 2, {argUInt(16), argBool(true)}, false},
    {"com.tarvik.VariablesMulti2_32", "Indexed VariablesMulti 32", "Misc\tVariables Multi\t", "VariablesMulti", 2, {argUInt(32), argBool(true)}, false},
    {"com.tarvik.VariablesMulti2_64", "Indexed VariablesMulti 64", "Misc\tVariables Multi\t", "VariablesMulti", 2, {argUInt(64), argBool(true)}, false},
    {"com.tarvik.VariablesMulti2_96", "Indexed VariablesMulti 96", "Misc\tVariables Multi\t", "VariablesMulti", 2, {argUInt(96), argBool(true)}, false},
    {"com.tarvik.Dummy_8", "008 channels", "Misc\tAudio Dummy\t", "AudioDummy", 1, {argInt(8)}, false},
    {"com.tarvik.Dummy_16", "016 channels", "Misc\tAudio Dummy\t", "AudioDummy", 1, {argInt(16)}, false},
    {"com.tarvik.Dummy_32", "032 channels", "Misc\tAudio Dummy\t", "AudioDummy", 1, {argInt(32)}, false},
    {"com.tarvik.Dummy_64", "064 channels", "Misc\tAudio Dummy\t", "AudioDummy", 1, {argInt(64)}, false},
    {"com.tarvik.Dummy_128", "128 channels", "Misc\tAudio Dummy\t", "AudioDummy", 1, {argInt(128)}, false},
    {"com.tarvik.Dummy", "002 channels", "Misc\tAudio Dummy\t", "AudioDummy", 0, {}, false},
    {"com.tarvik.DummyTerminal_8", "008 channels", "Misc\tAudio Dummy\tTerminal\t", "AudioDummy", 2, {argUInt(8), argBool(true)}, false},
    {"com.tarvik.DummyTerminal_16", "016 channels", "Misc\tAudio Dummy\tTerminal\t", "AudioDummy", 2, {argUInt(16), argBool(true)}, false},
    {"com.tarvik.DummyTerminal_32", "032 channels", "Misc\tAudio Dummy\tTerminal\t", "AudioDummy", 2, {argUInt(32), argBool(true)}, false},
    {"com.tarvik.DummyTerminal_64", "064 channels", "Misc\tAudio Dummy\tTerminal\t", "AudioDummy", 2, {argUInt(64), argBool(true)}, false},
    {"com.tarvik.DummyTerminal_128", "128 channels", "Misc\tAudio Dummy\tTerminal\t", "AudioDummy", 2, {argUInt(128), argBool(true)}, false},
    {"com.tarvik.DummyTerminal", "002 channels", "Misc\tAudio Dummy\tTerminal\t", "AudioDummy", 2, {argUInt(2), argBool(true)}, false},
    {"com.tarvik.MIDIDummy", "MIDI Dummy", "Misc\t", "MIDIDummy", 0, {}, false},
    {"com.tarvik.MIDIDummyTerminal", "MIDI Dummy (Terminal)", "Misc\t", "MIDIDummy", 1, {argBool(true)}, false},
#ifdef NODLET_DISCRETE
    {"com.tarvik.DiscreteDummy", "Discrete Dummy", "Misc\t", "DiscreteDummy", 0, {}, true},
    {"com.tarvik.DiscreteDummyTerminal", "Discrete Dummy (Terminal)", "Misc\t", "DiscreteDummy", 1, {argBool(true)}, true},
#endif
    {"com.tarvik.PHIDToMIDI", "HID Data Extractor (MIDI)", "Misc\t", "PHIDToMIDI", 0, {}, false},
    {"com.tarvik.KeyStroke", "Key Stroke", "Misc\t", "KeyStroke", 0, {}, false},
    {"com.tarvik.KeySender", "Key Sender", "Misc\t", "KeySender", 0, {}, false},
    {"com.tarvik.XY", "XY", "Misc\t", "XY", 0, {}, false},
    {"com.tarvik.SyncTransport", "Sync Transport", "Misc\t", "SyncTransport", 0, {}, false},
    {"com.tarvik.Clock", "Clock", "Misc\t", "NodletClock", 0, {}, false},
    {"com.tarvik.Gain", "Gain", "Mixing\t", "Gain", 0, {}, false},
    {"com.tarvik.GainUnlimited", "Gain (unlimited)", "Mixing\t", "Gain", 1, {argBool(true)}, false},
    {"com.tarvik.Pan", "Pan", "Mixing\t", "Pan", 0, {}, false},
    {"com.tarvik.StereoSqueezer", "Stereo Squeezer", "Mixing\t", "StereoSqueezer", 0, {}, false},
    {"com.tarvik.CrossFader", "Cross Fader", "Mixing\t", "CrossFader", 0, {}, false},
    {"com.tarvik.FaderCross", "Fader Cross", "Mixing\t", "FrossCader", 0, {}, false},
    {"com.tarvik.MonoMixer4", "Mono Mixer 04", "Mixing\t", "MixerStereoOut", 2, {argUShort(4), argUShort(1)}, false},
    {"com.tarvik.MonoMixer8", "Mono Mixer 08", "Mixing\t", "MixerStereoOut", 2, {argUShort(8), argUShort(1)}, false},
    {"com.tarvik.MonoMixer16", "Mono Mixer 16", "Mixing\t", "MixerStereoOut", 2, {argUShort(16), argUShort(1)}, false},
    {"com.tarvik.MonoMixer24", "Mono Mixer 24", "Mixing\t", "MixerStereoOut", 2, {argUShort(24), argUShort(1)}, false},
    {"com.tarvik.MonoMixer32", "Mono Mixer 32", "Mixing\t", "MixerStereoOut", 2, {argUShort(32), argUShort(1)}, false},
    {"com.tarvik.StereoMixer4", "Stereo Mixer 04", "Mixing\t", "MixerStereoOut", 2, {argUShort(4), argUShort(2)}, false},
    {"com.tarvik.StereoMixer8", "Stereo Mixer 08", "Mixing\t", "MixerStereoOut", 2, {argUShort(8), argUShort(2)}, false},
    {"com.tarvik.StereoMixer16", "Stereo Mixer 16", "Mixing\t", "MixerStereoOut", 2, {argUShort(16), argUShort(2)}, false},
    {"com.tarvik.StereoMixer24", "Stereo Mixer 24", "Mixing\t", "MixerStereoOut", 2, {argUShort(24), argUShort(2)}, false},
    {"com.tarvik.StereoMixer32", "Stereo Mixer 32", "Mixing\t", "MixerStereoOut", 2, {argUShort(32), argUShort(2)}, false},
    {"com.tarvik.MultiGain4", "Multi Gain 04", "Mixing\tMulti Gain\t", "MixerStraightOut", 1, {argUShort(4)}, false},
    {"com.tarvik.MultiGain8", "Multi Gain 08", "Mixing\tMulti Gain\t", "MixerStraightOut", 1, {argUShort(8)}, false},
    {"com.tarvik.MultiGain16", "Multi Gain 16", "Mixing\tMulti Gain\t", "MixerStraightOut", 1, {argUShort(16)}, false},
    {"com.tarvik.MultiGain24", "Multi Gain 24", "Mixing\tMulti Gain\t", "MixerStraightOut", 1, {argUShort(24)}, false},
    {"com.tarvik.MultiGain32", "Multi Gain 32", "Mixing\tMulti Gain\t", "MixerStraightOut", 1, {argUShort(32)}, false},
    {"com.tarvik.CSP5", "Continuous Surround Panner", "Mixing\tSurround\t", "CSP5", 0, {}, false},
    {"com.tarvik.MonoITUMixer4", "Mono ITU Mixer 04", "Mixing\tSurround\t", "MixerITUOut", 2, {argUShort(4), argUShort(1)}, false},
    {"com.tarvik.MonoITUMixer8", "Mono ITU Mixer 08", "Mixing\tSurround\t", "MixerITUOut", 2, {argUShort(8), argUShort(1)}, false},
    {"com.tarvik.MonoITUMixer16", "Mono ITU Mixer 16", "Mixing\tSurround\t", "MixerITUOut", 2, {argUShort(16), argUShort(1)}, false},
    {"com.tarvik.MonoITUMixer24", "Mono ITU Mixer 24", "Mixing\tSurround\t", "MixerITUOut", 2, {argUShort(24), argUShort(1)}, false},
    {"com.tarvik.MonoITUMixer32", "Mono ITU Mixer 32", "Mixing\tSurround\t", "MixerITUOut", 2, {argUShort(32), argUShort(1)}, false},
    {"com.tarvik.ParameterModulator", "Parameter Modulator (Absolute)", "Modulation\t", "ParameterModulator", 2, {argUInt(0), argBool(false)}, false},
    {"com.tarvik.ParameterModulatorTrigger", "Parameter Modulator (Absolute) Trigger", "Modulation\t", "ParameterModulator", 2, {argUInt(0), argBool(true)}, false},
    {"com.tarvik.ParameterModulatorRelative", "Parameter Modulator (Relative)", "Modulation\t", "ParameterModulatorRelative", 2, {argUInt(0), argInt(0)}, false},
    {"com.tarvik.ParameterModulator1", "Parameter Modulator Passthrough (Absolute)", "Modulation\t", "ParameterModulator", 2, {argUInt(1), argBool(false)}, false},
    {"com.tarvik.ParameterModulator1Trigger", "Parameter Modulator Passthrough (Absolute) Trigger", "Modulation\t", "ParameterModulator", 2, {argUInt(1), argBool(true)}, false},
    {"com.tarvik.ParameterModulatorRelative1", "Parameter Modulator Passthrough (Relative)", "Modulation\t", "ParameterModulatorRelative", 2, {argUInt(1), argInt(0)}, false},
#ifdef NODLET_DISCRETE
    {"com.tarvik.discrete.ParameterModulator", "Parameter Modulator (Absolute)", "Modulation\tDiscrete\t", "ParameterModulator", 3, {argUInt(0), argBool(false), argInt(1)}, true},
    {"com.tarvik.discrete.ParameterModulatorRelative", "Parameter Modulator (Relative)", "Modulation\tDiscrete\t", "ParameterModulatorRelative", 2, {argUInt(0), argInt(1)}, true},
    {"com.tarvik.discrete.ParameterModulator1", "Parameter Modulator Passthrough (Absolute)", "Modulation\tDiscrete\t", "ParameterModulator", 3, {argUInt(1), argBool(false), argInt(1)}, true},
    {"com.tarvik.discrete.ParameterModulatorRelative1", "Parameter Modulator Passthrough (Relative)", "Modulation\tDiscrete\t", "ParameterModulatorRelative", 2, {argUInt(1), argInt(1)}, true},
#endif
    {"com.tarvik.AudioMonitor", "Audio Monitor", "Monitoring\t", "AudioMonitor", 0, {}, false},
    {"com.tarvik.AudioStats", "Audio Stats", "Monitoring\t", "AudioStats", 0, {}, false},
    {"com.tarvik.AudioStats.passthrough", "Audio Stats (Passthrough)", "Monitoring\t", "AudioStats", 1, {argBool(true)}, false},
    {"com.tarvik.AudioLevelMeter", "Level Meter", "Monitoring\t", "AudioLevelMeter", 0, {}, false},
    {"com.tarvik.MIDIMonitor", "MIDI Monitor", "Monitoring\t", "MIDIMonitor", 0, {}, false},
    {"com.tarvik.MIDIMonitor2", "MIDI Monitor2", "Monitoring\t", "MIDIMonitor2", 0, {}, false},
    {"com.tarvik.MIDIMonitor.Passthrough", "MIDI Monitor (Passthrough)", "Monitoring\t", "MIDIMonitor", 1, {argInt(0)}, false},
    {"com.tarvik.MIDIMonitor2.Passthrough", "MIDI Monitor2 (Passthrough)", "Monitoring\t", "MIDIMonitor2", 1, {argInt(0)}, false},
#ifdef NODLET_DISCRETE
    {"com.tarvik.discrete.Monitor", "Discrete Monitor", "Monitoring\t", "DiscreteMonitor", 0, {}, true},
    {"com.tarvik.discrete.ValueDisplay", "Discrete Value Display", "Monitoring\t", "DiscreteValueDisplay", 1, {argInt(0)}, true},
    {"com.tarvik.discrete.ValueDisplay.Terminal", "Discrete Value Display (Terminal)", "Monitoring\t", "DiscreteValueDisplay", 1, {argInt(1)}, true},
#endif
    {"com.tarvik.AudioValueDisplay", "Audio Value Display", "Monitoring\t", "AudioValueDisplay", 1, {argInt(0)}, false},
    {"com.tarvik.AudioValueDisplay.Terminal", "Audio Value Display (Terminal)", "Monitoring\t", "AudioValueDisplay", 1, {argInt(1)}, false},
    {"com.tarvik.MIDI.ValueDisplay", "MIDI Value Display", "Monitoring\t", "MIDIValueDisplay", 1, {argInt(0)}, false},
    {"com.tarvik.MIDI.ValueDisplay.Terminal", "MIDI Value Display (Terminal)", "Monitoring\t", "MIDIValueDisplay", 1, {argInt(1)}, false},
    {"com.tarvik.FrequencyValueDisplay", "Frequency Value Display", "Monitoring\tSpectral\t", "FrequencyValueDisplay", 1, {argInt(0)}, false},
    {"com.tarvik.FrequencyValueDisplay.Terminal", "Frequency Value Display (Terminal)", "Monitoring\tSpectral\t", "FrequencyValueDisplay", 1, {argInt(1)}, false},
    {"com.tarvik.MagnitudeValueDisplay", "Magnitude Value Display", "Monitoring\tSpectral\t", "MagnitudeValueDisplay", 1, {argInt(0)}, false},
    {"com.tarvik.MagnitudeValueDisplay.Terminal", "Magnitude Value Display (Terminal)", "Monitoring\tSpectral\t", "MagnitudeValueDisplay", 1, {argInt(1)}, false},
    {"com.tarvik.FrequencyValueExtractor", "Frequency Value Extractor", "Monitoring\tSpectral\t", "FrequencyValueExtractor", 1, {argInt(0)}, false},
    {"com.tarvik.FrequencyValueExtractor.Terminal", "Frequency Value Extractor (Terminal)", "Monitoring\tSpectral\t", "FrequencyValueExtractor", 1, {argInt(1)}, false},
    {"com.tarvik.MagnitudeValueExtractor", "Magnitude Value Extractor", "Monitoring\tSpectral\t", "MagnitudeValueExtractor", 1, {argInt(0)}, false},
    {"com.tarvik.MagnitudeValueExtractor.Terminal", "Magnitude Value Extractor (Terminal)", "Monitoring\tSpectral\t", "MagnitudeValueExtractor", 1, {argInt(1)}, false},
    {"com.tarvik.WaveViewer_1", "WaveViewer 01", "Monitoring\tWaveViewer\t", "WaveViewer", 1, {argUInt(1)}, false},
    {"com.tarvik.WaveViewer_2", "WaveViewer 02", "Monitoring\tWaveViewer\t", "WaveViewer", 1, {argUInt(2)}, false},
    {"com.tarvik.WaveViewer_4", "WaveViewer 04", "Monitoring\tWaveViewer\t", "WaveViewer", 1, {argUInt(4)}, false},
    {"com.tarvik.WaveViewer_6", "WaveViewer 06", "Monitoring\tWaveViewer\t", "WaveViewer", 1, {argUInt(6)}, false},
    {"com.tarvik.WaveViewer_8", "WaveViewer 08", "Monitoring\tWaveViewer\t", "WaveViewer", 1, {argUInt(8)}, false},
    {"com.tarvik.WaveViewer_10", "WaveViewer 10", "Monitoring\tWaveViewer\t", "WaveViewer", 1, {argUInt(10)}, false},
    {"com.tarvik.AudioSwitcher", "Audio Switcher", "Routing\tAudio Switchers\t", "AudioSwitcher", 0, {}, false},
    {"com.tarvik.AudioSwitcher2S_16", "Audio Switcher Stereo (16 outs)", "Routing\tAudio Switchers\t", "AudioSwitcher2", 2, {argInt(16), argBool(true)}, false},
    {"com.tarvik.AudioSwitcher2_32", "Audio Switcher (32 outs)", "Routing\tAudio Switchers\t", "AudioSwitcher2", 1, {argInt(32)}, false},
    {"com.tarvik.AudioSwitcher2S_32", "Audio Switcher Stereo (32 outs)", "Routing\tAudio Switchers\t", "AudioSwitcher2", 2, {argInt(32), argBool(true)}, false},
    {"com.tarvik.AudioSwitcher2_64", "Audio Switcher (64 outs)", "Routing\tAudio Switchers\t", "AudioSwitcher2", 1, {argInt(64)}, false},
    {"com.tarvik.AudioSwitcher2S_64", "Audio Switcher Stereo (64 outs)", "Routing\tAudio Switchers\t", "AudioSwitcher2", 2, {argInt(64), argBool(true)}, false},
    {"com.tarvik.AudioSwitcher2_128", "Audio Switcher (128 outs)", "Routing\tAudio Switchers\t", "AudioSwitcher2", 1, {argInt(128)}, false},
    {"com.tarvik.AudioSwitcher2S_128", "Audio Switcher Stereo (128 outs)", "Routing\tAudio Switchers\t", "AudioSwitcher2", 2, {argInt(128), argBool(true)}, false},
    {"com.tarvik.AudioMatrix", "Audio Matrix", "Routing\tAudio Matrices\t", "AudioMatrix", 0, {}, false},
    {"com.tarvik.AudioMatrix2S_8", "Audio Matrix Stereo (08)", "Routing\tAudio Matrices\t", "AudioMatrix2", 2, {argInt(8), argBool(true)}, false},
    {"com.tarvik.AudioMatrix2_16", "Audio Matrix (16)", "Routing\tAudio Matrices\t", "AudioMatrix2", 1, {argInt(16)}, false},
    {"com.tarvik.AudioMatrix2S_16", "Audio Matrix Stereo (16)", "Routing\tAudio Matrices\t", "AudioMatrix2", 2, {argInt(16), argBool(true)}, false},
    {"com.tarvik.AudioMatrix2_32", "Audio Matrix (32)", "Routing\tAudio Matrices\t", "AudioMatrix2", 1, {argInt(32)}, false},
    {"com.tarvik.AudioMatrix2S_32", "Audio Matrix Stereo (32)", "Routing\tAudio Matrices\t", "AudioMatrix2", 2, {argInt(32), argBool(true)}, false},
    {"com.tarvik.AudioMatrix2_64", "Audio Matrix (64)", "Routing\tAudio Matrices\t", "AudioMatrix2", 1, {argInt(64)}, false},
    {"com.tarvik.AudioMatrix2S_64", "Audio Matrix Stereo (64)", "Routing\tAudio Matrices\t", "AudioMatrix2", 2, {argInt(64), argBool(true)}, false},
    {"com.tarvik.MatrixMixerS_4", "Matrix Mixer Stereo (04)", "Routing\tMatrix Mixers\t", "MatrixMixer", 2, {argUInt(4), argBool(true)}, false},
    {"com.tarvik.MatrixMixer_4", "Matrix Mixer Mono (04)", "Routing\tMatrix Mixers\t", "MatrixMixer", 2, {argUInt(4), argBool(false)}, false},
    {"com.tarvik.MatrixMixerS_8", "Matrix Mixer Stereo (08)", "Routing\tMatrix Mixers\t", "MatrixMixer", 2, {argUInt(8), argBool(true)}, false},
    {"com.tarvik.MatrixMixer_8", "Matrix Mixer Mono (08)", "Routing\tMatrix Mixers\t", "MatrixMixer", 2, {argUInt(8), argBool(false)}, false},
    {"com.tarvik.MatrixMixerS_16", "Matrix Mixer Stereo (16)", "Routing\tMatrix Mixers\t", "MatrixMixer", 2, {argUInt(16), argBool(true)}, false},
    {"com.tarvik.MatrixMixer_16", "Matrix Mixer Mono (16)", "Routing\tMatrix Mixers\t", "MatrixMixer", 2, {argUInt(16), argBool(false)}, false},
    {"com.tarvik.MIDISwitcher", "MIDI Switcher", "Routing\tMIDI Switchers\t", "MIDISwitcher", 0, {}, false},
    {"com.tarvik.MIDISwitcher2", "MIDI Switcher 2 ports", "Routing\tMIDI Switchers\t", "MIDISwitcher2", 0, {}, false},
    {"com.tarvik.MIDISwitcher2_32", "MIDI Switcher 2 ports (32 outs)", "Routing\tMIDI Switchers\t", "MIDISwitcher2", 1, {argUInt(32)}, false},
    {"com.tarvik.MIDISwitcher2_64", "MIDI Switcher 2 ports (64 outs)", "Routing\tMIDI Switchers\t", "MIDISwitcher2", 1, {argUInt(64)}, false},
    {"com.tarvik.MIDISwitcher2_128", "MIDI Switcher 2 ports (128 outs)", "Routing\tMIDI Switchers\t", "MIDISwitcher2", 1, {argUInt(128)}, false},
    {"com.tarvik.MIDIMatrix", "MIDI Matrix", "Routing\tMIDI Matrices\t", "MIDIMatrix", 0, {}, false},
    {"com.tarvik.MIDIMatrix2_16", "MIDI Matrix (16)", "Routing\tMIDI Matrices\t", "MIDIMatrix2", 1, {argInt(16)}, false},
    {"com.tarvik.MIDIMatrix2_32", "MIDI Matrix (32)", "Routing\tMIDI Matrices\t", "MIDIMatrix2", 1, {argInt(32)}, false},
    {"com.tarvik.MIDIMatrix2_64", "MIDI Matrix (64)", "Routing\tMIDI Matrices\t", "MIDIMatrix2", 1, {argInt(64)}, false},
#ifdef NODLET_DISCRETE
    {"com.tarvik.DiscreteMatrix_8", "Discrete Matrix (8)", "Routing\tDiscrete Matrices\t", "DiscreteMatrix", 1, {argInt(8)}, true},
    {"com.tarvik.DiscreteMatrix_16", "Discrete Matrix (16)", "Routing\tDiscrete Matrices\t", "DiscreteMatrix", 1, {argInt(16)}, true},
    {"com.tarvik.DiscreteMatrix_32", "Discrete Matrix (32)", "Routing\tDiscrete Matrices\t", "DiscreteMatrix", 1, {argInt(32)}, true},
    {"com.tarvik.DiscreteMatrix_64", "Discrete Matrix (64)", "Routing\tDiscrete Matrices\t", "DiscreteMatrix", 1, {argInt(64)}, true},
#endif
    {"com.tarvik.InputSelector", "Input Selector", "Routing\tAudio Input Selectors\t", "InputSelector", 0, {}, false},
    {"com.tarvik.InputSelector_16", "Input Selector (16)", "Routing\tAudio Input Selectors\t", "InputSelector", 2, {argUInt(16), argBool(false)}, false},
    {"com.tarvik.InputSelector_32", "Input Selector (32)", "Routing\tAudio Input Selectors\t", "InputSelector", 2, {argUInt(32), argBool(false)}, false},
    {"com.tarvik.InputSelector_64", "Input Selector (64)", "Routing\tAudio Input Selectors\t", "InputSelector", 2, {argUInt(64), argBool(false)}, false},
    {"com.tarvik.InputSelectorS_8", "Input Selector Stereo (8)", "Routing\tAudio Input Selectors\t", "InputSelector", 2, {argUInt(8), argBool(true)}, false},
    {"com.tarvik.InputSelectorS_16", "Input Selector Stereo (16)", "Routing\tAudio Input Selectors\t", "InputSelector", 2, {argUInt(16), argBool(true)}, false},
    {"com.tarvik.InputSelectorS_32", "Input Selector Stereo (32)", "Routing\tAudio Input Selectors\t", "InputSelector", 2, {argUInt(32), argBool(true)}, false},
    {"com.tarvik.InputSelectorS_64", "Input Selector Stereo (64)", "Routing\tAudio Input Selectors\t", "InputSelector", 2, {argUInt(64), argBool(true)}, false},
    {"com.tarvik.OutputSelector", "Output Selector", "Routing\tAudio Output Selectors\t", "OutputSelector", 0, {}, false},
    {"com.tarvik.OutputSelector_16", "Output Selector (16)", "Routing\tAudio Output Selectors\t", "OutputSelector", 2, {argUInt(16), argBool(false)}, false},
    {"com.tarvik.OutputSelector_32", "Output Selector (32)", "Routing\tAudio Output Selectors\t", "OutputSelector", 2, {argUInt(32), argBool(false)}, false},
    {"com.tarvik.OutputSelector_64", "Output Selector (64)", "Routing\tAudio Output Selectors\t", "OutputSelector", 2, {argUInt(64), argBool(false)}, false},
    {"com.tarvik.OutputSelectorS_8", "Output Selector Stereo (8)", "Routing\tAudio Output Selectors\t", "OutputSelector", 2, {argUInt(8), argBool(true)}, false},
    {"com.tarvik.OutputSelectorS_16", "Output Selector Stereo (16)", "Routing\tAudio Output Selectors\t", "OutputSelector", 2, {argUInt(16), argBool(true)}, false},
    {"com.tarvik.OutputSelectorS_32", "Output Selector Stereo (32)", "Routing\tAudio Output Selectors\t", "OutputSelector", 2, {argUInt(32), argBool(true)}, false},
    {"com.tarvik.OutputSelectorS_64", "Output Selector Stereo (64)", "Routing\tAudio Output Selectors\t", "OutputSelector", 2, {argUInt(64), argBool(true)}, false},
    {"com.tarvik.MIDIInputSelector_8", "MIDI Input Selector", "Routing\tMIDI Input Selectors\t", "MIDIInputSelector", 1, {argUInt(8)}, false},
    {"com.tarvik.MIDIInputSelector_16", "MIDI Input Selector (16)", "Routing\tMIDI Input Selectors\t", "MIDIInputSelector", 1, {argUInt(16)}, false},
    {"com.tarvik.MIDIInputSelector_32", "MIDI Input Selector (32)", "Routing\tMIDI Input Selectors\t", "MIDIInputSelector", 1, {argUInt(32)}, false},
    {"com.tarvik.MIDIInputSelector_64", "MIDI Input Selector (64)", "Routing\tMIDI Input Selectors\t", "MIDIInputSelector", 1, {argUInt(64)}, false},
    {"com.tarvik.MIDIInputSelector_128", "MIDI Input Selector (128)", "Routing\tMIDI Input Selectors\t", "MIDIInputSelector", 1, {argUInt(128)}, false},
    {"com.tarvik.MIDIOutputSelector_8", "MIDI Output Selector", "Routing\tMIDI Output Selectors\t", "MIDIOutputSelector", 1, {argUInt(8)}, false},
    {"com.tarvik.MIDIOutputSelector_16", "MIDI Output Selector (16)", "Routing\tMIDI Output Selectors\t", "MIDIOutputSelector", 1, {argUInt(16)}, false},
    {"com.tarvik.MIDIOutputSelector_32", "MIDI Output Selector (32)", "Routing\tMIDI Output Selectors\t", "MIDIOutputSelector", 1, {argUInt(32)}, false},
    {"com.tarvik.MIDIOutputSelector_64", "MIDI Output Selector (64)", "Routing\tMIDI Output Selectors\t", "MIDIOutputSelector", 1, {argUInt(64)}, false},
    {"com.tarvik.MIDIOutputSelector_128", "MIDI Output Selector (128)", "Routing\tMIDI Output Selectors\t", "MIDIOutputSelector", 1, {argUInt(128)}, false},
    {"com.tarvik.FFT", "FFT", "Spectral\t", "FFT", 0, {}, false},
    {"com.tarvik.iFFT", "iFFT", "Spectral\t", "iFFT", 0, {}, false},
    {"com.tarvik.SpectralResynthesizer", "Resynthesizer", "Spectral\t", "SpectralResynthesizer", 0, {}, false},
    {"com.tarvik.SpectralCrossFader", "CrossFader", "Spectral\t", "SpectralCrossFader", 0, {}, false},
    {"com.tarvik.PitchScaler", "Pitch Scaler", "Spectral\t", "FrequencyScaler", 0, {}, false},
    {"com.tarvik.SpectralToMidi", "Spectral To MIDI", "Spectral\t", "SpectralToMIDI", 0, {}, false},
    {"com.tarvik.SpectralCherizer", "Cherizer", "Spectral\t", "SpectralCherizer", 0, {}, false},
    {"com.tarvik.SpectralGraphEditor", "Graph EQ", "Spectral\t", "SpectralGraphEditor", 0, {}, false},
    {"com.tarvik.SpectralFreeze", "Freeze", "Spectral\t", "SpectralFreeze", 0, {}, false},
    {"com.tarvik.SpectralFileLooper", "File Looper", "Spectral\t", "SpectralFileLooper", 0, {}, false},
    {"com.tarvik.SpectralGraph", "Graph", "Spectral\t", "SpectralGraph", 0, {}, false},
    {"com.tarvik.SpectralToFreqAmp", "Spectral To Loudest Freq/Amp", "Spectral\t", "SpectralToFreqAmp", 0, {}, false},
    {"com.tarvik.SpectralBinDelay", "Bin Delay (wrong)", "Spectral\t", "SpectralBinDelay", 1, {argBool(false)}, false},
    {"com.tarvik.SpectralBinDelay2", "Bin Delay", "Spectral\t", "SpectralBinDelay", 1, {argBool(true)}, false},
    {"com.tarvik.SpectralSustain", "Sustain", "Spectral\t", "SpectralSustain", 0, {}, false},
    {"com.tarvik.SpectralInverter", "Inverter", "Spectral\t", "SpectralInverter", 0, {}, false},
    {"com.tarvik.SpectralGraphAnalyzer_1", "1 channel", "Spectral\tGraph Analyzer\t", "SpectralGraphAnalyzer", 1, {argInt(1)}, false},
    {"com.tarvik.SpectralGraphAnalyzer_2", "2 channels", "Spectral\tGraph Analyzer\t", "SpectralGraphAnalyzer", 1, {argInt(2)}, false},
    {"com.tarvik.SpectralGraphAnalyzer_4", "4 channels", "Spectral\tGraph Analyzer\t", "SpectralGraphAnalyzer", 1, {argInt(4)}, false},
    {"com.tarvik.FrequencyBinaryOperator", "Binary Operator", "Spectral\tFrequency\t", "FrequencyBinaryOperator", 0, {}, false},
    {"com.tarvik.FrequencyGate", "Gate", "Spectral\tFrequency\t", "FrequencyGate", 0, {}, false},
    {"com.tarvik.FrequencyBuffer", "Buffer", "Spectral\tFrequency\t", "FrequencyBuffer", 0, {}, false},
    {"com.tarvik.FrequencyShifter", "Shifter", "Spectral\tFrequency\t", "FrequencyShifter", 0, {}, false},
    {"com.tarvik.FrequencyStretcher", "Stretcher", "Spectral\tFrequency\t", "FrequencyStretcher", 0, {}, false},
    {"com.tarvik.FrequencyBreeder", "Breeder", "Spectral\tFrequency\t", "FrequencyBreeder", 0, {}, false},
    {"com.tarvik.FrequencyInversion", "Inversion", "Spectral\tFrequency\t", "FrequencyInversion", 0, {}, false},
    {"com.tarvik.FrequencyLogicGate", "Logic Gate", "Spectral\tFrequency\t", "FrequencyLogicGate", 0, {}, false},
    {"com.tarvik.FrequencyVariable", "Variable", "Spectral\tFrequency\t", "FrequencyVariable", 0, {}, false},
    {"com.tarvik.MagBinaryOperator", "Binary Operator", "Spectral\tMagnitude\t", "MagBinaryOperator", 0, {}, false},
    {"com.tarvik.MagnitudeGate", "Gate", "Spectral\tMagnitude\t", "MagnitudeGate", 0, {}, false},
    {"com.tarvik.MagnitudeBuffer", "Buffer", "Spectral\tMagnitude\t", "MagnitudeBuffer", 0, {}, false},
    {"com.tarvik.MagnitudeScaler", "Scaler", "Spectral\tMagnitude\t", "MagnitudeScaler", 0, {}, false},
    {"com.tarvik.MagnitudeShifter", "Shifter", "Spectral\tMagnitude\t", "MagnitudeShifter", 0, {}, false},
    {"com.tarvik.MagnitudeStretcher", "Stretcher", "Spectral\tMagnitude\t", "MagnitudeStretcher", 0, {}, false},
    {"com.tarvik.MagnitudeBreeder", "Breeder", "Spectral\tMagnitude\t", "MagnitudeBreeder", 0, {}, false},
    {"com.tarvik.MagnitudeLogicGate", "Logic Gate", "Spectral\tMagnitude\t", "MagnitudeLogicGate", 0, {}, false},
    {"com.tarvik.MagnitudeVariable", "Variable", "Spectral\tMagnitude\t", "MagnitudeVariable", 0, {}, false},
};

constexpr std::size_t kRowCount = std::size(kRows);

// Creator of kRows[i]. Written at start-up (release), read by any thread
// (acquire), so a creator is never seen before what it was registered with.
std::atomic<BasicNodletsCatalogue::Creator> creators[kRowCount];

// Every new or refused registration, in order. Start-up thread only.
std::vector<BasicNodletsCatalogue::Registration>& registrationLog()
{
    static std::vector<BasicNodletsCatalogue::Registration> log;
    return log;
}

std::string quotedList(const std::vector<std::string>& items)
{
    std::string text;
    for (const std::string& item : items)
        text += (text.empty() ? "*" : ", *") + item + "*";
    return text;
}

} // namespace

std::string BasicNodletsCatalogue::Row::palettePath() const
{
    return std::string(categoryPath) + displayName;
}

std::span<const BasicNodletsCatalogue::Row> BasicNodletsCatalogue::rows()
{
    return kRows;
}

std::size_t BasicNodletsCatalogue::size()
{
    return std::size(kRows);
}

const BasicNodletsCatalogue::Row* BasicNodletsCatalogue::at(std::size_t index)
{
    return index < size() ? &kRows[index] : nullptr;
}

const BasicNodletsCatalogue::Row* BasicNodletsCatalogue::find(std::string_view typeId)
{
    // string_view compares as unsigned bytes, the order type ids are kept in.
    static const std::vector<const Row*> byId = [] {
        std::vector<const Row*> index;
        index.reserve(std::size(kRows));
        for (const Row& row : kRows)
            index.push_back(&row);
        std::sort(index.begin(), index.end(), [](const Row* a, const Row* b) {
            return std::string_view(a->typeId) < std::string_view(b->typeId);
        });
        return index;
    }();
    auto it = std::lower_bound(byId.begin(), byId.end(), typeId, [](const Row* row, std::string_view id) {
        return std::string_view(row->typeId) < id;
    });
    if (it == byId.end() || std::string_view((*it)->typeId) != typeId)
        return nullptr;
    return *it;
}

bool BasicNodletsCatalogue::registerCreator(std::string_view typeId, Creator creator, std::string_view className)
{
    const Row* row = find(typeId);
    if (row == nullptr || creator == nullptr) {
        Log::error("catalogue: cannot register a creator for *%.*s*", static_cast<int>(typeId.size()),
                   typeId.data());
        if (creator != nullptr)
            registrationLog().push_back({std::string(typeId), std::string(className), creator});
        return false;
    }
    std::atomic<Creator>& slot = creators[static_cast<std::size_t>(row - kRows)];
    Creator expected = nullptr;
    if (slot.compare_exchange_strong(expected, creator, std::memory_order_acq_rel)) {
        registrationLog().push_back({std::string(typeId), std::string(className), creator});
        return true;
    }
    if (expected == creator)
        return true;
    Log::error("catalogue: *%s* already has another creator", row->typeId);
    registrationLog().push_back({std::string(typeId), std::string(className), creator});
    return false;
}

std::vector<BasicNodletsCatalogue::Registration> BasicNodletsCatalogue::registrations()
{
    return registrationLog();
}

std::vector<std::string> BasicNodletsCatalogue::mismatches(std::span<const Row> rows,
                                                           std::span<const Registration> registered,
                                                           std::span<const std::string> panelTypes)
{
    std::map<std::string_view, const Row*> rowById;
    for (const Row& row : rows)
        rowById.emplace(row.typeId, &row);
    auto classOf = [&](const Registration& r) -> std::string_view {
        if (!r.className.empty())
            return r.className;
        auto row = rowById.find(r.typeId);
        return row == rowById.end() ? std::string_view() : std::string_view(row->second->className);
    };

    // Creators per row; per class, what is left over on either side.
    std::map<const Row*, std::vector<const Registration*>> byRow;
    std::map<std::string_view, std::vector<std::string>> strayCreators, rowsWithout;
    std::vector<std::string> problems;
    for (const Registration& r : registered) {
        auto row = rowById.find(r.typeId);
        if (row == rowById.end())
            strayCreators[classOf(r)].push_back(r.typeId);
        else {
            if (classOf(r) != row->second->className)
                problems.push_back("catalogue row *" + r.typeId + "* is of class " + row->second->className +
                                   " but its creator builds " + std::string(classOf(r)));
            byRow[row->second].push_back(&r);
        }
    }
    std::map<std::string_view, bool> creatable;
    for (const Registration& r : registered)
        creatable[classOf(r)] = true;
    for (const Row& row : rows) {
        const auto& found = byRow[&row];
        if (found.size() > 1) {
            std::vector<std::string> classes;
            for (const Registration* r : found)
                classes.emplace_back(classOf(*r));
            problems.push_back("catalogue row *" + std::string(row.typeId) + "* has " +
                               std::to_string(found.size()) + " creators: " + quotedList(classes));
        }
        if (found.empty() && creatable.count(row.className) != 0)
            rowsWithout[row.className].push_back(row.typeId);
    }
    // A row and a creator of one class left over are most likely one type
    // spelt two ways: name them together.
    for (auto& [className, ids] : strayCreators) {
        std::vector<std::string>& rowsLeft = rowsWithout[className];
        for (std::size_t i = 0; i < ids.size(); ++i) {
            if (i < rowsLeft.size())
                problems.push_back("creator *" + ids[i] + "* (class " + std::string(className) +
                                   ") has no catalogue row; catalogue row *" + rowsLeft[i] + "* of " +
                                   std::string(className) + " has no creator");
            else
                problems.push_back("creator *" + ids[i] + "* (class " + std::string(className) +
                                   ") has no catalogue row");
        }
        rowsLeft.erase(rowsLeft.begin(), rowsLeft.begin() + static_cast<std::ptrdiff_t>(
                                                                 std::min(ids.size(), rowsLeft.size())));
    }
    for (const auto& [className, ids] : rowsWithout)
        for (const std::string& id : ids)
            problems.push_back("catalogue row *" + id + "* (class " + std::string(className) +
                               ") has no creator, though " + std::string(className) + " is built");
    // A panel's type without a creator is a row the checks above report.
    for (const std::string& type : panelTypes)
        if (rowById.count(type) == 0)
            problems.push_back("panel for *" + type + "*: no catalogue row has that type id");
    return problems;
}

std::vector<std::string> BasicNodletsCatalogue::mismatches(std::span<const std::string> panelTypes)
{
    return mismatches(rows(), registrationLog(), panelTypes);
}

std::string BasicNodletsCatalogue::classNameOf(const std::type_info& type)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                    std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    const std::size_t colons = name.rfind("::");
    return colons == std::string::npos ? name : name.substr(colons + 2);
}

BasicNodletsCatalogue::Creator BasicNodletsCatalogue::creatorOf(const Row& row)
{
    // Rows are found by address (std::less orders any two pointers); only
    // the table's own rows have creators.
    const std::less<const Row*> before;
    if (before(&row, kRows) || !before(&row, kRows + kRowCount))
        return nullptr;
    return creators[static_cast<std::size_t>(&row - kRows)].load(std::memory_order_acquire);
}

std::size_t BasicNodletsCatalogue::creatorCount()
{
    return static_cast<std::size_t>(std::count_if(std::begin(creators), std::end(creators), [](const auto& c) {
        return c.load(std::memory_order_acquire) != nullptr;
    }));
}


Nodlet* BasicNodletsCatalogue::create(const Row& row)
{
    return create(row, creatorOf(row));
}

Nodlet* BasicNodletsCatalogue::create(const Row& row, Creator creator)
{
    if (creator == nullptr) {
        Log::error("new instance of *%s*: %s is not available in this build", row.typeId, row.className);
        return nullptr;
    }
    return creator(row);
}

} // namespace tarvik
