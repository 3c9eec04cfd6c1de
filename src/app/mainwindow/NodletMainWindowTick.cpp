/*
 * Does the window's periodic work: status fields, the sleep inhibit, the title's modified mark and
 * autosave. refreshGUI takes one clock reading and passes it to its timers, which decide what is
 * due, while autosave adds up the elapsed time handed in. Field 3 is shared by the overload,
 * posted and playing texts, so whatever puts a passing message there also restarts messageTimer_.
 */
#include "app/mainwindow/NodletMainWindow.h"

#include "app/NodletApp.h"
#include "app/mainwindow/MainWindowRules.h"
#include "app/mainwindow/StackedMessages.h"
#include "app/preferences/PrefServices.h"
#include "devices/manager/DeviceManager.h"
#include "document/NodletDocument.h"
#include "engine/NodletInstance.h"
#include "engine/workers/DSPWorkerThreadPool.h"
#include "files/stream/Streamer.h"
#include "model/context/DSPInfo.h"

#include <cmath>

namespace tarvik {

void NodletMainWindow::refreshGUI(double elapsedMs)
{
    if (closing_ || !statusTimer_)
        return;
    // The flag stays set until start-up is done, so the messages are scheduled on a later tick
    // rather than lost.
    if (messagesPending_) {
        NodletApp* app = NodletApp::current();
        if (app && app->startupDone) {
            StackedMessages::schedule(this);
            messagesPending_ = false;
        }
    }
    const double now = hostSeconds();
    double fired = 0.0;
    DeviceManager* devices = DeviceManager::existing();
    // True only when both a manager and an instance exist, so devices and instance_ are used
    // unchecked in this branch.
    if (processing(false)) {
        if (statusTimer_->advance(now, fired)) {
            if (instance_->isOffline()) {
                // togglePlay took processStartCount_ as playing began, so only blocks since then
                // count. The text gets whole seconds: 12.9 becomes 12.
                const uint64_t blocks = devices->getProcessCount(instance_) - processStartCount_;
                const DSPInfo* info = instance_->getDSPInfo();
                const double seconds = info ? double(blocks) * info->samplePeriod : 0.0;
                setStatus(1, MainWindowRules::offlineTimeText(uint64_t(seconds)));
                setStatus(2, _("disk") + ": " + "--");
                // No load is shown now: the first real-time reading shows.
                lastDiskLoad_ = -1.0f;
            } else {
                const int workers = DSPWorkerThreadPool::existing() ? DSPWorkerThreadPool::existing()->workerCount() : 0;
                std::vector<float> loads;
                devices->takeWorkerLoads(instance_, loads, workers + 1);
                // Gives the list exactly one entry more than there are workers, however many were
                // filled in: with 3 workers and 1 reading it is padded with zeros to 4.
                loads.resize(size_t(workers) + 1);
                setStatus(1, MainWindowRules::dspLoadText(loads));
                if (Streamer* streamer = Streamer::existing()) {
                    const float disk = streamer->getDiskLoad();
                    // NaN differs from every value, itself included, so without the isnan test it
                    // would pass as a new reading each time.
                    if (!std::isnan(disk) && disk != lastDiskLoad_) {
                        lastDiskLoad_ = disk;
                        wxString text = MainWindowRules::diskLoadText(disk);
                        // The translated word takes the place of the first four characters, so
                        // this relies on diskLoadText beginning with a four-character label.
                        text.replace(0, 4, _("disk"));
                        setStatus(2, text);
                    }
                }
                if (devices->takeOverloadFlag(instance_)) {
                    setStatus(3, _("CPU Overload"));
                    // Restarted so that time counted before the message does not cut its showing
                    // short.
                    messageTimer_->lastTime = now;
                    messageTimer_->accumulated = 0.0;
                }
            }
        }
        // An inhibit holds until it is given back, so it is taken at once
        // rather than renewed each time the activity timer fires.
        activityTimer_->advance(now, fired);
        if (PrefServices::preventIdleSleep())
            keepAwake_.hold("Nodlet prevent idle sleep");
    }
    // The machine may sleep again once the patch stops.
    if (keepAwake_.held() && (!processing(false) || !PrefServices::preventIdleSleep()))
        keepAwake_.release();
    std::string posted, latest;
    // Empties the queue but keeps just the last text: with A and B waiting, only B is shown. An
    // empty text in last place leaves the field as it is.
    while (statusTexts_.take(posted))
        latest.swap(posted);
    if (!latest.empty()) {
        setStatus(3, wxString::FromUTF8(latest));
        messageTimer_->lastTime = now;
        messageTimer_->accumulated = 0.0;
    }
    if (messageTimer_->advance(now, fired))
        setStatus(3, processing(false) ? _("Playing") : _("Stopped"));
    if (instance_->getModifiedFlag() != seenModifiedFlag_) {
        updateTitle();
        seenModifiedFlag_ = instance_->getModifiedFlag();
    }
    autosaveTick(elapsedMs);
}

void NodletMainWindow::autosaveTick(double elapsedMs)
{
    if (!autoSaveEnabled_)
        return;
    // With a period of 300000 ms and ticks of 50 ms, the 6000th tick saves.
    autoSaveElapsed_ += elapsedMs;
    if (autoSaveElapsed_ < autoSavePeriod_)
        return;
    NodletDocument* doc = document();
    NodletApp* app = NodletApp::current();
    const std::string folder = app ? app->appFolders[0] : NodletDocument::applicationFolder();
    const std::string path = MainWindowRules::autosavePath(doc ? doc->getPath() : std::string(), folder);
    if (!path.empty())
        savePatch(path, true);
    // Also reset when there was no path to save to, so the next try is a whole period away.
    autoSaveElapsed_ = 0.0;
}

} // namespace tarvik
