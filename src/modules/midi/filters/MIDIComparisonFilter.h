#pragma once
#include "model/module/DeclaredNodlet.h"
#include "modules/midi/core/MIDIModuleCore.h"

#include <cstdint>

namespace tarvik {

// "Comparison Filter": takes one number from each message (a data byte, the
// 14-bit pitch-bend value or the channel, by "Comparison value"), compares
// it with the comparison input's sample at the message's position (message
// on the left of "Comparison operator") and sends the message to "Filtered
// Output" when the comparison holds, else to "Rejected Output". A message
// without such a number (a program change's value, a pressure's number, any
// system message) is rejected at once; a status byte below 0x80 compares as
// -1.
//
// Threads: parameters change on any thread; process() reads them through
// param() (relaxed), so a change takes effect from the next event.
class MIDIComparisonFilter : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.MIDIComparisonFilter";
    enum Param { Source, Operator };
    enum SourceChoice { Number, Value, Channel };
    // The operators are the comparisons of LogicCondition, in its order.
    // The message's number by source; kNoNumber when it has none.
    static constexpr int32_t kNoNumber = -2;

    MIDIComparisonFilter();
    void process() override;

    static int32_t messageValue(const MIDIEvent& e, int source);
};

} // namespace tarvik
