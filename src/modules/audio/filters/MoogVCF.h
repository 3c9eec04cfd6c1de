#pragma once
#include "model/module/DeclaredNodlet.h"
#include "model/module/TypeIdFor.h"

namespace tarvik {

// "Moog VCF": a linear four-pole resonant low pass made of four one-pole
// sections (each with a zero weighted 0.3) in a feedback loop. The parameter
// form takes a normalised cutoff (1.16 = Nyquist) and a resonance 0..4 from
// two parameters; the basic form ("com.tarvik.BasicMoogVCF") takes the cutoff
// in Hz and a resonance 0..1 sample by sample from inputs 1 and 2.
//
// Threads: process and processSample on the processing thread, which owns
// the coefficients and recomputes them at its block or step start after a
// parameter changed; parameterChanged only marks the change, on the thread
// that sets a parameter; the rest on the GUI thread while no block runs.
class MoogVCF : public DeclaredNodlet {
public:
    // By whether it is the basic form.
    static constexpr TypeIdFor<bool> kTypeIds[] = {{true, "com.tarvik.BasicMoogVCF"}, {false, "com.tarvik.MoogVCF"}};
    // The basic form's inputs; the parameter form has the signal only.
    enum Pin { Signal, CutoffHz, ResonanceIn };
    enum OutPin { Output };
    enum Param { Cutoff, Resonance };

    explicit MoogVCF(bool basic = false);

    void nameConnectors() override;
    void process() override;
    void stop() override;
    void processSample() override;
    void initialize() override;

    bool isBasic() const { return basic_; }
    // Processing thread (or tests between blocks).
    double cutoff() const { return f_; }
    double resonance() const { return k_; }

private:
    void setCoefficients(double f, double k);
    void takeParameters();
    void controlsFromInputs(double cutoffHz, double resonance);
    double tick(double x);
    void clearSections();

    double u1_ = 0, u2_ = 0, u3_ = 0, u4_ = 0;
    double y1_ = 0, y2_ = 0, y3_ = 0, y4_ = 0;
    double f_ = 0, k_ = 0, fb_ = 0, g_ = 0;
    bool basic_;
    ChangeFlags changed_;
};

} // namespace tarvik
