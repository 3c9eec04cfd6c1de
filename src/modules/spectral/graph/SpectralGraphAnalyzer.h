#pragma once
#include "model/module/TypeIdFor.h"
#include "modules/spectral/graph/SpectralUsingGraph.h"

#include <atomic>
#include <cstdint>

namespace tarvik {

// "Spectral Graph Analyzer" for 1, 2 or 4 magnitude streams: each channel
// passes unchanged while its curve keeps the largest magnitude seen per bin.
// Held, it ignores its inputs and outputs the held curves. Channel c's bin b
// is parameter c x 8192 + b for names, links, presets and the stored text.
//
// Threads: process() writes the curves; the window reads and clears them
// on the GUI thread (relaxed single-float accesses); hold is an atomic flag
// read once per block.
class SpectralGraphAnalyzer : public SpectralUsingGraph {
public:
    static constexpr TypeIdFor<int32_t> kTypeIds[] = {{1, "com.tarvik.SpectralGraphAnalyzer_1"},
                                                       {2, "com.tarvik.SpectralGraphAnalyzer_2"},
                                                       {4, "com.tarvik.SpectralGraphAnalyzer_4"}};

    explicit SpectralGraphAnalyzer(int32_t channels = 1);

    void initialize() override;
    void dspInfoChanged() override;
    void process() override;
    void clearGraphs() override;
    void setHold(bool on) override { hold_.store(on, std::memory_order_relaxed); }
    bool isHeld() const { return hold_.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> hold_{false};
};

} // namespace tarvik
