/*
 * Holds the process-wide connection points through which document code reaches services it does
 * not own, plus the list of media pool watchers. Each service is one atomic pointer: install
 * publishes it and installed hands it out, null when there is none. Callers therefore have to cope
 * with null, and for three of the services the lookup also reports the gap through EmptySeams. The
 * two static question helpers do that check themselves and answer no.
 */
#include "document/MIDIFeedbackRouting.h"
#include "document/MediaPoolAccess.h"
#include "document/OSCRouting.h"
#include "document/PolyphonyAdapters.h"
#include "document/UserQuestions.h"
#include "util/EmptySeams.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace tarvik {

namespace {

// Release stores paired with acquire loads let a thread that obtains a pointer also see the object
// as it was when installed.
std::atomic<MediaPoolAccess*> mediaPool{nullptr};
std::atomic<OSCRouting*> oscRouting{nullptr};
std::atomic<MIDIFeedbackRouting*> midiRouting{nullptr};
std::atomic<PolyphonyAdapters*> polyphony{nullptr};
std::atomic<UserQuestions*> questions{nullptr};

// The pool may change off the GUI thread (a MIDI file player's parameter).
std::mutex mediaWatchersLock;
std::vector<MediaPoolAccess::Watcher*> mediaWatchers;

} // namespace

void MediaPoolAccess::install(MediaPoolAccess* pool)
{
    mediaPool.store(pool, std::memory_order_release);
}

MediaPoolAccess* MediaPoolAccess::installed()
{
    // Null is returned without a note, unlike the lookups that report to EmptySeams.
    return mediaPool.load(std::memory_order_acquire);
}

void MediaPoolAccess::addWatcher(Watcher* watcher)
{
    std::lock_guard<std::mutex> hold(mediaWatchersLock);
    // Duplicates are not filtered: a watcher added twice is told twice per change.
    mediaWatchers.push_back(watcher);
}

void MediaPoolAccess::removeWatcher(Watcher* watcher)
{
    std::lock_guard<std::mutex> hold(mediaWatchersLock);
    // Drops every entry of this watcher, and does nothing when it is not listed. Taking the lock
    // means waiting for a round of notices in progress, so the watcher may be destroyed once this
    // returns.
    mediaWatchers.erase(std::remove(mediaWatchers.begin(), mediaWatchers.end(), watcher), mediaWatchers.end());
}

void MediaPoolAccess::tellWatchers()
{
    // Under the lock, so a watcher that leaves is never told afterwards;
    // watchers only mark, they never register.
    std::lock_guard<std::mutex> hold(mediaWatchersLock);
    for (Watcher* watcher : mediaWatchers)
        watcher->mediaPoolChanged();
}

void OSCRouting::install(OSCRouting* routing)
{
    oscRouting.store(routing, std::memory_order_release);
}

OSCRouting* OSCRouting::installed()
{
    // Loaded once into a local, so the pointer tested is the one returned even if another install
    // comes in between.
    OSCRouting* routing = oscRouting.load(std::memory_order_acquire);
    if (!routing)
        EmptySeams::note("OSCRouting", "OSC routes are neither written nor read");
    return routing;
}

void MIDIFeedbackRouting::install(MIDIFeedbackRouting* routing)
{
    midiRouting.store(routing, std::memory_order_release);
}

MIDIFeedbackRouting* MIDIFeedbackRouting::installed()
{
    MIDIFeedbackRouting* routing = midiRouting.load(std::memory_order_acquire);
    if (!routing)
        EmptySeams::note("MIDIFeedbackRouting", "MIDI feedback pairings are neither written nor read");
    return routing;
}

void PolyphonyAdapters::install(PolyphonyAdapters* adapters)
{
    polyphony.store(adapters, std::memory_order_release);
}

PolyphonyAdapters* PolyphonyAdapters::installed()
{
    return polyphony.load(std::memory_order_acquire);
}

void UserQuestions::install(UserQuestions* q)
{
    questions.store(q, std::memory_order_release);
}

UserQuestions* UserQuestions::installed()
{
    UserQuestions* asked = questions.load(std::memory_order_acquire);
    if (!asked)
        EmptySeams::note("UserQuestions", "nothing is asked, every answer is no");
    return asked;
}

bool UserQuestions::ask(const std::string& message, const std::string& caption)
{
    UserQuestions* q = installed();
    // Without an installed object the && stops here and the answer is false.
    return q && q->askYesNo(message, caption);
}

bool UserQuestions::choose(const std::string& message, const std::string& folder, const std::string& name,
                           std::string& chosen)
{
    UserQuestions* q = installed();
    // When nothing is installed, chosen is left untouched; use it only after a true result.
    return q && q->chooseFile(message, folder, name, chosen);
}

} // namespace tarvik
