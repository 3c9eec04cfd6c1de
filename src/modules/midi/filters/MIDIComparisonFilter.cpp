/*
 * Sorts MIDI messages onto two outputs by comparing one number from each message with a sample of
 * the reference input. The number is extracted first; a message that has none goes to the rejected
 * output without a comparison. Otherwise the sample at the event's position decides, so the
 * threshold can move within a block.
 */
#include "modules/midi/filters/MIDIComparisonFilter.h"

#include "modules/math/logic/LogicCondition.h"
#include "modules/midi/filters/MIDITableFamily.h"

#include <algorithm>
#include <string>
#include <vector>

namespace tarvik {

MIDIComparisonFilter::MIDIComparisonFilter()
{
    declare(kTypeId, "Comparison Filter");
    pins(SignalSample, {"Value to use for comparison"}, {});
    pins(SignalMIDI, {""}, {"Filtered Output", "Rejected Output"});
    param(Source, "Comparison value").choices({"Number", "Value", "Channel"}).value(0);
    std::vector<std::string> operators = LogicCondition::choices();
    // Cutting the list after Different keeps the position of each remaining choice equal to its
    // operator number, which process hands on unchanged.
    operators.resize(LogicCondition::Different + 1);  // the six comparisons
    param(Operator, "Comparison operator").choices(operators).value(0);
}

int32_t MIDIComparisonFilter::messageValue(const MIDIEvent& e, int source)
{
    if (e.status < 0x80)
        return -1;
    // Must come before the switch, as the low four bits of a system status are not a channel.
    if (e.status >= 0xF0)  // system messages carry neither data numbers nor a channel
        return kNoNumber;
    const uint8_t kind = e.kind();
    switch (source) {
    case Number:
        return kind <= 0xC0 ? e.data1 & 0x7F : kNoNumber;
    case Value:
        if (kind <= 0xB0)
            return e.data2 & 0x7F;
        if (kind == 0xD0)
            return e.data1 & 0x7F;
        // The second data byte holds the upper seven bits: data2 = 64 and data1 = 0 give 8192, the
        // centre of the bend range.
        if (kind == 0xE0)
            return int32_t(e.data2) * 128 + e.data1;
        return kNoNumber;
    case Channel:
        return e.channel();
    default:
        return kNoNumber;
    }
}

void MIDIComparisonFilter::process()
{
    const int source = param(Source).choice();
    const int op = std::clamp(param(Operator).choice(), 0, int(LogicCondition::Different));
    const int32_t n = int32_t(blockSize());
    const Sample* reference = in(0);
    auto& filtered = midiOutput(0);
    auto& rejected = midiOutput(1);
    for (const MIDIEvent& e : midiInput(0)) {
        const int32_t value = messageValue(e, source);
        // The order of the tests matters: kNoNumber must never reach the comparison, where
        // \"different\" could let it pass, and the sample is read only when the block has one.
        const bool pass = value != kNoNumber && n > 0 &&
                          LogicCondition::holds(op, double(value),
                                                double(reference[midi_table::samplePosition(e, n)]));
        (pass ? filtered : rejected).push_back(e);
    }
}

} // namespace tarvik
