#pragma once
#include "model/module/Nodlet.h"

namespace tarvik {

// The signal-controlled crossfader: routes like CrossFader (inputs 0/1 and
// 2/3 into outputs 0/1) with the same nine curves, but the fade position
// (0..1, not limited) comes sample by sample from input 4 and the gains
// follow it at once, without a ramp. No state besides the curve type.
//
// Threads: process and processSample on the processing thread;
// parameterChanged writes the type (a plain int) on the thread that sets it.
class BasicCrossFader : public Nodlet {
public:
    BasicCrossFader();

    void nameConnectors() override;
    void parameterChanged(int id, Parameter* p) override;
    void process() override;
    void processSample() override;

protected:
    // fanOut: one stereo input (0/1, position on 2) to two output pairs.
    BasicCrossFader(const char* typeName, bool fanOut);

private:
    int32_t type_ = 0;
    bool fanOut_ = false;
};

} // namespace tarvik
