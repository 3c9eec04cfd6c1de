#include "modules/midi/remappers/CCValueModules.h"

#include "modules/midi/core/DataByteOffset.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace tarvik {
namespace cc_value_modules {

// Forwards a control change shifted by the two offsets, or drops it when a
// shifted byte does not fit; anything else passes unchanged.
void transpose(const MIDIEvent& e, int numberOffset, bool wrapNumber, int valueOffset, bool wrapValue,
               std::vector<MIDIEvent>& out)
{
    if ((e.status & 0xF0) != 0xB0) {
        out.push_back(e);
        return;
    }
    const auto number = offsetDataByte(e.data1, numberOffset, wrapNumber);
    const auto value = offsetDataByte(e.data2, valueOffset, wrapValue);
    if (!number || !value)
        return;
    MIDIEvent copy = e;
    copy.data1 = *number;
    copy.data2 = *value;
    out.push_back(copy);
}

void offsetParam(DeclaredNodlet::Declaration&& d)
{
    d.range(-127, 127).value(0).step(1).unit("").decimals(0).curve(Parameter::CurveLinear)
        .control(Control::Slider).visible(true).remote(true);
}

void wrapParam(DeclaredNodlet::Declaration&& d)
{
    d.value(1).control(Control::Checkbox).visible(true).remote(true);
}

} // namespace cc_value_modules

MIDICCTransposer::MIDICCTransposer()
{
    using namespace cc_value_modules;
    declare(kTypeId, "CC Transposer");
    pins(SignalMIDI, 1, 1);
    offsetParam(param(NumberOffset, "Offset for Number"));
    wrapParam(boolParam(WrapNumber, "Wrap Around"));
    offsetParam(param(ValueOffset, "Offset for Value"));
    wrapParam(boolParam(WrapValue, "Wrap Around"));
}

void MIDICCTransposer::process()
{
    const int number = param(NumberOffset).integer();
    const bool wrapNumber = param(WrapNumber).flag();
    const int value = param(ValueOffset).integer();
    const bool wrapValue = param(WrapValue).flag();
    auto& out = midiOutput(0);
    for (const MIDIEvent& e : midiInput(0))
        cc_value_modules::transpose(e, number, wrapNumber, value, wrapValue, out);
}

BasicMIDICCTransposer::BasicMIDICCTransposer()
{
    using namespace cc_value_modules;
    declare(kTypeId, "CC Transposer");
    pins(SignalSample, {"Number transpose [-127, 127]", "Value transpose [-127, 127]"}, {});
    pins(SignalMIDI, 1, 1);
    wrapParam(boolParam(WrapNumber, "Wrap Around Number"));
    wrapParam(boolParam(WrapValue, "Wrap Around Value"));
}

void BasicMIDICCTransposer::process()
{
    const bool wrapNumber = param(WrapNumber).flag();
    const bool wrapValue = param(WrapValue).flag();
    const int last = int(blockSize()) - 1;
    const Sample* numbers = in(NumberPin);
    const Sample* values = in(ValuePin);
    auto& out = midiOutput(0);
    for (const MIDIEvent& e : midiInput(0)) {
        const size_t at = size_t(std::clamp(e.offset, 0, std::max(last, 0)));
        cc_value_modules::transpose(e, sampleToOffset(numbers[at]), wrapNumber, sampleToOffset(values[at]),
                                    wrapValue, out);
    }
}

MIDICCValueFilter::MIDICCValueFilter()
{
    declare(kTypeId, "CC Value Filter");
    pins(SignalMIDI, {""}, {"Filtered Output", "Rejected Output"});
    for (int id : {int(MinValue), int(MaxValue)}) {
        param(id, id == MinValue ? "Min Value" : "Max Value")
            .range(0, 127)
            .value(id == MinValue ? 0 : 127)
            .step(1)
            .unit("")
            .decimals(0)
            .curve(Parameter::CurveLinear)
            .control(Control::Slider)
            .visible(true)
            .remote(true);
    }
}

void MIDICCValueFilter::parameterChanged(int id, Parameter* p)
{
    DeclaredNodlet::parameterChanged(id, p);
    if (id != AllParameters && id != MinValue && id != MaxValue)
        return;
    const int a = param(MinValue).integer();
    const int b = param(MaxValue).integer();
    low_.store(std::min(a, b), std::memory_order_relaxed);
    high_.store(std::max(a, b), std::memory_order_relaxed);
}

void MIDICCValueFilter::process()
{
    const int low = low_.load(std::memory_order_relaxed);
    const int high = high_.load(std::memory_order_relaxed);
    auto& filtered = midiOutput(Filtered);
    auto& rejected = midiOutput(Rejected);
    for (const MIDIEvent& e : midiInput(0)) {
        const int v = e.data2 & 0x7F;
        const bool pass = (e.status & 0xF0) == 0xB0 && v >= low && v <= high;
        (pass ? filtered : rejected).push_back(e);
    }
}

MIDICCValueRemapper::MIDICCValueRemapper()
{
    declare(kTypeId, "CC Value Remapper");
    pins(SignalMIDI, 1, 1);
    std::vector<std::string> names, choices;
    char text[16];
    for (int v = 0; v < 128; ++v) {
        std::snprintf(text, sizeof text, "Value %3d", v);
        names.emplace_back(text);
        std::snprintf(text, sizeof text, "%3d", v);
        choices.emplace_back(text);
    }
    declareEntries(names, choices, "0127");
}

void MIDICCValueRemapper::process()
{
    remapEach([this](MIDIEvent& e) {
        if (e.kind() == 0xB0)
            e.data2 = entry(e.data2);
    });
}

} // namespace tarvik
