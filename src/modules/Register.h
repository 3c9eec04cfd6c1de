#pragma once

namespace tarvik {

// Registers the creator of every built-in module type with the built-in
// catalogue (BasicNodletsCatalogue::registerCreator), family by family.
// Registration is explicit so that nothing depends on static initialisers a
// static library would drop: whoever builds a factory setup (the
// application at start-up, the test binaries' global environment) calls
// registerBuiltinModules() once, on the start-up thread, before any module
// is created. Calling it again changes nothing.
void registerBuiltinModules();

// One per family, each in its folder's Register.cpp: one line per type,
// reg("com.tarvik.Gain", &createNodlet<Gain>);
void registerAudioModules();
void registerMIDIModules();
void registerTransportModules();
// Installs the adapters that patches reach through services, not types.
void registerAdapterModules();
#ifdef NODLET_DISCRETE
void registerDiscreteModules();
#endif

} // namespace tarvik
