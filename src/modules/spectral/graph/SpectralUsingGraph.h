#pragma once
#include "model/module/DeclaredNodlet.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tarvik {

class Preset;

// The base of the spectral modules driven by per-bin curves ("graphs"): one
// float per FFT bin and graph, a table of bin frequencies, and a block of
// 8192 per-bin parameters per graph space through which links, OSC, presets
// and the module windows reach single bins. Bin b of graph g is parameter
// g x 8192 + b everywhere (names, links, the stored text, presets).
//
// The curves survive saving, presets and changes of the DSP settings as the
// module properties "valuesForBin" (every value followed by ","),
// "SampleRate" and "FFTSize"; reading them back resamples them onto the
// current bins.
//
// Threads: the curves and the frequency table are read by process() and
// written by the GUI thread (panels, parameter changes) with relaxed single
// float accesses; they are allocated and freed only while the module is not
// processed (initialize, dspInfoChanged, destruction).
class SpectralUsingGraph : public DeclaredNodlet {
public:
    static constexpr int kBinsPerGraph = 8192;

    ~SpectralUsingGraph() override;

    // Writes value (raised to getValueMinimum) into bin of graph 0 and its
    // parameter, and announces the parameter. 0 <= bin < numBins.
    virtual void setBinValue(int bin, float value);
    // The bin that index g x 8192 + b names, or 0 when it names none.
    virtual float getBinValue(int index) const;
    // Zeroes every curve and marks a clear pending.
    virtual void clearGraphs();
    virtual void setHold(bool) {}
    virtual float getDisplayMinimum() const { return 0.0f; }
    virtual float getDisplayMaximum() const { return 1.0f; }
    virtual float getValueMaximum() const { return 1.0f; }
    virtual float getValueMinimum() const { return 0.0f; }
    bool isClearPending() const { return clearPending_.load(std::memory_order_relaxed); }

    int numBins() const { return numBins_; }
    int numGraphs() const { return numGraphs_; }
    int numSavedGraphs() const { return numSavedGraphs_; }
    // Centre (or loaded) frequency of bin k in Hz; 0 outside the table.
    float binFrequency(int k) const;
    // The per-bin parameter id of bin b of graph g.
    static int binParameterId(int graph, int bin) { return graph * kBinsPerGraph + bin; }

    void initialize() override;
    void dspInfoChanged() override;
    void preDSPInfoChanged() override;
    void parameterChanged(int id, Parameter* p) override;
    void preSave() override;
    void postLoad() override;
    void savePresetExtras() override;
    void loadPresetExtras() override;

protected:
    // parameterSpaces blocks of 8192 per-bin parameters, range 0 .. maximum.
    SpectralUsingGraph(int numGraphs, int numSavedGraphs, int parameterSpaces, double maximum);

    // Names the parameters of the current bins of every parameter space:
    // prefix, the bin's centre frequency (width 8) and " Hz".
    void nameActiveBins(const char* prefix);
    // Every per-bin parameter back to "unused" and hidden.
    void releaseBinParameters();
    // Frees the curves and the frequency table (numBins 0).
    void freeArrays();
    // Reads the stored curves (module properties) into the per-bin
    // parameters, then copies the parameters of the saved graphs into the
    // curves and announces them.
    void restoreCurves();

    // Relaxed single-float access to the curves and frequency table.
    float curve(int graph, int bin) const;
    void setCurve(int graph, int bin, float value);
    void setBinFrequency(int bin, float hz);
    float* curveData(int graph) { return graphs_.data() + static_cast<size_t>(graph) * static_cast<size_t>(numBins_); }
    // Graph and bin named by a parameter id / index; false for none.
    bool locate(int index, int& graph, int& bin) const;
    void markClearDone() { clearPending_.store(false, std::memory_order_relaxed); }
    void markClearPending() { clearPending_.store(true, std::memory_order_relaxed); }

private:
    std::string storedText(const std::map<int32_t, double>& values) const;
    // Reads "valuesForBin" of properties into values (by parameter id),
    // which hold the current values on entry.
    void internalLoad(const std::map<std::string, std::string>& properties, std::map<int32_t, double>& values) const;
    std::map<int32_t, double> parameterValues() const;

    std::vector<float> binFrequencies_;
    int numGraphs_;
    std::vector<float> graphs_;
    int numBins_ = 0;
    std::atomic<bool> clearPending_{false};
    int numSavedGraphs_;
    int parameterSpaces_;
};

} // namespace tarvik
