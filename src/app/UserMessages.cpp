/*
 * Decides whether a message waits, is shown or is only logged. showMessage queues until the GUI is
 * ready unless forced, showAlert skips the queue and drain replays it; these paths end in present.
 */
#include "app/UserMessages.h"

#include "util/Log.h"

namespace tarvik {

bool UserMessages::showMessage(const std::string& text, Kind kind, int flags, bool force)
{
    if (!guiReady_ && !force) {
        queue_.push_back({text, int32_t(kind), int32_t(flags)});
        return true;
    }
    return present(text, int32_t(kind), int32_t(flags));
}

void UserMessages::showAlert(const std::string& message, const std::string& caption, Kind kind)
{
    present(caption.empty() ? message : caption + "\n" + message, int32_t(kind), ButtonOK);
}

void UserMessages::runLater(std::function<void()> show)
{
    if (deferrer_)
        deferrer_(std::move(show));
    else
        show();
}

void UserMessages::drain(const std::function<bool()>& stop)
{
    std::vector<QueuedMessage> waiting;
    // Swapped out first, so a message queued while an alert is up goes into the fresh queue for
    // the next drain and leaves this loop's vector alone.
    waiting.swap(queue_);
    for (const QueuedMessage& message : waiting)
        present(message.text, message.kind, message.flags, !stop || !stop());
}

bool UserMessages::present(const std::string& text, int32_t kind, int32_t flags, bool shown)
{
    Alert alert{"Tarvik Nodlet", text, Information, (flags & 4) != 0};
    // Errors are logged before the closing and shown checks, so they leave a line even when no
    // alert appears.
    if (kind == 0) {
        Log::error("%s", text.c_str());
        alert.style = Critical;
    }
    if (closing_ || !shown)
        return false;
    return presenter_ ? presenter_(alert) : true;
}

} // namespace tarvik
