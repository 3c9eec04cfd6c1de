#pragma once
#include "engine/queues/DispatchRecord.h"
#include "model/context/GuiIdleListener.h"
#include "util/threads/MutexOLD.h"
#include "util/Singleton.h"

#include <deque>

namespace tarvik {

class DispatchTarget;

// Carries application commands (mostly from the OSC receive thread) to the
// GUI thread: any thread posts a fixed-size record; each GUI idle pass drains
// the queue and performs the records in posting order. Records posted during
// a drain wait for the next one, and a command that runs a modal loop cannot
// start a nested drain. The messages the commands show (a failed open's
// alert) are kept until the drain has ended (UserMessenger::hold), so the
// passes of their modal loops perform the records posted meanwhile.
//
// Threads: post on any thread except real-time ones (takes "MDQAddQ" for
// one copy); OnIdle, setTarget and destruction on the GUI thread.
class MainDispatchQueue : public Singleton<MainDispatchQueue>, public GuiIdleListener {
public:
    // The names the document carries before its first save.
    static constexpr const char* kUntitled = "Untitled";

    void post(const DispatchRecord& record);

    // The drain; the elapsed time is not used.
    void OnIdle(double elapsedMs) override;

    // The program's patch instance, or null. Not owned.
    void setTarget(DispatchTarget* target) { target_ = target; }

protected:
    MainDispatchQueue();
    // Leaves the GUI timer's list; queued records are discarded.
    ~MainDispatchQueue() override;

private:
    friend class Singleton<MainDispatchQueue>;

    void perform(const DispatchRecord& record);

    bool draining_ = false;
    std::deque<DispatchRecord> pending_;   // GUI thread
    std::deque<DispatchRecord> incoming_;  // under mutex_
    MutexOLD mutex_;
    DispatchTarget* target_ = nullptr;
};

} // namespace tarvik
