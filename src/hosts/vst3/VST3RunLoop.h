#pragma once
#include "platform/vst3/PVst3Interfaces.h"

#include <cstdint>
#include <vector>

namespace tarvik {

// The run loop a VST 3 editor view gets from its frame on Linux: the view
// registers descriptors it wants to hear about (its X connection) and
// timers, and the GUI idle tick serves them. A descriptor that is readable
// (or hung up) calls its handler; a timer fires at most once a tick, when
// its interval has passed. A handler may register or unregister anything,
// itself included, while it is called. Registrations are bounded; beyond
// the bound they are refused.
//
// The loop lives in its module, so its references are not counted.
//
// Threads: GUI thread only (the view registers from its editor code).
class VST3RunLoop : public vst3::IRunLoop {
public:
    static constexpr size_t kMaxHandlers = 64;
    static constexpr size_t kMaxTimers = 64;

    VST3RunLoop() = default;
    virtual ~VST3RunLoop() = default;
    VST3RunLoop(const VST3RunLoop&) = delete;
    VST3RunLoop& operator=(const VST3RunLoop&) = delete;

    vst3::tresult queryInterface(const vst3::TUID iid, void** obj) override;
    vst3::uint32 addRef() override { return 1; }
    vst3::uint32 release() override { return 1; }

    vst3::tresult registerEventHandler(vst3::IEventHandler* handler, vst3::FileDescriptor fd) override;
    vst3::tresult unregisterEventHandler(vst3::IEventHandler* handler) override;
    vst3::tresult registerTimer(vst3::ITimerHandler* handler, vst3::TimerInterval milliseconds) override;
    vst3::tresult unregisterTimer(vst3::ITimerHandler* handler) override;

    // One pass at the monotonic time nowMs (milliseconds); serve() reads
    // the clock itself.
    void serve(int64_t nowMs);
    void serve();
    // Forgets every registration (the view went away).
    void clear();

    size_t handlerCount() const;
    size_t timerCount() const;

private:
    struct Handler {
        vst3::IEventHandler* handler;
        vst3::FileDescriptor fd;
        bool live;
    };
    struct Timer {
        vst3::ITimerHandler* handler;
        int64_t interval;
        int64_t last;
        bool live;
    };
    void compact();

    std::vector<Handler> handlers_;
    std::vector<Timer> timers_;
    bool serving_ = false;
    int64_t lastNow_ = 0;
};

} // namespace tarvik
