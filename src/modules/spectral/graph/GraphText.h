#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tarvik::graphtext {

// The texts a graph-driven module keeps its curves in: "valuesForBin" (every
// value followed by ","), with the "SampleRate" and "FFTSize" they were made
// for, and the ";" spectrum text that graph windows drag between them.
// Pure functions, any thread.

// Cuts text at every delimiter; the text after the last delimiter is not a
// value (a text ending in the delimiter has no empty last value, a text
// without one has no value at all when dropTail). Each piece is read from
// its start; a piece that is not wholly a number logs logName once as an
// error line and counts as what could be read of it (0 at worst).
std::vector<float> parseValues(const std::string& text, char delimiter, const char* logName, bool dropTail);

// The settings a curve was stored under, read from the two property texts
// (empty: the current setting). False, with an error line, when a size or
// rate can not describe any curve (0 or below, or beyond any FFT size).
struct StoredLayout {
    double rate = 0.0;
    int64_t fftSize = 0;
};
bool readLayout(const std::string* rateText, const std::string* sizeText, double currentRate, uint32_t currentSize,
                StoredLayout& layout);

// Resamples the values stored for layout onto the current bins
// (rate, fftSize / 2 bins), writing into out (one entry per current bin);
// bins that no stored value reaches keep what out held. Reads only the
// values given, whatever the stored size claims.
void resample(const float* values, size_t count, const StoredLayout& stored, double rate, uint32_t fftSize,
              std::vector<double>& out);

} // namespace tarvik::graphtext
