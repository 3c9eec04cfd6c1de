/*
 * Implements the processing loops that the concrete filters, remappers and transposers inherit. A
 * constructor stores the status range or kind to act on and declares the pins; the parameters that
 * process() looks up by id come from the derived class, except in the range filter, which declares
 * its own two. In a block, process() walks the MIDI input in order and appends events to the
 * outputs, so their relative order is kept. The midi_table functions do the byte arithmetic, and
 * both transposers go through transposeDataBytes, which decides whether an event survives.
 */
#include "modules/midi/filters/MIDITableFamily.h"

#include "model/tables/MIDIControllerNames.h"
#include "model/tables/MIDINoteNames.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tarvik {

namespace midi_table {

int offsetDataByte(uint8_t byte, int32_t offset, bool wrap)
{
    // A single correction of 128 is enough because v lies between -127 and 254. With wrap, 120
    // shifted by 10 gives 130 and returns 2, and 5 shifted by -10 gives -5 and returns 123;
    // without wrap both return -1.
    const int v = int(byte & 0x7F) + std::clamp(offset, -127, 127);
    if (v >= 0 && v <= 127)
        return v;
    if (!wrap)
        return -1;
    return v > 127 ? v - 128 : v + 128;
}

int32_t sampleToOffset(Sample sample)
{
    const double s = double(sample);
    // NaN has to be caught first, since clamp would hand it on and converting it to an integer is
    // undefined. Infinities need no case of their own: they clamp to 127 or -127.
    if (std::isnan(s))
        return 0;
    return int32_t(std::clamp(std::trunc(s), -127.0, 127.0));
}

int32_t offsetOf(const DeclaredNodlet::Value& v)
{
    return std::clamp(v.integer(), -127, 127);
}

int32_t samplePosition(const MIDIEvent& e, int32_t n)
{
    // The inner max keeps the upper bound from falling below 0, the lower one, which std::clamp
    // does not allow. With n = 64, an offset of 70 gives 63 and -3 gives 0.
    return std::clamp(e.offset, 0, std::max(n - 1, 0));
}

std::string noteLabel(int note)
{
    char text[32];
    std::snprintf(text, sizeof text, "%s Note:%3d", MIDINoteNames::name(uint8_t(note)), note & 0x7F);
    return text;
}

std::string controllerLabel(int controller)
{
    char text[128];
    std::snprintf(text, sizeof text, " CC#%3d : %s", controller & 0x7F, controllerNameTable[controller & 0x7F]);
    return text;
}

namespace {
std::vector<std::string> labels(std::string (*label)(int))
{
    std::vector<std::string> out;
    out.reserve(128);
    for (int k = 0; k < 128; ++k)
        out.push_back(label(k));
    return out;
}
} // namespace

std::vector<std::string> noteLabels()
{
    return labels(noteLabel);
}

std::vector<std::string> controllerLabels()
{
    return labels(controllerLabel);
}

} // namespace midi_table

namespace {

const char* const kFilteredOutput = "Filtered Output";
const char* const kRejectedOutput = "Rejected Output";

} // namespace

using midi_table::samplePosition;

MIDIRoutingFilter::MIDIRoutingFilter(const char* typeId, const char* name, uint8_t kind, Key key, int32_t keys)
    : MIDIRoutingFilter(typeId, name, kind, uint8_t(kind | 0x0F), key, keys)
{
}

MIDIRoutingFilter::MIDIRoutingFilter(const char* typeId, const char* name, uint8_t first, uint8_t last, Key key,
                                     int32_t keys)
    : first_(first), last_(last), key_(key), keys_(keys)
{
    declare(typeId, name);
    pins(SignalMIDI, {""}, {kFilteredOutput, kRejectedOutput});
}

void MIDIRoutingFilter::process()
{
    auto& filtered = midiOutput(0);
    auto& rejected = midiOutput(1);
    // Read once, so it holds for the whole block, whereas the key switches below are read anew for
    // each event.
    const bool othersRejected = param(keys_).flag();
    for (const MIDIEvent& e : midiInput(0)) {
        bool pass = !othersRejected;
        if (e.status >= first_ && e.status <= last_) {
            switch (key_) {
            case Key::Channel:
                pass = param(e.channel()).flag();
                break;
            case Key::Data1:
                // Masking folds a data byte of 133 onto switch 5; the case below rejects such a
                // byte before any lookup instead.
                pass = param(e.data1 & 0x7F).flag();
                break;
            case Key::Data1OrReject:
                pass = e.data1 < 128 && param(e.data1).flag();
                break;
            }
        }
        (pass ? filtered : rejected).push_back(e);
    }
}

MIDIRangeFilter::MIDIRangeFilter(const char* typeId, const char* name, uint8_t kind, int dataByte)
    : MIDIRangeFilter(typeId, name, kind, uint8_t(kind | 0x0F), dataByte)
{
}

MIDIRangeFilter::MIDIRangeFilter(const char* typeId, const char* name, uint8_t first, uint8_t last, int dataByte)
    : first_(first), last_(last), dataByte_(dataByte)
{
    declare(typeId, name);
    pins(SignalMIDI, {""}, {kFilteredOutput, kRejectedOutput});
    param(MinValue, "Min Value").range(0, 127).step(1).decimals(0).value(0).control(Control::Slider);
    param(MaxValue, "Max Value").range(0, 127).step(1).decimals(0).value(127).control(Control::Slider);
}

void MIDIRangeFilter::process()
{
    const int a = param(MinValue).integer();
    const int b = param(MaxValue).integer();
    // Sorting the two limits lets the sliders cross: 90 and 20 still pass 20 to 90.
    const int low = std::min(a, b), high = std::max(a, b);
    for (const MIDIEvent& e : midiInput(0)) {
        const int p = (dataByte_ == 1 ? e.data1 : e.data2) & 0x7F;
        const bool pass = e.status >= first_ && e.status <= last_ && p >= low && p <= high;
        midiOutput(pass ? 0 : 1).push_back(e);
    }
}

MIDITableRemapper::MIDITableRemapper(const char* typeId, const char* name, uint8_t kind, bool byChannel)
    : kind_(kind), byChannel_(byChannel)
{
    declare(typeId, name);
    pins(SignalMIDI, 1, 1);
}

void MIDITableRemapper::declareTable(const std::vector<std::string>& names, const std::vector<std::string>& choices,
                                     const char* cacheName)
{
    // choices must hold at least one entry, because size() is unsigned and 0 - 1 would wrap to a
    // huge range. For the default k to select its own number, choices must also be at least as
    // long as names.
    const double top = double(choices.size() - 1);
    for (size_t k = 0; k < names.size(); ++k)
        param(int(k), names[k])
            .choices(choices)
            .range(0, top)
            .step(1)
            .decimals(0)
            .value(double(k))
            .control(Control::Choice)
            .property("useCachedChoice", "1")
            .property("cachedChoiceName", cacheName);
}

void MIDITableRemapper::process()
{
    auto& out = midiOutput(0);
    for (const MIDIEvent& e : midiInput(0)) {
        MIDIEvent copy = e;
        if (e.kind() == kind_) {
            // With kind_ 0xC0, an event on channel index 3 whose entry holds 9 leaves with status
            // 0xC9; the mask keeps a table value out of the kind bits. In the data 1 branch the
            // status stays as it was.
            if (byChannel_)
                copy.status = uint8_t(kind_ | (param(e.channel()).integer() & 0x0F));
            else
                copy.data1 = uint8_t(std::clamp(param(e.data1 & 0x7F).integer(), 0, 127));
        }
        out.push_back(copy);
    }
}

bool transposeDataBytes(MIDIEvent& e, int32_t number, bool wrapNumber, bool withValue, int32_t value,
                        bool wrapValue)
{
    const int d1 = midi_table::offsetDataByte(e.data1, number, wrapNumber);
    const int d2 = withValue ? midi_table::offsetDataByte(e.data2, value, wrapValue) : e.data2;
    // Both results are known before either is written, so a dropped event is left unmodified.
    // Without a value offset d2 is the untouched data 2 and cannot be negative.
    if (d1 < 0 || d2 < 0)
        return false;
    e.data1 = uint8_t(d1);
    e.data2 = uint8_t(d2);
    return true;
}

MIDIOffsetTransposer::MIDIOffsetTransposer(const char* typeId, const char* name, uint8_t kind, bool withValue)
    : kind_(kind), withValue_(withValue)
{
    declare(typeId, name);
    pins(SignalMIDI, 1, 1);
}

void MIDIOffsetTransposer::process()
{
    const int32_t number = midi_table::offsetOf(param(NumberOffset));
    const bool wrapNumber = param(WrapNumber).flag();
    // Ids 2 and 3 are looked up only when the module has a value offset.
    const int32_t value = withValue_ ? midi_table::offsetOf(param(ValueOffset)) : 0;
    const bool wrapValue = withValue_ && param(WrapValue).flag();
    auto& out = midiOutput(0);
    for (const MIDIEvent& e : midiInput(0)) {
        MIDIEvent copy = e;
        if (e.kind() != kind_ || transposeDataBytes(copy, number, wrapNumber, withValue_, value, wrapValue))
            out.push_back(copy);
    }
}

MIDISampleTransposer::MIDISampleTransposer(const char* typeId, const char* name, uint8_t kind, bool withValue)
    : kind_(kind), withValue_(withValue)
{
    declare(typeId, name);
    if (withValue)
        pins(SignalSample, {"Number transpose [-127, 127]", "Value transpose [-127, 127]"}, {});
    else
        pins(SignalSample, {"Number transpose [-127, 127]"}, {});
    pins(SignalMIDI, 1, 1);
}

void MIDISampleTransposer::process()
{
    const bool wrapNumber = param(WrapNumber).flag();
    const bool wrapValue = withValue_ && param(WrapValue).flag();
    const int32_t n = int32_t(blockSize());
    const Sample* numbers = in(0);
    const Sample* values = withValue_ ? in(1) : nullptr;
    auto& out = midiOutput(0);
    for (const MIDIEvent& e : midiInput(0)) {
        MIDIEvent copy = e;
        // An empty block has no sample to read, so its events pass unshifted. Otherwise the
        // offsets are taken at the event's own sample, so two events in one block can shift
        // differently.
        if (e.kind() == kind_ && n > 0) {
            const int32_t at = samplePosition(e, n);
            const int32_t number = midi_table::sampleToOffset(numbers[at]);
            const int32_t value = values ? midi_table::sampleToOffset(values[at]) : 0;
            if (!transposeDataBytes(copy, number, wrapNumber, withValue_, value, wrapValue))
                continue;
        }
        out.push_back(copy);
    }
}

} // namespace tarvik
