#pragma once
#include "model/module/DeclaredNodlet.h"
#include "modules/midi/timed/TimedEventQueue.h"

#include <atomic>
#include <cstdint>

namespace tarvik {

// The three MIDI delays move every message of their input later by a time
// and leave the rest of the record as it is. Pending messages survive stop
// and settings changes and are dropped at the next start; a change of the
// delay applies to messages that arrive afterwards.
//
// The pending store is fixed (TimedEventQueue): when it is nearly full new
// messages are dropped, never a note-off.
//
// Threads: parameterChanged on the thread that sets a parameter (it stores
// the delay in an atomic); start, initialize and dspInfoChanged while no
// block runs; process on the processing thread, which owns the store.

// Shared by the two delays in samples: the store counts in samples since
// the module started.
class SampleDelayBase : public DeclaredNodlet {
public:
    void start() override;
    void initialize() override;
    void dspInfoChanged() override;

protected:
    // Delays and sends this block's messages; delayAt gives the delay in
    // samples of one input message.
    template <class DelayAt>
    void delayBlock(DelayAt delayAt);

private:
    TimedEventQueue<int64_t> pending_;
    int64_t blockStart_ = 0;
};

// "MIDI Delay": a delay in milliseconds ("Delay time").
class MIDIDelay : public SampleDelayBase {
public:
    static constexpr const char* kTypeId = "com.tarvik.MIDIDelay";
    enum Param { DelayTime };

    MIDIDelay();
    void dspInfoChanged() override;
    void process() override;

    int32_t delaySamples() const { return delay_.load(std::memory_order_relaxed); }

private:
    void computeDelay();
    std::atomic<int32_t> delay_{0};
};

// "MIDI Delay Basic": each message is delayed by the number of samples its
// input signal holds at the message's offset. Values below 0 or not a number
// delay by 0; values are held below 2^30 samples.
class MIDIBasicDelay : public SampleDelayBase {
public:
    static constexpr const char* kTypeId = "com.tarvik.MIDIBasicDelay";
    enum Pin { DelayInput };

    MIDIBasicDelay();
    void process() override;
};

// "MIDI Synced Delay": a delay in quarter notes on the transport of the sync
// source (120 bpm without one). Stopping the source ends the notes the module
// sent, each on its own channel; input arriving while the source stands is
// dropped.
class MIDISyncedDelay : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.MIDISyncedDelay";
    enum Param { DelayTime };

    MIDISyncedDelay();
    void start() override;
    void initialize() override;
    void dspInfoChanged() override;
    void process() override;

    double position() const { return position_; }

private:
    double position_ = 0.0;
    TimedEventQueue<double> pending_;
    SentNotes sounding_;
};

} // namespace tarvik
