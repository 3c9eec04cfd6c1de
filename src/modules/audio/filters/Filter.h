#pragma once
#include "model/module/DeclaredNodlet.h"

#include <cstdint>

namespace tarvik {

// "Biquad Filter": a second-order filter of eight responses (low pass, high
// pass, band pass, notch, peaking band, low shelf, high shelf, allpass) whose
// frequency, bandwidth in octaves and gain in dB come from audio inputs 1 to
// 3: once per block in blocks, every sample in step runs; the coefficients
// are computed again only when one of them moved. Direct form I in double
// precision in both builds.
//
// Threads: process and processSample on the processing thread, which owns
// the coefficients and the history; parameterChanged on the thread that sets
// "Filter Type" only marks the type changed, and setProcessingMode back to
// processing from mute or bypass only marks the history for clearing (the
// next block or step takes both); the rest on the GUI thread while no block
// runs.
class Filter : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.BiquadFilter";
    enum Pin { Signal, Frequency, Bandwidth, GainDB };
    enum OutPin { Output };
    enum Param { FilterType };

    enum Type : int32_t {
        LowPass = 0,
        HighPass,
        BandPass,
        Notch,
        PeakingBand,
        LowShelf,
        HighShelf,
        AllPass,
    };

    struct Coefficients {
        double b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    };

    Filter();

    void dspInfoChanged() override;
    void nameConnectors() override;
    void process() override;
    void start() override;
    void stop() override;
    void setProcessingMode(int32_t mode, bool notify) override;
    void processSample() override;
    void initialize() override;

    // Coefficients for a frequency fc (Hz), bandwidth bw (octaves) and gain g
    // (dB) at sample rate fs, divided by a0. fc is kept inside
    // [0.25, 0.999 x Nyquist] (NaN gives 0.25); false, with out untouched,
    // when the result would not be finite.
    static bool computeCoefficients(int32_t type, double fc, double bw, double g, double fs, Coefficients& out);

    // Processing thread (or tests between blocks).
    const Coefficients& coefficients() const { return c_; }
    int32_t filterType() const { return type_; }

private:
    // Block or step start: takes a changed type, then the coefficients for
    // the control inputs.
    void readControls(double fc, double bw, double g);
    void clearHistory();
    double tick(double x)
    {
        const double y = c_.b0 * x + c_.b1 * x1_ + c_.b2 * x2_ - c_.a1 * y1_ - c_.a2 * y2_;
        x2_ = x1_;
        x1_ = x;
        y2_ = y1_;
        y1_ = y;
        return y;
    }

    // The controls c_ was computed for.
    struct Controls {
        int32_t type = 0;
        double frequency = 0, bandwidth = 0, gain = 0, rate = 0;
    };

    int32_t type_ = 0;
    int32_t historyType_ = 0;
    Coefficients c_;
    Controls controls_;
    bool haveControls_ = false;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
    static constexpr uint32_t kType = 1;
    static constexpr uint32_t kHistory = 2;
    ChangeFlags changed_;
};

} // namespace tarvik
