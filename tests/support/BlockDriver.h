#pragma once
#include "devices/block/BlockFrame.h"
#include "engine/NodletInstance.h"
#include "support/TestModule.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace tarvik::test {

// Runs the patch's blocks on a thread of its own, as a device's driver
// does: the source plays a new level every block and the end must hear it
// on its first input.
class BlockDriver : public BlockIO {
public:
    BlockDriver(NodletInstance& instance, TestModule& source, TestModule& end)
        : instance_(instance), source_(source), end_(end), thread_([this] { run(); })
    {
    }
    ~BlockDriver() override { stop(); }
    void stop()
    {
        stop_.store(true);
        if (thread_.joinable())
            thread_.join();
    }
    void blockOutput(uint64_t) override { heard_ = end_.samplePorts().in(0)[end_.dsp().bufferSize - 1]; }

    std::atomic<int> ran{0};      // blocks that ran and heard the source
    std::atomic<int> missed{0};   // blocks that did not run, or heard something else

private:
    void run()
    {
        for (int level = 1; !stop_.load(); ++level) {
            source_.outputLevel = Sample(level);
            heard_ = -1;
            const bool played = BlockFrame::run(instance_, this) == BlockFrame::Ran && heard_ == Sample(level);
            (played ? ran : missed).fetch_add(1);
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    }

    NodletInstance& instance_;
    TestModule& source_;
    TestModule& end_;
    Sample heard_ = -1;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace tarvik::test
