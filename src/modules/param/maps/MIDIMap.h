#pragma once
#include "model/events/MIDIEvent.h"
#include "modules/param/maps/MapNodlet.h"
#include "modules/param/maps/NodePool.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>

namespace tarvik {

// "MIDI Map": an ordered table from 32-bit indexes to any number of whole
// MIDI events (kept in the order they came). A write trigger stores the
// input events of its own sample under the write index; a read trigger
// sends every event of the read index at its sample; clear and clear all
// erase. "Number of Elements" counts stored events. Indexes as SampleMap;
// at most kCapacity events, their storage made with the module: events
// beyond it are dropped and counted.
//
// Threads: as MapNodlet; a busy lock skips the block ("Event" stays empty,
// "Number of Elements" repeats the last block).
class MIDIMap : public MapNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.MIDIMap";
    static constexpr size_t kCapacity = 16384;
    enum Pin { ReadIndex, ReadTrigger, WriteIndex, WriteTrigger, ClearIndex, ClearTrigger, ClearAll };
    enum OutPin { CountOut };

    MIDIMap();

    void process() override;

    uint64_t droppedWrites() const { return dropped_; }

private:
    using Table = std::multimap<int32_t, MIDIEvent, std::less<int32_t>,
                                PoolAllocator<std::pair<const int32_t, MIDIEvent>>>;

    void writeTable(std::string& text) const override;
    void replaceTable(const std::string& text) override;

    NodePool pool_{kCapacity};
    Table table_{PoolAllocator<std::pair<const int32_t, MIDIEvent>>(pool_)};
    uint64_t dropped_ = 0;
};

} // namespace tarvik
