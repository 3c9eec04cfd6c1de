/*
 * Fans one main-loop tick out to two listener lists, each behind its own interval. Both intervals
 * read the clock stored by setup, and registration is passed on to the list concerned. The GUI
 * list carries its own interval timer, while the non-GUI one is kept here.
 */
#include "engine/idle/HostGUITimer.h"

#include "engine/idle/GuiIdleList.h"
#include "engine/idle/NonGuiIdleList.h"

namespace tarvik {

HostGUITimer::HostGUITimer() = default;

// The lists go before the timer that feeds them; the GUI layer stops calling
// onTimer before it destroys the singleton.
HostGUITimer::~HostGUITimer() = default;

void HostGUITimer::setup(SecondsClock clock)
{
    clock_ = clock ? std::move(clock) : SecondsClock(&hostSeconds);
    // Relies on clock_ being assigned first. A second setup replaces both lists, dropping earlier
    // registrations.
    guiIdleList_ = std::make_unique<GuiIdleList>(kGuiIdleRate, clock_);
    nonGuiIdleList_ = std::make_unique<NonGuiIdleList>();
    nonGuiTimer_ = std::make_unique<IntervalTimer>(kNonGuiPeriodSeconds, clock_());
}

void HostGUITimer::onTimer()
{
    // Ticks exactly 0.02 s apart fire the GUI list on the fourth, with 80 ms.
    if (guiIdleList_)
        guiIdleList_->run();
    if (nonGuiTimer_) {
        double sum = 0.0;
        if (nonGuiTimer_->advance(clock_(), sum) && nonGuiIdleList_)
            nonGuiIdleList_->runIdle();
    }
}

void HostGUITimer::addGuiIdleListener(GuiIdleListener* listener)
{
    if (guiIdleList_)
        guiIdleList_->add(listener);
}

bool HostGUITimer::removeGuiIdleListener(GuiIdleListener* listener)
{
    return guiIdleList_ && guiIdleList_->remove(listener);
}

void HostGUITimer::addNonGuiIdleListener(NonGuiIdleListener* listener)
{
    if (nonGuiIdleList_)
        nonGuiIdleList_->add(listener);
}

bool HostGUITimer::removeNonGuiIdleListener(NonGuiIdleListener* listener)
{
    return nonGuiIdleList_ && nonGuiIdleList_->remove(listener);
}

} // namespace tarvik
