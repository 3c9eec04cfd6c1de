#include "engine/idle/GuiIdleList.h"

#include "model/context/GuiIdleListener.h"

#include <algorithm>

namespace tarvik {

GuiIdleList::GuiIdleList(double ratePerSecond, SecondsClock clock)
    : clock_(clock ? std::move(clock) : SecondsClock(&hostSeconds))
{
    timer_ = std::make_unique<IntervalTimer>(1.0 / ratePerSecond, clock_());
}

GuiIdleList::~GuiIdleList() = default;

void GuiIdleList::add(GuiIdleListener* listener)
{
    if (listener)
        listeners_.push_back(listener);
}

bool GuiIdleList::remove(GuiIdleListener* listener)
{
    if (!listener)
        return false;
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it == listeners_.end())
        return false;
    listeners_.erase(it);
    return true;
}

void GuiIdleList::run()
{
    double sum = 0.0;
    if (!timer_->advance(clock_(), sum))
        return;
    double ms = sum * 1000.0;
    if (leadingListener_)
        leadingListener_->OnIdle(ms);
    // By index: a listener may add or remove listeners (a window that closes
    // itself); entries appended during the pass are called in it too.
    for (size_t i = 0; i < listeners_.size(); ++i)
        listeners_[i]->OnIdle(ms);
}

} // namespace tarvik
