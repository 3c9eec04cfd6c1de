#pragma once
#include "modules/param/maps/MapNodlet.h"
#include "modules/param/maps/NodePool.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>

namespace tarvik {

// "Map": an ordered table from 32-bit indexes to values, read, written,
// erased and emptied by trigger inputs (samples of exactly 1.0; in that
// order within a sample); "Value" is the value read at a read trigger, 0
// elsewhere, "Number of Elements" the count at every sample. An index is the
// input truncated toward zero; NaN, infinities and values beyond 32 bits
// address nothing. At most kCapacity entries, their storage made with the
// module: writes of new indexes beyond it are dropped and counted.
//
// Threads: as MapNodlet; a busy lock skips the block (outputs untouched).
class SampleMap : public MapNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.SampleMap";
    static constexpr size_t kCapacity = 16384;
    enum Pin { ReadIndex, ReadTrigger, WriteIndex, WriteTrigger, WriteValue, ClearIndex, ClearTrigger, ClearAll };
    enum OutPin { ValueOut, CountOut };

    SampleMap();

    void process() override;
    void beginSampleRun() override;
    void processSample() override;
    void endSampleRun() override;

    uint64_t droppedWrites() const { return dropped_; }

private:
    using Table = std::map<int32_t, double, std::less<int32_t>, PoolAllocator<std::pair<const int32_t, double>>>;

    void writeTable(std::string& text) const override;
    void replaceTable(const std::string& text) override;
    void step(const Sample* in, Sample& value, Sample& count);

    NodePool pool_{kCapacity};
    Table table_{PoolAllocator<std::pair<const int32_t, double>>(pool_)};
    uint64_t dropped_ = 0;
    bool runLocked_ = false;
};

} // namespace tarvik
