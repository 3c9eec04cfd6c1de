#pragma once
#include "model/module/DeclaredNodlet.h"

namespace tarvik {

// The signal-controlled crossfader: routes like CrossFader (inputs 0/1 and
// 2/3 into outputs 0/1) with the same nine curves, but the fade position
// (0..1, not limited) comes sample by sample from input 4 and the gains
// follow it at once, without a ramp. No state besides the curve type.
//
// Threads: process and processSample on the processing thread, which reads
// the curve type at each block or step start; the rest on the GUI thread.
class BasicCrossFader : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.BasicCrossFader";
    // Mixing form: two pairs and the position in, one pair out.
    enum Pin { FirstL, FirstR, SecondL, SecondR, Position };
    // Fan-out form: one pair and the position in, two pairs out
    // (FirstL/FirstR with gain A, SecondL/SecondR with gain B).
    enum FanOutPin { FanOutPosition = 2 };
    enum Param { CrossfadeType };

    BasicCrossFader();

    void process() override;
    void processSample() override;

protected:
    // fanOut: one stereo input (0/1, position on 2) to two output pairs.
    BasicCrossFader(const char* typeId, bool fanOut);

private:
    bool fanOut_ = false;
};

} // namespace tarvik
