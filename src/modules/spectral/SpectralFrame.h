#pragma once

namespace tarvik {

// One analysis frame on a magnitude or frequency connector: fftBins values,
// bin k at index k. Magnitudes are amplitudes (a steady sinusoid centred on a
// bin shows its amplitude there under the rectangular window); frequencies
// are the bins' instantaneous frequencies in Hz. Bin 0 carries the pair
// (DC, Nyquist) of the transform. A connector holds framesPerBlock frames.
using SpectralFrame = float*;

} // namespace tarvik
