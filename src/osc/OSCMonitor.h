#pragma once
#include "model/context/GuiIdleListener.h"
#include "osc/OSCMonitorView.h"
#include "util/threads/MutexOLD.h"
#include "util/Singleton.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

struct sockaddr_in;

namespace tarvik {

// Collects the OSC traffic as text lines in three pending lists (incoming,
// outgoing, non-processed) and moves them into the registered monitor views
// on the GUI idle tick. A view's box is emptied at the first batch after it
// has passed 500 lines. Monitoring is off at construction; while it is off
// no line is collected and senders build none (isEnabled).
//
// A pending list holds at most kMaxPendingLines lines between two ticks;
// further lines are dropped, so a flood cannot grow memory or one GUI tick
// without bound.
//
// Threads: the add operations on any non-real-time thread (receive thread,
// send thread), each taking only its list's mutex ("OSCMMI", "OSCMMO",
// "OSCMMNO") for one append; isEnabled and setEnabled on any thread;
// OnIdle, addView and removeView on the GUI thread (OnIdle holds each
// mutex only to take the lines out).
class OSCMonitor : public Singleton<OSCMonitor>, public GuiIdleListener {
public:
    static constexpr size_t kMaxPendingLines = 2000;
    static constexpr uint64_t kLinesBeforeClear = 500;

    bool isEnabled() const { return enabled_.load(std::memory_order_relaxed); }
    void setEnabled(bool enabled) { enabled_.store(enabled, std::memory_order_relaxed); }

    void addIncomingLine(const std::string& line);
    void addOutgoingLine(const std::string& line);
    void addNonProcessedLine(const std::string& line);

    // The start of a traffic line: the sender's dotted address and " : ",
    // or nothing without a sender. Any thread.
    static std::string senderPrefix(const sockaddr_in* sender);

    void addView(OSCMonitorView* view);
    void removeView(OSCMonitorView* view);

    // Shows the pending lines (nothing while monitoring is off).
    void OnIdle(double elapsedMs) override;

protected:
    // Registers with the GUI timer when there is one.
    OSCMonitor();
    // Leaves the GUI timer; pending lines are dropped.
    ~OSCMonitor() override;

private:
    friend class Singleton<OSCMonitor>;

    struct Pending {
        explicit Pending(const char* name) : mutex(name) { lines.reserve(50); }
        MutexOLD mutex;
        std::vector<std::string> lines;
    };
    struct ViewEntry {
        OSCMonitorView* view;
        uint64_t counts[3];
    };

    void add(Pending& pending, const std::string& line);
    void flush(int group, Pending& pending);

    std::atomic<bool> enabled_{false};
    Pending nonProcessed_{"OSCMMNO"};
    Pending incoming_{"OSCMMI"};
    Pending outgoing_{"OSCMMO"};
    std::vector<ViewEntry> views_;
};

} // namespace tarvik
