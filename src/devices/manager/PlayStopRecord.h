#pragma once
#include "util/threads/MutexOLD.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace tarvik {

class NodletInstance;
class SyncSource;
class Timer;

// The device manager's record of one patch instance: the timer that drives
// it when no device does, the play and offline states, the block stamp,
// the host time of the current block, the loads of the last block and the
// overload flag.
//
// Threads: the GUI thread changes the claim, the timer, playing and offline
// (playing and offline under psr). The thread that drives the blocks writes
// processCount, blockHostTime, workerLoads, overload and savedControlWord;
// other threads read the atomics (relaxed: they are displays and stamps
// read between blocks), the GUI thread reads and clears loads and flag.
struct PlayStopRecord {
    static constexpr int kMaxLoads = 16;
    // Which device the instance has claimed (deviceReserved tells whether
    // the claim is held).
    enum class Claim { None, Audio, Slave };

    explicit PlayStopRecord(NodletInstance* owner) : instance(owner), psr("psr") {}

    NodletInstance* const instance;
    Timer* timer = nullptr;  // owned; ended with Timer::destroy
    bool deviceReserved = false;
    Claim claim = Claim::None;
    std::atomic<uint64_t> processCount{0};
    std::atomic<bool> playing{false};
    MutexOLD psr;
    std::atomic<float> workerLoads[kMaxLoads] = {};
    std::atomic<bool> overload{false};
    int32_t slaveIndex = 0;
    int32_t audioIndex = 0;
    std::atomic<uint64_t> blockHostTime{0};
    std::atomic<bool> offline{false};
    // The driving thread's floating-point control word before the block.
    uint32_t savedControlWord = 0;
    bool controlWordSaved = false;
    // Driving thread: the sync sources of the current block (capacity
    // reserved at registration).
    std::vector<SyncSource*> syncScratch;
};

} // namespace tarvik
