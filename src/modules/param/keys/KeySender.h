#pragma once
#include "model/context/Clock.h"
#include "model/context/GuiIdleListener.h"
#include "model/module/DeclaredNodlet.h"
#include "modules/audio/routing/TerminalSink.h"
#include "util/threads/BoundedSpscQueue.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace tarvik {

// "Key Sender": a sample of exactly 1.0 on "Key Down Trigger" presses the
// chosen "Key" (with the chosen "Modifier" pressed first), one on "Key Up
// Trigger" releases it (modifier last); the keys go to the system through
// KeyPoster on the GUI idle tick, so the application with the keyboard
// focus gets them. The sender remembers what it pressed and releases
// exactly that: after a change of the choices, when it is muted or
// bypassed, and when it is deleted, so no key is left down. While a step of
// an edit changes it beside the blocks (a cable into it) it sends no key for
// the blocks the step lasts, and what it holds down is released, as the
// trigger that would have released it may fall in those blocks.
//
// Threads: the post-clock tick (the thread that ends the block) finds the
// triggers and queues them on a bounded single-producer ring (kQueued
// transitions; more are dropped and counted); OnIdle on the GUI thread
// takes them and posts; the choices are relaxed atomics.
class KeySender : public DeclaredNodlet, public ClockListener, public GuiIdleListener {
public:
    static constexpr const char* kTypeId = "com.tarvik.KeySender";
    static constexpr size_t kQueued = 8192;
    enum Pin { DownIn, UpIn };
    enum Param { Modifier, Key };

    KeySender();
    ~KeySender() override;

    void initialize() override;
    void preDSPInfoChanged() override;
    void dspInfoChanged() override;
    void process() override {}
    void clockTick(uint64_t stamp, int preClock) override;
    // Its tick leaves it while a step of an edit holds it fenced
    // (runFromClock).
    bool ticksBesideEdits() const override { return true; }
    void OnIdle(double elapsedMs) override;

    // The block work of the clock tick.
    virtual void runFromClock(uint64_t stamp);
    // The triggers of the gathered block queued for the GUI thread.
    void takeTriggers();
    // GUI thread: posts the queued transitions.
    void postPending();
    uint64_t droppedTransitions() const { return dropped_.load(std::memory_order_relaxed); }
    size_t queuedTransitions() const;

    // The key codes of the choices (index 0 "None": -1).
    static int32_t modifierCode(int index);
    static int32_t keyCode(int index);

private:
    // The clock's thread: hands a transition (1 press, 0 release) to the
    // GUI thread, or counts it dropped when the ring is full.
    void queue(uint8_t transition);
    void press();
    void release();

    TerminalSink sink_;
    BoundedSpscQueue<uint8_t> pending_{kQueued};
    std::atomic<size_t> queued_{0};
    std::atomic<uint64_t> dropped_{0};
    // The clock's thread: the tick found the sender fenced and queued the
    // release (once per step).
    bool leftForStep_ = false;
    bool registeredIdle_ = false;
    // GUI thread: what is down now, to be released exactly.
    int32_t heldModifier_ = -1;
    int32_t heldKey_ = -1;
};

} // namespace tarvik
