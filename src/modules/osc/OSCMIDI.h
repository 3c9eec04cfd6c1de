#pragma once
#include "model/context/Clock.h"
#include "model/events/MIDIEvent.h"
#include "model/module/DeclaredNodlet.h"
#include "modules/common/ClockAttachment.h"
#include "util/threads/BoundedSpscQueue.h"
#include "util/threads/MutexOLD.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace tarvik {

// "OSC MIDI": MIDI both ways over OSC. Every event of the MIDI input leaves
// as one message to the module's address followed by "MIDI" with the ints
// status, data 1, data 2 and, with "Send detune parameter", the float cents;
// every message with three or four arguments at the module's method "MIDI"
// becomes an event at offset 0 of the next block on the MIDI output
// (arguments of another type give 0, ints keep their low 8 bits).
//
// Received events cross to the processing thread through a ring of
// kQueueCapacity events ("NOSCM" serialises the producers); a flood while
// blocks do not take them drops the newest, counted and logged once per run.
// A block takes at most kEventsPerBlock of them (the output list holds that
// many without allocating), the rest follow in the next blocks.
//
// Threads: construction, settings changes and destruction on the GUI thread;
// oscMessage on the OSC receive thread; process on the processing thread
// when the output is pulled, clockTick after every block of its clock
// otherwise; start, stop and parameterChanged on the GUI thread (the flags
// they set are atomics).
class OSCMIDI : public DeclaredNodlet, public ClockListener {
public:
    static constexpr const char* kTypeId = "com.tarvik.OSCMIDI";
    static constexpr const char* kMethod = "MIDI";
    static constexpr size_t kQueueCapacity = 256;
    static constexpr size_t kEventsPerBlock = 32;
    enum Param { SendDetune = 0 };

    OSCMIDI();
    ~OSCMIDI() override;

    void initialize() override;
    void preDSPInfoChanged() override;
    void dspInfoChanged() override;
    void start() override;
    // Only stops taking messages: what the output holds stays.
    void stop() override;
    void process() override;
    void getOSCMethods(std::vector<std::string>& methods) override;
    bool getOSCMethodHelp(const std::string& method, std::string& help) override;
    void oscMessage(const std::string& address, const std::vector<OSCArgument>& args) override;
    // A block that left the module for a step of an edit (a cable into or
    // out of it changed beside the blocks) sends and takes nothing: the
    // input's events meanwhile are lost, the received ones wait in the ring
    // for the blocks after the step.
    void clockTick(uint64_t stamp, int preClock) override;
    bool ticksBesideEdits() const override { return true; }

    // Messages dropped because the ring was full. Any thread.
    uint64_t droppedMessages() const { return dropped_.load(std::memory_order_relaxed); }
    // The event one message to "MIDI" gives; false when its argument count
    // is not 3 or 4. Any thread.
    static bool eventOf(const std::vector<OSCArgument>& args, MIDIEvent& out);

private:
    void blockStep(uint64_t stamp);

    ClockAttachment clock_;
    BoundedSpscQueue<MIDIEvent> received_{kQueueCapacity};
    MutexOLD producers_{"NOSCM"};
    bool dropping_ = false;  // under producers_
    std::atomic<uint64_t> dropped_{0};
    std::atomic<bool> running_{false};
    uint64_t lastSent_ = INT64_MAX;  // processing thread
};

} // namespace tarvik
