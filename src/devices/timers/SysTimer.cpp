/*
 * Runs an instance's block frames on a dedicated thread, one per block period, and turns the time
 * each frame took into a load figure for the device manager. startTimer works out the period,
 * resets the flags and launches threadMain, which alternates between tick and a timed wait on
 * wake_. stop raises quit_ under wakeLock_, wakes the thread and joins it, so no tick outlives it.
 * Failures inside a block leave the timer thread as instance events, and timerCrashed_ then turns
 * later ticks into no-ops until a start clears it.
 */
#include "devices/timers/SysTimer.h"

#include "devices/block/BlockFrame.h"
#include "devices/manager/DeviceManager.h"
#include "model/context/DSPInfo.h"
#include "engine/workers/DSPWorkerThreadPool.h"
#include "engine/NodletInstance.h"
#include "platform/hosttime/PHostTime.h"
#include "util/Log.h"

#include <chrono>
#include <exception>

namespace tarvik {

std::atomic<float> SysTimer::blocksPerSecond_{0.0f};
std::atomic<bool> SysTimer::timerCrashed_{false};

namespace {

// A line for the GUI thread to log: the timer thread itself never logs.
void postErrorLine(NodletInstance& instance, const char* prefix, const char* what)
{
    // Text that does not fit the 255 characters is cut at the end. The 35-character std::exception
    // prefix leaves 220 for the exception's own message; a null message adds nothing.
    InstanceEvent event;
    std::string_view a(prefix), b(what ? what : "");
    char text[255];
    size_t n = 0;
    for (char c : a)
        if (n < sizeof text)
            text[n++] = c;
    for (char c : b)
        if (n < sizeof text)
            text[n++] = c;
    event.setText(std::string_view(text, n));
    instance.pushEvent(InstanceEvent::ErrorLine, &event);
}

} // namespace

SysTimer::SysTimer()
{
    Log::info("SysTimer created");
}

SysTimer::~SysTimer()
{
    // Destroying a std::thread that is still joinable terminates the program, so the thread is
    // joined here first.
    stop();
}

bool SysTimer::startTimer(NodletInstance* instance)
{
    setContext(instance);
    Log::info("SysTimer::startTimer in");
    if (!instance)
        return false;
    const DSPInfo* dsp = instance->getDSPInfo();
    const int ms = int(1000.0 * dsp->samplePeriod * dsp->bufferSize);
    if (ms == 0) {
        Log::info("sub 1ms, defaulting to 1ms");
        blocksPerSecond_.store(1000.0f, std::memory_order_relaxed);
    } else {
        blocksPerSecond_.store(1000.0f / float(ms), std::memory_order_relaxed);
    }
    if (running_.load(std::memory_order_acquire))
        return false;
    const double period = dsp->bufferSize * dsp->samplePeriod;
    // The exact rate replaces the one from whole milliseconds: 512 frames at 44.1 kHz last 11.6
    // ms, giving 86.1 blocks per second where the truncated 11 ms gave 90.9.
    blocksPerSecond_.store(float(1.0 / period), std::memory_order_relaxed);
    instance_ = instance;
    {
        std::lock_guard<std::mutex> guard(wakeLock_);
        // An earlier stop leaves quit_ true; without this reset the new thread would leave its
        // loop before the first tick.
        quit_ = false;
    }
    timerCrashed_.store(false, std::memory_order_release);
    running_.store(true, std::memory_order_release);
    thread_ = std::thread(&SysTimer::threadMain, this, period);
    Log::info("SysTimer::startTimer out");
    return true;
}

bool SysTimer::stop()
{
    if (!running_.load(std::memory_order_acquire))
        return false;
    {
        std::lock_guard<std::mutex> guard(wakeLock_);
        // Set under the lock the waiting thread tests it with, so the notify cannot fall between
        // that test and the sleep.
        quit_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
    // Cleared only after the join: isRunning stays true until the last tick has ended.
    running_.store(false, std::memory_order_release);
    Log::info("SysTimer stopped!");
    return true;
}

void SysTimer::threadMain(double periodSeconds)
{
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(periodSeconds));
    auto next = Clock::now();
    // The DSP workers run at the driving thread's priority, as with a device.
    if (DSPWorkerThreadPool* pool = DSPWorkerThreadPool::existing())
        pool->copyAudioThreadPolicy();
    std::unique_lock<std::mutex> lock(wakeLock_);
    while (!quit_) {
        // A block runs without the lock, so stop can raise quit_ while it is in progress.
        lock.unlock();
        tick();
        lock.lock();
        // Deadlines advance by whole periods from the first tick, so the
        // timer keeps the block rate on average; after a stall it skips the
        // ticks it missed rather than running them back to back.
        next += period;
        const auto now = Clock::now();
        // With a 10 ms period, a deadline of 20 ms and the clock at 37 ms, the next tick runs at
        // once and the one after is due at 47 ms.
        if (next < now)
            next = now;
        wake_.wait_until(lock, next, [this] { return quit_; });
    }
}

void SysTimer::tick()
{
    if (timerCrashed_.load(std::memory_order_acquire) || !instance_)
        return;
    NodletInstance& instance = *instance_;
    DeviceManager* devices = DeviceManager::existing();
    if (!devices)
        return;
    const uint64_t t0 = PHostTimeNanos();
    try {
        BlockFrame::run(instance, nullptr);
    } catch (const std::exception& e) {
        // The exchange lets only the tick that first sets the flag post the Crash event.
        if (!timerCrashed_.exchange(true, std::memory_order_acq_rel))
            instance.pushEvent(InstanceEvent::Crash, nullptr);
        postErrorLine(instance, "std::exception in timer traversal: ", e.what());
    } catch (...) {
        if (!timerCrashed_.exchange(true, std::memory_order_acq_rel))
            instance.pushEvent(InstanceEvent::Crash, nullptr);
        postErrorLine(instance, "unknown exception in timer traversal", nullptr);
    }
    float loads[1 + DSPWorkerThreadPool::kMaxWorkers];
    // Elapsed time as a fraction of the period: 2 ms at 100 blocks per second gives 0.2. A block
    // that threw is measured too.
    loads[0] = float(blocksPerSecond_.load(std::memory_order_relaxed) * double(PHostTimeNanos() - t0) * 1e-9);
    size_t count = 1;
    bool overloaded = loads[0] >= devices->getOverloadThreshold();
    if (DSPWorkerThreadPool* pool = DSPWorkerThreadPool::existing()) {
        size_t workers = 0;
        if (pool->readLoads(loads + 1, DSPWorkerThreadPool::kMaxWorkers, workers))
            overloaded = true;
        // Slot 0 is this thread; the workers' loads follow it.
        count += workers;
    }
    if (overloaded)
        devices->setOverloadFlag(&instance);
    devices->storeWorkerLoads(&instance, loads, count);
}

} // namespace tarvik
