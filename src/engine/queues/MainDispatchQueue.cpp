/*
 * Moves posted commands from other threads to the GUI thread and performs them there. Posting
 * appends to a locked queue; an idle pass shifts that queue to a second one that needs no lock,
 * then works through it in order. Each command goes to the media pool or to the main window, which
 * is reached through the target. Messages are held back during the pass and released at its end.
 */
#include "engine/queues/MainDispatchQueue.h"

#include "engine/queues/DispatchTarget.h"
#include "engine/idle/HostGUITimer.h"
#include "engine/services/MainWindowLink.h"
#include "engine/services/MediaFiles.h"
#include "model/context/UserMessenger.h"
#include "util/Log.h"
#include "util/threads/MutexLocker.h"

#include <string>

namespace tarvik {

MainDispatchQueue::MainDispatchQueue() : mutex_("MDQAddQ")
{
}

MainDispatchQueue::~MainDispatchQueue()
{
    // The idle list keeps a bare pointer to this object, so the entry must go before the object
    // does.
    if (HostGUITimer* timer = HostGUITimer::existing())
        timer->removeGuiIdleListener(this);
}

void MainDispatchQueue::post(const DispatchRecord& record)
{
    MutexLocker locker(mutex_);
    incoming_.push_back(record);
}

void MainDispatchQueue::OnIdle(double)
{
    if (draining_)
        return;
    draining_ = true;
    {
        // The lock covers only the move. Commands run without it, so one that posts again does not
        // block on the mutex.
        MutexLocker locker(mutex_);
        while (!incoming_.empty()) {
            pending_.push_back(incoming_.front());
            incoming_.pop_front();
        }
    }
    // A failed command's alert is shown after the pass: the records posted
    // while it is up (a stop sent after a failed open) are performed by the
    // passes of its modal loop instead of waiting for it to close.
    UserMessenger::hold();
    while (!pending_.empty()) {
        // Copied out before the pop, which destroys the queued element.
        DispatchRecord record = pending_.front();
        pending_.pop_front();
        perform(record);
    }
    // Must be cleared before the release: passes of an alert's modal loop would otherwise return
    // at the check above and leave new records waiting.
    draining_ = false;
    UserMessenger::release();
}

void MainDispatchQueue::perform(const DispatchRecord& record)
{
    std::string text(record.text());
    switch (record.kind) {
    case DispatchRecord::LoadMedia:
    case DispatchRecord::UnloadMedia: {
        MediaFiles* pool = MediaFiles::installed();
        if (!pool) {
            Log::error("MainDispatchQueue: no media pool for %s", text.c_str());
            return;
        }
        if (record.kind == DispatchRecord::LoadMedia)
            pool->loadFile(text);
        else
            pool->removeFile(text);
        return;
    }
    case DispatchRecord::OpenPatch:
    case DispatchRecord::PlayToggle:
    case DispatchRecord::ImportPatch:
    case DispatchRecord::Save:
    case DispatchRecord::SaveAs:
    case DispatchRecord::SaveCopy: {
        // Looked up for each record, since an earlier command in the same pass may have changed
        // the window.
        MainWindowLink* window = target_ ? target_->getMainWindowLink() : nullptr;
        if (!window) {
            Log::error("No instance? or no window?");
            return;
        }
        switch (record.kind) {
        case DispatchRecord::OpenPatch:
            window->openFile(text);
            break;
        case DispatchRecord::PlayToggle:
            if (text == "1" || text == "0") {
                // Requests posted before this pass must not undo each other.
                const int state = target_->getPlayState();
                // With the patch stopped, "0" ends here and "1" goes on to toggle. An unknown
                // state of -1 matches neither, so the toggle is sent.
                if (state == (text == "1" ? 1 : 0))
                    break;
                Log::info("OSC play toggle");
            }
            window->togglePlay();
            break;
        case DispatchRecord::ImportPatch:
            window->importFile(text);
            break;
        case DispatchRecord::Save: {
            // A patch never saved carries the untitled name; the payload
            // then names the file.
            std::string path = target_->getDocumentPath();
            if (path == kUntitled)
                path = text;
            // A document with a name of its own ignores the payload. Nothing is saved without a
            // document, or when an untitled one comes with empty text.
            if (!path.empty())
                window->saveFile(path, false);
            break;
        }
        case DispatchRecord::SaveAs:
            window->saveFile(text, false);
            break;
        default:
            // Only SaveCopy gets here, as the outer switch admits no other kind.
            window->saveFile(text, true);
            break;
        }
        return;
    }
    case DispatchRecord::Offline: {
        MainWindowLink* window = target_ ? target_->getMainWindowLink() : nullptr;
        // The flag is true for any payload whose first byte is not zero, so the text "0" also
        // counts as true. A missing window is passed over without a log line.
        if (window)
            window->checkOfflineCapable(record.payload[0] != 0);
        return;
    }
    default:
        Log::error("Unknown event! (%d)", record.kind);
        return;
    }
}

} // namespace tarvik
