#include "devices/timers/OfflineTimer.h"

#include "devices/block/BlockFrame.h"
#include "engine/NodletInstance.h"
#include "engine/workers/DSPWorkerThreadPool.h"
#include "engine/workers/ThreadPolicy.h"
#include "util/Log.h"

#include <chrono>
#include <exception>
#include <thread>

namespace tarvik {

namespace {
constexpr int32_t kPriority = 60;
constexpr uint32_t kIdleWaitMs = 1;
// Blocks run back to back for this long before the thread yields: a yield
// after every block hands a whole scheduler slice to any busy thread on the
// same processor, which slows a render on a loaded machine a hundredfold.
constexpr auto kYieldAfter = std::chrono::milliseconds(1);
}

OfflineTimer::OfflineTimer() : wakeCondition_("Offline")
{
    setPriority(kPriority);
    setRealTime(false);
}

OfflineTimer::~OfflineTimer() = default;

void OfflineTimer::signalWake()
{
    wakeCondition_.lock();
    wakeCondition_.signal();
    wakeCondition_.unlock();
}

bool OfflineTimer::startTimer(NodletInstance* instance)
{
    setContext(instance);
    instance_.store(instance, std::memory_order_release);
    running_.store(true, std::memory_order_release);
    signalWake();
    return true;
}

bool OfflineTimer::stop()
{
    // Sequentially consistent with the loop's inBlock_/running_ pair: either
    // the loop sees the stop, or this sees its block.
    running_.store(false);
    // The block in progress completes first: whoever takes over next (a
    // device, a new timer) must not overlap it.
    while (inBlock_.load())
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    return true;
}

void OfflineTimer::destroy()
{
    running_.store(false, std::memory_order_release);
    if (!isStarted()) {
        delete this;
        return;
    }
    // The thread leaves its loop and deletes the timer, but only after taking
    // the lock once more: the quit is raised and signalled under it, so this
    // thread has let go of the timer before it can be deleted.
    wakeCondition_.lock();
    quit_.store(true, std::memory_order_release);
    wakeCondition_.signal();
    wakeCondition_.unlock();
}

void OfflineTimer::runOneBlock()
{
    NodletInstance* instance = instance_.load(std::memory_order_acquire);
    if (!instance)
        return;
    try {
        BlockFrame::run(*instance, nullptr);
    } catch (const std::exception& e) {
        Log::error("OfflineTimer: exception in offline block: %s", e.what());
    } catch (...) {
        Log::error("OfflineTimer: unknown exception in offline block");
    }
    blocks_.fetch_add(1, std::memory_order_acq_rel);
}

void* OfflineTimer::Entry()
{
    const bool singleProcessor = processorCount() == 1;
    // The DSP workers run at the driving thread's priority, as with a device.
    if (DSPWorkerThreadPool* pool = DSPWorkerThreadPool::existing())
        pool->copyAudioThreadPolicy();
    auto yieldAt = std::chrono::steady_clock::now() + kYieldAfter;
    while (!quit_.load(std::memory_order_acquire)) {
        if (running_.load(std::memory_order_acquire)) {
            inBlock_.store(true);
            // Checked again inside the flag: a stop that saw the flag clear
            // before it was set finds no block started after it.
            if (running_.load())
                runOneBlock();
            inBlock_.store(false);
            if (singleProcessor) {
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            } else if (const auto now = std::chrono::steady_clock::now(); now >= yieldAt) {
                std::this_thread::yield();
                yieldAt = std::chrono::steady_clock::now() + kYieldAfter;
            }
            continue;
        }
        wakeCondition_.lock();
        if (!running_.load(std::memory_order_acquire) && !quit_.load(std::memory_order_acquire))
            wakeCondition_.timedWait(kIdleWaitMs);
        wakeCondition_.unlock();
    }
    // destroy() may still hold the lock it raised the quit under.
    wakeCondition_.lock();
    wakeCondition_.unlock();
    return nullptr;
}

} // namespace tarvik
