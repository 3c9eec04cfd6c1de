#include "hosts/vst3/VST3RunLoop.h"

#include <poll.h>

#include <algorithm>
#include <chrono>

namespace tarvik {

using namespace vst3;

tresult VST3RunLoop::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    if (FUnknown::iid.matches(iid) || IRunLoop::iid.matches(iid)) {
        *obj = static_cast<IRunLoop*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

tresult VST3RunLoop::registerEventHandler(IEventHandler* handler, FileDescriptor fd)
{
    if (!handler || fd < 0)
        return kInvalidArgument;
    compact();
    if (handlers_.size() >= kMaxHandlers)
        return kResultFalse;
    handlers_.push_back({handler, fd, true});
    return kResultOk;
}

tresult VST3RunLoop::unregisterEventHandler(IEventHandler* handler)
{
    bool found = false;
    for (Handler& h : handlers_)
        if (h.handler == handler && h.live) {
            h.live = false;
            found = true;
        }
    compact();
    return found ? kResultOk : kInvalidArgument;
}

tresult VST3RunLoop::registerTimer(ITimerHandler* handler, TimerInterval milliseconds)
{
    if (!handler || milliseconds == 0)
        return kInvalidArgument;
    compact();
    if (timers_.size() >= kMaxTimers)
        return kResultFalse;
    const int64_t interval = static_cast<int64_t>(std::min<TimerInterval>(milliseconds, 24ull * 3600 * 1000));
    timers_.push_back({handler, interval, lastNow_, true});
    return kResultOk;
}

tresult VST3RunLoop::unregisterTimer(ITimerHandler* handler)
{
    bool found = false;
    for (Timer& t : timers_)
        if (t.handler == handler && t.live) {
            t.live = false;
            found = true;
        }
    compact();
    return found ? kResultOk : kInvalidArgument;
}

void VST3RunLoop::compact()
{
    // Entries only go while no pass walks the lists.
    if (serving_)
        return;
    std::erase_if(handlers_, [](const Handler& h) { return !h.live; });
    std::erase_if(timers_, [](const Timer& t) { return !t.live; });
}

void VST3RunLoop::serve()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    serve(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void VST3RunLoop::serve(int64_t nowMs)
{
    if (serving_)
        return;
    serving_ = true;
    lastNow_ = nowMs;
    if (!handlers_.empty()) {
        std::vector<pollfd> fds;
        fds.reserve(handlers_.size());
        for (const Handler& h : handlers_)
            fds.push_back({h.fd, POLLIN, 0});
        const size_t polled = fds.size();
        if (poll(fds.data(), polled, 0) > 0)
            for (size_t i = 0; i < polled; ++i) {
                // A handler called earlier in this pass may have gone.
                if (!handlers_[i].live || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                handlers_[i].handler->onFDIsSet(handlers_[i].fd);
            }
    }
    const size_t timerCount = timers_.size();
    for (size_t i = 0; i < timerCount; ++i) {
        if (!timers_[i].live || nowMs - timers_[i].last < timers_[i].interval)
            continue;
        timers_[i].last = nowMs;
        timers_[i].handler->onTimer();
    }
    serving_ = false;
    compact();
}

void VST3RunLoop::clear()
{
    for (Handler& h : handlers_)
        h.live = false;
    for (Timer& t : timers_)
        t.live = false;
    compact();
}

size_t VST3RunLoop::handlerCount() const
{
    return static_cast<size_t>(std::count_if(handlers_.begin(), handlers_.end(), [](const Handler& h) { return h.live; }));
}

size_t VST3RunLoop::timerCount() const
{
    return static_cast<size_t>(std::count_if(timers_.begin(), timers_.end(), [](const Timer& t) { return t.live; }));
}

} // namespace tarvik
