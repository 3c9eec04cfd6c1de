#pragma once
#include "modules/midi/filters/MIDITableFamily.h"
#include "modules/midi/remappers/MultiRemappers.h"

namespace tarvik {

// "CC Transposer": the controller number and the value of every control
// change are shifted by "Offset for Number" and "Offset for Value", each
// wrapping into 0..127 when its "Wrap Around" is on; a control change whose
// shifted byte does not fit is dropped. Other messages pass unchanged.
class MIDICCTransposer : public MIDIOffsetTransposer {
public:
    static constexpr const char* kTypeId = "com.tarvik.MIDICCTransposer";
    MIDICCTransposer();
};

// "CC Transposer" of the building blocks: as above, the two offsets read
// for each control change from the sample inputs at its own position.
class BasicMIDICCTransposer : public MIDISampleTransposer {
public:
    static constexpr const char* kTypeId = "com.tarvik.BasicMIDICCTransposer";
    BasicMIDICCTransposer();
};

// "CC Value Filter": control changes whose value lies within the bounds
// (inclusive; "Min Value" and "Max Value" in either order) leave on
// "Filtered Output", all else on "Rejected Output".
class MIDICCValueFilter : public MIDIRangeFilter {
public:
    static constexpr const char* kTypeId = "com.tarvik.MIDICCValueFilter";
    MIDICCValueFilter();
};

// "CC Value Remapper": the value of every control change is replaced by its
// entry of a 128-entry table (parameter v holds the target of value v).
class MIDICCValueRemapper : public TableRemapper {
public:
    static constexpr const char* kTypeId = "com.tarvik.MIDICCValueRemapper";
    MIDICCValueRemapper();
    void process() override;
};

} // namespace tarvik
