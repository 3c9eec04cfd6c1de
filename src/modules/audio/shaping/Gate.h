#pragma once
#include "model/module/Nodlet.h"

namespace tarvik {

// "Gate": a manual gate source; its check box drives a constant output, 1.0
// while ticked and 0.0 otherwise.
//
// Threads: process and processSample on the processing thread;
// parameterChanged on the thread that sets "Gate" (one double store).
class Gate : public Nodlet {
public:
    Gate();

    void nameConnectors() override;
    void process() override;
    void processSample() override;
    void parameterChanged(int id, Parameter* p) override;

private:
    bool on_ = false;
    double value_ = 0.0;
};

} // namespace tarvik
