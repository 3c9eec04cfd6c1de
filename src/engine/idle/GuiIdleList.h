#pragma once
#include "engine/idle/IntervalTimer.h"

#include <memory>
#include <vector>

namespace tarvik {

class GuiIdleListener;

// GUI idle listeners gated by an IntervalTimer of 1 / rate seconds: each run
// advances the timer, and only when the interval fires are the leading
// listener (when set) and then every listener called, in registration order,
// with the accumulated milliseconds. The list does not own its listeners; a
// listener added twice is called twice.
//
// Threads: GUI thread only (adding, removing and running); no lock.
class GuiIdleList {
public:
    // The clock defaults to the host clock.
    explicit GuiIdleList(double ratePerSecond, SecondsClock clock = {});
    ~GuiIdleList();
    GuiIdleList(const GuiIdleList&) = delete;
    GuiIdleList& operator=(const GuiIdleList&) = delete;

    // Null is ignored; no duplicate test.
    void add(GuiIdleListener* listener);
    // Erases the first entry; false for null or when absent.
    bool remove(GuiIdleListener* listener);
    void setLeadingListener(GuiIdleListener* listener) { leadingListener_ = listener; }

    void run();

    IntervalTimer& timer() { return *timer_; }
    size_t size() const { return listeners_.size(); }

private:
    std::vector<GuiIdleListener*> listeners_;
    std::unique_ptr<IntervalTimer> timer_;
    GuiIdleListener* leadingListener_ = nullptr;
    SecondsClock clock_;
};

} // namespace tarvik
