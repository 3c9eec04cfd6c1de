#pragma once
#include "model/module/DeclaredNodlet.h"

#include <atomic>
#include <cstdint>

namespace tarvik {

// Renders the transport of the sync source it follows as MIDI real-time
// messages on one output: 24 clocks per quarter note at their samples,
// Start, Continue and Stop when the source starts, resumes or stops, and a
// Song Position Pointer when the position jumps. A clock lies in the block
// whose range [position, position + block length) holds it, so each is sent
// exactly once. Clocks carry the module's own running time as host time.
//
// Threads: process() on the processing thread; parameterChanged on any
// thread (it writes one atomic flag).
class SyncToMIDI : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.SyncToMIDI";
    enum Param : int32_t { ParamStopStartOnSongPosition = 0 };

    SyncToMIDI();

    void initialize() override;
    void dspInfoChanged() override;
    void process() override;

private:
    // Room for the most messages a block can carry at the highest tempo,
    // reserved outside processing.
    void reserveOutput();
    void send(uint8_t status, uint64_t hostTime, uint8_t data1 = 0, uint8_t data2 = 0, int32_t offset = 0);

    // Processing thread only.
    uint8_t lastPlaying_ = 255;
    double lastPosition_ = 0.0;
    double runningTimeNs_ = 0.0;
    // Index (in 1/24 quarter notes) of the next clock to send.
    int64_t nextClock_ = 0;
};

} // namespace tarvik
