#pragma once
#include "model/context/InstanceEvent.h"
#include "model/context/NodletContext.h"
#include "model/sync/SyncSourceManager.h"
#include "util/threads/MutexOLD.h"

#include <mutex>
#include <vector>

namespace tarvik::test {

// A patch instance stand-in for module tests: records posted events and
// registered GUI idle listeners, owns a sync-source manager and a graph lock.
class FakeNodletContext : public NodletContext {
public:
    explicit FakeNodletContext(DSPInfo* dsp = nullptr) : dsp_(dsp) {}

    void addGuiIdleListener(GuiIdleListener* l) override
    {
        if (l)
            guiIdleListeners.push_back(l);
    }
    void addNonGuiIdleListener(NonGuiIdleListener*) override {}
    void addFFTSyncListener(FFTSyncListener*) override {}
    void addPreClockListener(ClockListener*) override {}
    void addPostClockListener(ClockListener*) override {}
    bool removeGuiIdleListener(GuiIdleListener* l) override;
    bool removeNonGuiIdleListener(NonGuiIdleListener*) override { return false; }
    bool removeFFTSyncListener(FFTSyncListener*) override { return false; }
    bool removePreClockListener(ClockListener*) override { return false; }
    bool removePostClockListener(ClockListener*) override { return false; }
    SyncSourceManager* getSyncSourceManager() override { return &syncSources; }
    DSPInfo* getDSPInfo() override { return dsp_; }
    void pushEvent(unsigned kind, const InstanceEvent* event) override;
    MutexOLD* getGraphLock() override { return &graphLock; }
    bool isOffline() const override { return offline; }

    // Kinds posted so far, and the records (a zeroed record with the kind
    // when none was given).
    std::vector<unsigned> kinds() const;
    std::vector<InstanceEvent> events;
    std::vector<GuiIdleListener*> guiIdleListeners;
    SyncSourceManager syncSources;
    MutexOLD graphLock{"GraphFake", false};
    bool offline = false;

private:
    DSPInfo* dsp_;
    // Posting may come from a processing thread and the GUI thread at once.
    std::mutex eventsLock_;
};

} // namespace tarvik::test
