#pragma once
#include "model/module/DeclaredNodlet.h"
#include "model/module/params/ParameterRamp.h"

namespace tarvik {

// "CrossFader": mixes two stereo pairs (inputs 0/1 and 2/3) into one
// (outputs 0/1) with gains from the "Fader" angle (0..pi/2) and one of nine
// curves ("Crossfade Type"). Every change moves both gains along the family's
// linear ramp (256 samples at 44,100 Hz), so they never jump; a new module
// fades in from silence. Runs block by block and step by step.
//
// Threads: process and processSample on the processing thread;
// parameterChanged on the thread that sets a parameter (it publishes new
// ramp targets, see ParameterRamp); formatValue on any thread; the rest on
// the GUI thread.
class CrossFader : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.CrossFader";
    // Mixing form: two pairs in, one out. Fan-out form: one pair in
    // (FirstL/FirstR), two out (FirstL/FirstR with gain A, SecondL/SecondR
    // with gain B).
    enum Pin { FirstL, FirstR, SecondL, SecondR };
    enum Param { Fader, CrossfadeType };

    CrossFader();

    void initialize() override;
    void dspInfoChanged() override;
    // "Left Signal", "Both Signals", "Right Signal" at the ends and the
    // middle, else the position from -1 to +1.
    void formatValue(Parameter* p, std::string& out) override;
    void process() override;
    void processSample() override;

    // The gains the ramps are heading for.
    double targetGainA() const { return gainA_.target(); }
    double targetGainB() const { return gainB_.target(); }
    uint32_t rampLength() const { return gainA_.length(); }

protected:
    // fanOut: one stereo input to two stereo output pairs ("FaderCross").
    CrossFader(const char* typeId, const char* displayName, bool fanOut);

private:
    void writeSample(uint32_t k, double a, double b);

    ParameterRamp gainA_;
    ParameterRamp gainB_;
    bool fanOut_ = false;
};

} // namespace tarvik
