/*
 * Keeps the machine awake through the ScreenSaver service on the user's session bus, with at most
 * one inhibit held at a time. hold() stores the cookie the back end hands out and release() gives
 * that same cookie back. setBackend() releases before it swaps, because a cookie belongs to the
 * back end that issued it.
 */
#include "platform/power/PKeepAwake.h"

#include <systemd/sd-bus.h>

namespace tarvik {

namespace {

constexpr const char* kService = "org.freedesktop.ScreenSaver";
constexpr const char* kPath = "/org/freedesktop/ScreenSaver";

// The service drops an inhibit when the connection that took it closes, so
// the connection lives as long as the back end.
class SessionBusBackend : public PKeepAwake::Backend {
public:
    // Sends what is still queued before closing; does nothing on the null bus_ left by a failed
    // open().
    ~SessionBusBackend() override { sd_bus_flush_close_unref(bus_); }

    bool open() { return sd_bus_open_user(&bus_) >= 0; }

    bool inhibit(const std::string& application, const std::string& reason, uint32_t& cookie) override
    {
        sd_bus_error error = SD_BUS_ERROR_NULL;
        sd_bus_message* reply = nullptr;
        const int r = sd_bus_call_method(bus_, kService, kPath, kService, "Inhibit", &error, &reply, "ss",
                                         application.c_str(), reason.c_str());
        // The call result is tested first, since a failed call leaves reply null and there is no
        // cookie to read.
        bool ok = r >= 0 && sd_bus_message_read(reply, "u", &cookie) >= 0;
        sd_bus_message_unref(reply);
        sd_bus_error_free(&error);
        return ok;
    }

    void uninhibit(uint32_t cookie) override
    {
        sd_bus_error error = SD_BUS_ERROR_NULL;
        sd_bus_call_method(bus_, kService, kPath, kService, "UnInhibit", &error, nullptr, "u", cookie);
        sd_bus_error_free(&error);
    }

private:
    sd_bus* bus_ = nullptr;
};

} // namespace

bool PKeepAwake::InProcess::inhibit(const std::string&, const std::string& reason, uint32_t& cookie)
{
    if (refuse)
        return false;
    lastReason = reason;
    cookie = next_++;
    // uninhibit() lowers held_ but not taken_: after two grants and one return they stand at 1 and
    // 2.
    ++held_;
    ++taken_;
    return true;
}

void PKeepAwake::InProcess::uninhibit(uint32_t)
{
    --held_;
}

std::unique_ptr<PKeepAwake::Backend> PKeepAwake::sessionBus()
{
    auto backend = std::make_unique<SessionBusBackend>();
    if (!backend->open())
        return nullptr;
    return backend;
}

void PKeepAwake::setBackend(std::unique_ptr<Backend> backend)
{
    release();
    backend_ = std::move(backend);
}

bool PKeepAwake::hold(const std::string& reason)
{
    // When already held, the new reason is ignored and no second inhibit is taken. A refusal
    // leaves held_ false, so the next call tries again.
    if (!held_ && backend_)
        held_ = backend_->inhibit("Nodlet", reason, cookie_);
    return held_;
}

void PKeepAwake::release()
{
    if (!held_)
        return;
    held_ = false;
    if (backend_)
        backend_->uninhibit(cookie_);
}

} // namespace tarvik
