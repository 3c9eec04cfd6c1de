#pragma once
#include "engine/NodletInstance.h"
#include "engine/NodletRunState.h"
#include "util/threads/HandoverMutex.h"

#include <atomic>
#include <cstdint>
#include <exception>

namespace tarvik {

// What a block driver does inside the block frame: the audio device feeds
// the interface's input before the graph runs and pulls its own inputs into
// the interface's output afterwards; the timers do neither.
//
// Threads: the driving thread, inside BlockFrame::run.
class BlockIO {
public:
    virtual ~BlockIO() = default;
    // After the block began, before any module runs for stamp.
    virtual void blockInput(uint64_t stamp) { (void)stamp; }
    // After the patch ran (its compiled schedule, worker-owned modules
    // included): what the driver outputs for stamp.
    virtual void blockOutput(uint64_t stamp) { (void)stamp; }
    // After blockOutput, in the block before the patch's blocks are held and
    // in the first after (NodletInstance::fadeOutBlocks): the output scaled
    // down to silence over the block (in: up from it). Nothing by default.
    virtual void fadeOutput(bool in) { (void)in; }
};

// True while a step of an edit changes a cable into or out of an end its
// driver runs (NodletInstance::endFenceable: its fence raised), or when this
// block's walk left the end as it stands: the driver then neither feeds the
// end's outputs nor runs it for the block, and outputs silence for it (what
// reads the end keeps its samples of the block before). The rest of the
// patch plays on beside the step. Driving thread; allocates nothing.
inline bool endLeftForStep(Nodlet& end, uint64_t stamp)
{
    NodletRunState& state = NodletRunState::of(end);
    return state.skippedStamp == stamp ||
           (HandoverMutex::fencesRaised() && state.fenced.raised());
}

// Scales interleaved frames by a ramp down to 0 at the last frame (in: up
// from near 0 to 1 at the last frame).
inline void fadeFrames(float* frames, unsigned long count, unsigned channels, bool in)
{
    if (!frames || count == 0)
        return;
    for (unsigned long i = 0; i < count; ++i) {
        const float step = float(i + 1) / float(count);
        const float gain = in ? step : 1.0f - step;
        for (unsigned c = 0; c < channels; ++c)
            frames[i * channels + c] *= gain;
    }
}

// The one place where a device or a timer runs a block of an instance.
// Every block driver (audio device callback, system timer, offline timer,
// and later the slave device) calls run once per block and nothing else of
// the block's engine path.
//
// run enters the block through the instance's graph lock
// (HandoverMutex::enterBlock): with the lock taken, or beside a step of an
// edit that changes nothing a block reaches or only modules it fenced (the
// walk leaves those as they stand); when a step that changes what
// the patch plays still holds it after a short while (150 us, asking for it
// meanwhile; at once on one core), or another driver is inside a block of
// the instance, nothing begins and Busy is answered, and while a removal in
// progress holds the patch's blocks (NodletInstance::blocksHeld) nothing
// begins and Held is answered: the driver outputs silence (the block before
// and the first after fade, through io's fadeOutput). Otherwise, with
// the instance's in-block flag set: DeviceManager::beginBlock, io's input,
// the block stamp taken, the instance's block runner run with it (its
// schedule, the DSP workers' groups on the block barrier, and the workers'
// own passes where the schedule leaves groups to them; the passes alone
// before a first schedule), io's output,
// DeviceManager::endBlock. A block begun is always ended: an exception from
// any step ends it with DeviceManager::abandonBlock (stamp advanced,
// floating-point control word restored), leaves the lock, clears the flag
// and goes on to the caller, whose thread edge handles it.
//
// Threads: the driving thread; never waits for a lock of the GUI side, and
// allocates nothing.
class BlockFrame {
public:
    enum Result { Ran, Busy, Held };
    static Result run(NodletInstance& instance, BlockIO* io);
};

// The lines a device driver posts about its blocks, in its own words.
struct BlockLines {
    const char* busy;            // the graph lock was busy (once per streak)
    const char* firstException;  // the crash flag raised by an exception
    const char* exception;       // every exception
    const char* firstUnknown;    // the crash flag raised by something else thrown
    const char* unknown;         // everything else thrown
};

// BlockFrame::run for a device driver that reports: a busy graph is counted
// in busyBlocks and posted once until a block runs again (a held one is
// neither: it is the silence of a removal); an exception from
// the block raises crashed (the first time: the crash event and the first
// line) and posts its line. post(text, detail) posts one line; the detail
// (the exception's text) may be null. True when the block ran. Driving
// thread; allocates nothing.
template <class Post>
bool runReportingBlock(NodletInstance& instance, BlockIO* io, const BlockLines& lines, std::atomic<bool>& crashed,
                       bool& busyReported, std::atomic<uint64_t>& busyBlocks, Post&& post)
{
    try {
        const BlockFrame::Result result = BlockFrame::run(instance, io);
        if (result == BlockFrame::Ran) {
            busyReported = false;
            return true;
        }
        if (result == BlockFrame::Held)
            return false;
        busyBlocks.fetch_add(1, std::memory_order_relaxed);
        if (!busyReported) {
            busyReported = true;
            post(lines.busy, nullptr);
        }
    } catch (const std::exception& e) {
        if (!crashed.exchange(true, std::memory_order_acq_rel)) {
            instance.pushEvent(InstanceEvent::Crash, nullptr);
            post(lines.firstException, e.what());
        }
        post(lines.exception, e.what());
    } catch (...) {
        if (!crashed.exchange(true, std::memory_order_acq_rel)) {
            instance.pushEvent(InstanceEvent::Crash, nullptr);
            post(lines.firstUnknown, nullptr);
        }
        post(lines.unknown, nullptr);
    }
    return false;
}

} // namespace tarvik
