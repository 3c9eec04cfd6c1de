#pragma once
#include "model/context/Clock.h"
#include "model/context/DSPInfo.h"
#include "model/context/NodletContext.h"
#include "model/events/MIDIEvent.h"
#include "model/module/Nodlet.h"
#include "model/sync/SyncSource.h"
#include "model/sync/SyncSourceManager.h"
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
        declare("com.tarvik.test.MIDIFeed", "Feed");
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

// A terminal that pulls its MIDI input after every block and keeps the
// events, their offsets made absolute (block stamp + offset).
class MIDICapture : public Nodlet, public ClockListener {
public:
    MIDICapture()
    {
        declare("com.tarvik.test.MIDICapture", "Capture");
        setChannels(SignalMIDI, 1, 0);
        events.reserve(1 << 16);
    }
    ~MIDICapture() override
    {
        if (getContext())
            getContext()->removePostClockListener(this);
    }
    void process() override {}
    void initialize() override { getContext()->addPostClockListener(this); }
    void clockTick(uint64_t stamp, int preClock) override
    {
        if (preClock)
            return;
        gatherInputs(stamp, true);
        for (MIDIEvent e : getMIDIInputEvents(0)) {
            e.offset += static_cast<int32_t>(stamp);
            events.push_back(e);
        }
    }
    std::vector<MIDIEvent> events;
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
