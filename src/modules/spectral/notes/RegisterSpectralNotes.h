#pragma once

namespace tarvik {

// The creators of the spectral modules that read notes and single values
// out of spectra: spectral to MIDI, the cherizer, the loudest bin and the
// bin value displays and extractors.
void registerSpectralNoteModules();

} // namespace tarvik
