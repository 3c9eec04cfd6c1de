/*
 * Collects power messages from a back end and hands them to one callback. A back end's poll only
 * appends to a list the caller passes in; the callback runs nowhere but in dispatch. start and
 * stop swap the back end and the callback as a pair, without a lock, while the queue behind
 * InProcess has its own mutex so that post can come from another thread.
 */
#include "platform/power/PPowerEvents.h"

#include <systemd/sd-bus.h>

namespace tarvik {

namespace {

// PrepareForSleep(true) comes before sleep, PrepareForSleep(false) after
// the wake-up.
class LogindBackend : public PPowerEvents::Backend {
public:
    ~LogindBackend() override
    {
        // sd-bus accepts null in both calls, so this also cleans up after an open() that failed
        // half way.
        sd_bus_slot_unref(slot_);
        sd_bus_flush_close_unref(bus_);
    }

    bool open()
    {
        if (sd_bus_open_system(&bus_) < 0)
            return false;
        return sd_bus_match_signal(bus_, &slot_, "org.freedesktop.login1", "/org/freedesktop/login1",
                                   "org.freedesktop.login1.Manager", "PrepareForSleep", &LogindBackend::onSignal,
                                   this) >= 0;
    }

    void poll(std::vector<uint32_t>& out) override
    {
        // onSignal runs inside sd_bus_process and appends through this pointer, which is valid
        // only during this call.
        pending_ = &out;
        // Each call handles at most one message; 0 when nothing is left.
        for (int i = 0; i < 64 && sd_bus_process(bus_, nullptr) > 0; ++i) {
        }
        pending_ = nullptr;
    }

private:
    static int onSignal(sd_bus_message* message, void* user, sd_bus_error*)
    {
        auto* self = static_cast<LogindBackend*>(user);
        // sd-bus stores a "b" argument in an int; a bool here would be overwritten past its end.
        int sleeping = 0;
        if (sd_bus_message_read(message, "b", &sleeping) < 0 || !self->pending_)
            return 0;
        if (sleeping) {
            self->pending_->push_back(PPowerEvents::CanSystemSleep);
            self->pending_->push_back(PPowerEvents::SystemWillSleep);
        } else {
            self->pending_->push_back(PPowerEvents::SystemHasPoweredOn);
        }
        return 0;
    }

    sd_bus* bus_ = nullptr;
    sd_bus_slot* slot_ = nullptr;
    std::vector<uint32_t>* pending_ = nullptr;
};

} // namespace

void PPowerEvents::InProcess::post(uint32_t message)
{
    std::lock_guard<std::mutex> guard(mutex_);
    pending_.push_back(message);
}

void PPowerEvents::InProcess::poll(std::vector<uint32_t>& out)
{
    std::lock_guard<std::mutex> guard(mutex_);
    out.insert(out.end(), pending_.begin(), pending_.end());
    pending_.clear();
}

std::unique_ptr<PPowerEvents::Backend> PPowerEvents::logind()
{
    auto backend = std::make_unique<LogindBackend>();
    if (!backend->open())
        return nullptr;
    return backend;
}

PPowerEvents::~PPowerEvents()
{
    stop();
}

bool PPowerEvents::start(std::unique_ptr<Backend> backend, Callback callback)
{
    // Comes before the null check, so passing a null back end still ends the previous delivery.
    stop();
    if (!backend)
        return false;
    backend_ = std::move(backend);
    callback_ = std::move(callback);
    return true;
}

void PPowerEvents::stop()
{
    backend_.reset();
    callback_ = nullptr;
}

void PPowerEvents::dispatch()
{
    if (!backend_)
        return;
    // A local list: a callback may run a modal loop that dispatches again.
    std::vector<uint32_t> messages;
    backend_->poll(messages);
    // The callback may call stop() or start(), which would destroy callback_ while it runs; the
    // copy also finishes this batch.
    const Callback callback = callback_;
    for (uint32_t message : messages)
        if (callback)
            callback(message);
}

} // namespace tarvik
