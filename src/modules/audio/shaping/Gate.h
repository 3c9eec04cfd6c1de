#pragma once
#include "model/module/DeclaredNodlet.h"

namespace tarvik {

// "Gate": a manual gate source; its check box drives a constant output, 1.0
// while ticked and 0.0 otherwise.
//
// Threads: process and processSample on the processing thread, which read
// "Gate" directly (a relaxed load); the rest on the GUI thread.
class Gate : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.Gate";
    enum Pin { Output };
    enum Param { GateOn };

    Gate();

    void process() override;
    void processSample() override;

private:
    Sample level() const { return param(GateOn).flag() ? Sample(1) : Sample(0); }
};

} // namespace tarvik
