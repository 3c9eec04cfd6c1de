#pragma once
#include "modules/spectral/graph/SpectralUsingGraph.h"

namespace tarvik {

// "Magnitude EQ": every bin of the magnitude stream times the drawn gain
// curve (graph 0, mirrored by the per-bin parameters and stored); graph 1
// keeps the peak of the input per bin for the window, never stored, reset
// by clearGraphs. A change of DSP settings resamples the stored gain curve
// onto the new bins.
//
// Threads: process() reads the gain curve and writes the peak curve; the
// window reads the peaks and writes the gains on the GUI thread, all as
// relaxed single-float accesses.
class SpectralGraphEditor : public SpectralUsingGraph {
public:
    static constexpr const char* kTypeId = "com.tarvik.SpectralGraphEditor";

    SpectralGraphEditor();

    void initialize() override;
    void dspInfoChanged() override;
    void parameterChanged(int id, Parameter* p) override;
    void process() override;
    void clearGraphs() override;
};

} // namespace tarvik
