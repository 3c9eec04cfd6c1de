#pragma once
#include "model/context/Clock.h"
#include "model/events/MIDIEvent.h"
#include "model/module/Nodlet.h"
#include "model/sync/SyncSource.h"
#include "support/PatchHost.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tarvik::transport_test {

// A module whose MIDI output sends, in the next block it is pulled for,
// whatever the test queued.
class MIDIFeed : public Nodlet {
public:
    MIDIFeed()
    {
        typeId = "com.tarvik.test.MIDIFeed";
        displayName = "Feed";
        setChannels(SignalMIDI, 0, 1);
    }
    void process() override
    {
        for (const MIDIEvent& e : next)
            getMIDIOutputEvents(0).push_back(e);
        next.clear();
    }
    void send(uint8_t status, uint64_t hostTime = 0, uint8_t data1 = 0, uint8_t data2 = 0)
    {
        MIDIEvent e;
        e.status = status;
        e.data1 = data1;
        e.data2 = data2;
        e.hostTime = hostTime;
        next.push_back(e);
    }
    std::vector<MIDIEvent> next;
};

// A transport stand-in whose record the test writes.
class RecordSource : public SyncSource {
public:
    std::string getSourceUID() const override { return "UID_record_source"; }
};

// Drives blocks of a patch as the device manager does, without a device:
// the registered sources hand on their records, then the post-clock pass.
inline void runBlock(test::PatchHost& host, uint64_t& stamp)
{
    std::vector<SyncSource*> sources;
    host.instance().getSyncSourceManager()->getSources(sources);
    for (SyncSource* s : sources)
        s->connectListeners();
    host.instance().getClock()->postClock(stamp);
    stamp += host.instance().getDSPInfo()->bufferSize;
}

inline void follow(SyncSource& source, Nodlet& listener)
{
    source.addListener(&listener);
    listener.setSyncSource(&source);
}

} // namespace tarvik::transport_test
