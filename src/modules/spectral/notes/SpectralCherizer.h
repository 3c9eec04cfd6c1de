#pragma once
#include "model/module/DeclaredNodlet.h"

namespace tarvik {

// "Spectral Cherizer": moves the frequency of every bin to the nearest
// equal-tempered note frequency and passes the magnitudes unchanged; a bin
// whose frequency has no note (0 Hz, negative, not a number, above note
// 127) keeps its frequency. No parameters, no window, no state.
class SpectralCherizer : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.SpectralCherizer";
    enum Pin { Frequency = 0, Magnitude = 0 };  // one pin of each spectral type, in and out

    SpectralCherizer();

    void process() override;
};

} // namespace tarvik
