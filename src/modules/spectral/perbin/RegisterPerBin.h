#pragma once

namespace tarvik {

// Registers the per-bin spectral modules (scalers, stretchers, shifters,
// binary operators, logic gates, gates, frame buffers, inverter, sustain,
// breeders, frequency inversion) with the built-in catalogue. Called once by
// registerSpectralModules().
void registerPerBinSpectralModules();

} // namespace tarvik
