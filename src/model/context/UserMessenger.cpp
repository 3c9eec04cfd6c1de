#include "model/context/UserMessenger.h"

#include "util/Log.h"

#include <atomic>

namespace tarvik {

namespace {
std::atomic<UserMessenger*> installedMessenger{nullptr};
}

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
    if (UserMessenger* m = installed())
        return m->showMessage(text, kind, flags, force);
    Log::write(kind == Error ? Log::Level::Error : Log::Level::Info, text);
    return true;
}

void UserMessenger::alert(const std::string& message, const std::string& caption, Kind kind)
{
    if (UserMessenger* m = installed()) {
        m->showAlert(message, caption, kind);
        return;
    }
    Log::write(kind == Error ? Log::Level::Error : Log::Level::Info, caption + " " + message);
}

} // namespace tarvik
