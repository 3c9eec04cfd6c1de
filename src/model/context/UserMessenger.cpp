/*
 * Sends messages to the installed messenger, or to the log without one. While a thread's hold
 * depth is above zero, messages that need no answer collect in that thread's own list. The release
 * that brings the depth back to zero replays them through message and alert.
 */
#include "model/context/UserMessenger.h"

#include "util/Log.h"

#include <atomic>
#include <vector>

namespace tarvik {

namespace {
std::atomic<UserMessenger*> installedMessenger{nullptr};

struct HeldMessage {
    bool isAlert;
    std::string text;
    std::string caption;
    UserMessenger::Kind kind;
    int flags;
    bool force;
};
thread_local int holdDepth = 0;
thread_local std::vector<HeldMessage> heldMessages;
} // namespace

void UserMessenger::install(UserMessenger* messenger)
{
    installedMessenger.store(messenger, std::memory_order_release);
}

UserMessenger* UserMessenger::installed()
{
    return installedMessenger.load(std::memory_order_acquire);
}

bool UserMessenger::message(const std::string& text, Kind kind, int flags, bool force)
{
    if (holdDepth > 0 && (flags & ButtonCancel) == 0) {
        heldMessages.push_back({false, text, {}, kind, flags, force});
        return true;
    }
    if (UserMessenger* m = installed())
        return m->showMessage(text, kind, flags, force);
    // Warnings are logged at Info level, like information.
    Log::write(kind == Error ? Log::Level::Error : Log::Level::Info, text);
    return true;
}

void UserMessenger::alert(const std::string& message, const std::string& caption, Kind kind)
{
    if (holdDepth > 0) {
        heldMessages.push_back({true, message, caption, kind, ButtonOK, false});
        return;
    }
    if (UserMessenger* m = installed()) {
        m->showAlert(message, caption, kind);
        return;
    }
    Log::write(kind == Error ? Log::Level::Error : Log::Level::Info, caption + " " + message);
}

void UserMessenger::hold()
{
    ++holdDepth;
}

void UserMessenger::release()
{
    // An unmatched release is ignored, so the depth never goes negative. After two holds, the
    // first release goes from 2 to 1 and returns; the second reaches 0 and shows the messages.
    if (holdDepth == 0 || --holdDepth > 0)
        return;
    if (heldMessages.empty())
        return;
    std::vector<HeldMessage> held;
    held.swap(heldMessages);
    // A message shown here may run a modal loop in which another hold and
    // release show their own messages.
    auto show = [held = std::move(held)] {
        for (const HeldMessage& m : held) {
            if (m.isAlert)
                alert(m.text, m.caption, m.kind);
            else
                message(m.text, m.kind, m.flags, m.force);
        }
    };
    // The closure owns the messages, so they survive a deferred run. If the thread running it
    // holds again by then, they are queued once more.
    if (UserMessenger* m = installed())
        m->runLater(std::move(show));
    else
        show();
}

} // namespace tarvik
