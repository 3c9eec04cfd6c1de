/*
 * Keeps MIDI events in a multimap by index and replays them on trigger. The processing thread
 * works through each block in process, holding the lock from start to end; writeTable and
 * replaceTable run with that lock already taken by MapNodlet, which uses them to turn the table
 * into text and back. Within a sample the order is read, write, clear, clear all, count.
 */
#include "modules/param/maps/MIDIMap.h"

#include "modules/param/SignalIndex.h"
#include "modules/param/maps/MapText.h"
#include "util/Log.h"

namespace tarvik {

MIDIMap::MIDIMap() : MapNodlet("NMM", "MIDIMap")
{
    declare(kTypeId, "MIDI Map");
    pins(SignalSample,
         {"Read Index", "Read Trigger", "Write Index", "Write Trigger", "Clear Index", "Clear Trigger",
          "Clear All Trigger"},
         {"Number of Elements"});
    pins(SignalMIDI, {"Write Event"}, {"Event"});
}

void MIDIMap::process()
{
    // The engine hands the input sorted by offset (stable), so the events of
    // one sample are found by one forward pass over the block.
    const std::vector<MIDIEvent>& events = midiInput(0);
    if (!lock_.tryLock())
        return;
    std::vector<MIDIEvent>& output = midiOutput(0);
    Sample* count = out(CountOut);
    size_t next = 0;
    const uint32_t n = blockSize();
    for (uint32_t k = 0; k < n; ++k) {
        const int32_t offset = static_cast<int32_t>(k);
        // Reading comes before writing, so an event stored at this sample is not sent by a read
        // trigger of the same sample.
        if (in(ReadTrigger)[k] == 1.0 && !table_.empty()) {
            const int64_t i = indexFromSignal(in(ReadIndex)[k]);
            if (i != kNoSignalIndex) {
                const auto range = table_.equal_range(static_cast<int32_t>(i));
                for (auto at = range.first; at != range.second; ++at) {
                    MIDIEvent e = at->second;
                    // The stored offset belongs to the block in which the event arrived; the copy
                    // must carry the sample of the read.
                    e.offset = offset;
                    output.push_back(e);
                }
            }
        }
        // This advances without a write trigger too, so that next stands at the first event of
        // sample k. With offsets 0, 5, 5 it is 1 at k = 5, and a write takes events 1 and 2.
        while (next < events.size() && events[next].offset < offset)
            ++next;
        if (in(WriteTrigger)[k] == 1.0) {
            const int64_t i = indexFromSignal(in(WriteIndex)[k]);
            for (size_t e = next; e < events.size() && events[e].offset == offset; ++e) {
                if (i == kNoSignalIndex)
                    break;
                // Each event takes one pool slot, and the pool throws when it is empty, so the
                // size is tested before emplace.
                if (table_.size() < kCapacity)
                    table_.emplace(static_cast<int32_t>(i), events[e]);
                else
                    ++dropped_;
            }
        }
        if (in(ClearTrigger)[k] == 1.0) {
            const int64_t i = indexFromSignal(in(ClearIndex)[k]);
            if (i != kNoSignalIndex)
                table_.erase(static_cast<int32_t>(i));
        }
        if (in(ClearAll)[k] == 1.0)
            table_.clear();
        count[k] = static_cast<Sample>(table_.size());
    }
    lock_.unlock();
}

void MIDIMap::writeTable(std::string& text) const
{
    for (const auto& [index, event] : table_)
        MapText::appendEvent(text, index, event);
}

void MIDIMap::replaceTable(const std::string& text)
{
    const std::vector<std::pair<int32_t, MIDIEvent>> entries = MapText::readEvents(text);
    // Clearing first returns the slots to the pool; it has just kCapacity of them, too few to
    // build a second full table beside the old one.
    table_.clear();
    size_t refused = 0;
    for (const auto& [index, event] : entries) {
        if (table_.size() < kCapacity)
            table_.emplace(index, event);
        else
            ++refused;
    }
    if (refused)
        Log::error("MIDIMap, %zu events beyond the %zu the map holds were left out", refused, kCapacity);
}

} // namespace tarvik
