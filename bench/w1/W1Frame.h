#pragma once
#include "devices/block/BlockFrame.h"
#include "engine/NodletInstance.h"

#include <cstdint>
#include <vector>

namespace tarvik::w1 {

class Capture;

// A device's path through a block: the patch published on an instance's
// block runner, each block run through the block frame (the graph lock's
// entry, the device manager's begin and end, the runner's block) and the
// end pulled in the frame's output, as the audio device pulls its own
// inputs. The instance runs the workload's block size; its stamps start
// at 0 each time a patch starts.
class FrameDriver : public BlockIO {
public:
    explicit FrameDriver(uint32_t block);
    ~FrameDriver() override;
    FrameDriver(const FrameDriver&) = delete;
    FrameDriver& operator=(const FrameDriver&) = delete;

    // The patch's modules (its end last) become what the blocks run.
    void start(const std::vector<Nodlet*>& modules, Capture& end);
    // One block; false when the frame did not run it.
    bool run() { return BlockFrame::run(instance_, this) == BlockFrame::Ran; }
    // The blocks run nothing of the patch any more: it may be freed.
    void stop();

    void blockOutput(uint64_t stamp) override;

private:
    NodletInstance instance_;
    Capture* end_ = nullptr;
};

} // namespace tarvik::w1
