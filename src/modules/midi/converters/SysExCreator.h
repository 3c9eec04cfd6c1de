#pragma once
#include "model/module/DeclaredNodlet.h"
#include "model/module/TypeIdFor.h"

#include <array>
#include <cstdint>

namespace tarvik {

// "SysEx Message Creator" (8, 16 or 32 data bytes): each connected data
// input gives one byte (truncated, within 0..127); a system exclusive
// message F0, the bytes of the connected inputs in order, F7 is made at a
// sample where a connected byte changed (auto-detect) or the trigger is
// exactly 1.0, one at most per sample. The messages of a block go to the
// module's SysEx list, which a MIDI device output fed by the module sends;
// the MIDI output itself carries no events.
//
// Threads: process on the processing thread, which owns the last bytes and
// the list (its room is made on the GUI thread at initialisation and DSP
// changes); the parameters are read at each block start.
class MIDISysExMessageCreator : public DeclaredNodlet {
public:
    static constexpr TypeIdFor<int> kTypeIds[] = {{8, "com.tarvik.MIDISysExMessageCreator_8"},
                                                  {16, "com.tarvik.MIDISysExMessageCreator_16"},
                                                  {32, "com.tarvik.MIDISysExMessageCreator_32"}};
    static constexpr int kMaxBytes = 32;
    enum Param { AutoDetect, FramingNote };

    // size: data bytes, 8, 16 or 32 (others are held within 1..32 and have
    // no catalogue type).
    explicit MIDISysExMessageCreator(int size);

    void initialize() override;
    void dspInfoChanged() override;
    void process() override;

    int size() const { return size_; }

private:
    int size_;
    std::array<uint8_t, kMaxBytes> last_{};
};

} // namespace tarvik
