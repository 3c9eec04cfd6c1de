#pragma once
#include "engine/idle/IntervalTimer.h"
#include "util/Singleton.h"

#include <memory>

namespace tarvik {

class GuiIdleList;
class GuiIdleListener;
class NonGuiIdleList;
class NonGuiIdleListener;

// The process-wide GUI timer. The GUI layer calls onTimer from a main-loop
// timer every kTickSeconds; the timer fans out to its GUI idle list each time
// 1/15 s has accumulated and to its non-GUI idle list each time 0.1 s has.
// Until setup runs the singleton is empty and every operation that reaches a
// missing part does nothing.
//
// Threads: GUI thread only (setup, ticks, adding and removing listeners).
class HostGUITimer : public Singleton<HostGUITimer> {
public:
    static constexpr double kTickSeconds = 0.02;
    static constexpr double kGuiIdleRate = 15.0;
    static constexpr double kNonGuiPeriodSeconds = 0.1;

    // Start-up: builds the two lists and the non-GUI interval timer. The
    // clock defaults to the host clock; tests pass a fake one.
    void setup(SecondsClock clock = {});

    // One main-loop tick.
    void onTimer();

    GuiIdleList* getGuiIdleList() { return guiIdleList_.get(); }
    NonGuiIdleList* getNonGuiIdleList() { return nonGuiIdleList_.get(); }

    // Registration with the two lists; nothing happens before setup.
    void addGuiIdleListener(GuiIdleListener* listener);
    bool removeGuiIdleListener(GuiIdleListener* listener);
    void addNonGuiIdleListener(NonGuiIdleListener* listener);
    bool removeNonGuiIdleListener(NonGuiIdleListener* listener);

protected:
    HostGUITimer();
    ~HostGUITimer() override;

private:
    friend class Singleton<HostGUITimer>;

    std::unique_ptr<GuiIdleList> guiIdleList_;
    std::unique_ptr<NonGuiIdleList> nonGuiIdleList_;
    std::unique_ptr<IntervalTimer> nonGuiTimer_;
    SecondsClock clock_;
};

} // namespace tarvik
