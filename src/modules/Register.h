#pragma once

namespace tarvik {

// Registers the creator of every built-in module type with the built-in
// catalogue (BasicNodletsCatalogue::registerCreator), family by family.
// Registration is explicit so that nothing depends on static initialisers a
// static library would drop: whoever builds a factory setup (the
// application at start-up, the test binaries' global environment) calls
// registerBuiltinModules() once, on the start-up thread, before any module
// is created. Calling it again changes nothing. It then checks the catalogue
// against what was registered and logs an error line for each mismatch
// (BasicNodletsCatalogue::mismatches), naming the row and the creator.
void registerBuiltinModules();

// One per family, each in its folder's Register.cpp: one line per type, the
// id taken from the class, registerModule<Gate>() or
// registerModule<Gain, bool>(typeIdFor(Gain::kTypeIds, true));
void registerAudioModules();
void registerMIDIModules();
// The MIDI loop recorders (modules/midi/buffers/RegisterMIDIBuffers.cpp).
void registerMIDIBufferModules();
// Reporters, note closer, switchers, splitters and to-parameter converters
// (modules/midi/utilities/RegisterMIDIUtilities.cpp).
void registerMIDIUtilityModules();
// Per-value filters, table remappers and transposers of program changes,
// aftertouch and channel pressure (modules/midi/filters/RegisterMIDIFilters.cpp).
void registerMIDIFilterModules();
// Table remappers, controller transposers, value filter and value remapper
// (modules/midi/remappers/RegisterMIDIRemappers.cpp).
void registerMIDIRemapperModules();
// Channel, message, note, controller, comparison and dynamic filters, gate,
// note latch and value scaler (modules/midi/notelogic/RegisterMIDINoteLogic.cpp).
void registerMIDINoteLogicModules();
// Note transposers, velocity scaler, shuffler, note and velocity remappers,
// single-value and controller-type remappers
// (modules/midi/transposers/RegisterMIDITransposers.cpp).
void registerMIDITransposerModules();
// Delays, quantizer, arpeggiator and echo: messages moved in time
// (modules/midi/timed/RegisterTimedMIDI.cpp).
void registerTimedMIDIModules();
// Key switch, matrix sequencer and particle arpeggiator
// (modules/midi/timed2/RegisterTimedMIDIModules2.cpp).
void registerTimedMIDIModules2();
void registerTransportModules();
void registerSequencerModules();
void registerMathModules();
void registerGeneratorModules();
void registerSpectralModules();
// Installs the adapters that patches reach through services, not types.
void registerAdapterModules();
#ifdef NODLET_DISCRETE
void registerDiscreteModules();
#endif
// Clocks, gate dividers and sequencers, staged envelopes and their kin
// (modules/generators/RegisterClocks.cpp).
void registerClockAndEnvelopeModules();
// Audio and MIDI routing matrices (modules/matrix/RegisterMatrices.cpp).
void registerMatrixModules();
// The basic and recordable audio buffers (modules/buffers/RegisterBuffers.cpp).
void registerAudioBufferModules();
// Monitors, value displays, the level meter and the wave viewers
// (modules/monitors/RegisterMonitors.cpp).
void registerMonitorModules();
// Basic players, sampler and streamed player (modules/players/RegisterFilePlayers.cpp).
void registerFilePlayerModules();
// The audio file recorders, the audio buffer and the MIDI file player and
// recorder (modules/recorders/RegisterRecorders.cpp).
void registerRecorderModules();
// The MIDI file looper and the audio file looper (modules/loopers/RegisterLoopers.cpp).
void registerLooperModules();
// The audio file and buffer granulators
// (modules/granulators/RegisterGranulators.cpp).
void registerGranulatorModules();
// Controller, note and signal to parameter modules, trigger, variable and
// sync extractor (modules/param/Register.cpp).
void registerParameterControlModules();
// OSC extractors, creators and OSC MIDI (modules/osc/Register.cpp).
void registerOSCModules();

} // namespace tarvik
