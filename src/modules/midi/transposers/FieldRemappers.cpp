/*
 * Rewrites parts of MIDI messages as they pass from input to output, in order. Three remappers
 * only configure a shared base with a kind mask, a field and choice texts, and the base's process
 * does the work. The controller type remapper turns each value into a step and direction, updates
 * a tracked absolute value and writes the target encoding. Outside changes reach its processing
 * through two atomics; its own are announced by a module command.
 */
#include "modules/midi/transposers/FieldRemappers.h"

#include "model/parameters/Parameter.h"
#include "model/tables/MIDIControllerNames.h"
#include "modules/common/SwitcherSelection.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace tarvik {

namespace field_remappers {

template <typename Make>
std::vector<std::string> choiceTexts(int count, Make make)
{
    std::vector<std::string> texts;
    char text[96];
    for (int k = 0; k < count; ++k) {
        make(text, sizeof text, k);
        texts.emplace_back(text);
    }
    return texts;
}

// Moves the kind's high nibble down to a bit number: 0x90 gives bit 9, or 0x0200, and 0x80 to 0xE0
// together fill 0x7F00.
constexpr uint16_t kindBit(int kind)
{
    return uint16_t(1u << ((kind >> 4) & 0x0F));
}

} // namespace field_remappers

// Single-value remappers

MIDIFieldRemapper::MIDIFieldRemapper(const char* typeId, const char* name, uint16_t kinds, Field field,
                                     const std::vector<std::string>& choices)
    : kinds_(kinds), field_(field)
{
    declare(typeId, name);
    pins(SignalMIDI, 1, 1);
    param(RemapTo, "Remap To").choices(choices).value(0).curve(Parameter::CurveLinear);
}

void MIDIFieldRemapper::process()
{
    // The choice index itself is the value written, so the channel shown as 5 is index 4 and turns
    // status 0x93 into 0x94.
    const int target = param(RemapTo).integer();
    auto& out = midiOutput(0);
    for (const MIDIEvent& e : midiInput(0)) {
        MIDIEvent copy = e;
        if (e.isChannelMessage() && (kinds_ & field_remappers::kindBit(e.kind()))) {
            if (field_ == Field::Channel)
                copy.status = uint8_t(e.kind() | (target & 0x0F));
            else
                copy.data1 = uint8_t(std::clamp(target, 0, 127));
        }
        out.push_back(copy);
    }
}

MIDIChannelRemapper::MIDIChannelRemapper()
    : MIDIFieldRemapper(kTypeId, "Channel Remapper", 0x7F00, Field::Channel,
                        field_remappers::choiceTexts(16, [](char* t, size_t n, int k) { std::snprintf(t, n, "%d", k + 1); }))
{
}

MIDINoteRemapper::MIDINoteRemapper()
    : MIDIFieldRemapper(kTypeId, "Note Remapper", field_remappers::kindBit(0x80) | field_remappers::kindBit(0x90),
                        Field::Data1, field_remappers::choiceTexts(128, [](char* t, size_t n, int k) {
                            std::snprintf(t, n, "%s Note: %3d", MIDINoteNames::name(uint8_t(k)), k);
                        }))
{
}

MIDICCRemapper::MIDICCRemapper()
    : MIDIFieldRemapper(kTypeId, "CC Remapper", field_remappers::kindBit(0xB0), Field::Data1,
                        field_remappers::choiceTexts(128, [](char* t, size_t n, int k) {
                            std::snprintf(t, n, " CC#%3d : %s", k, controllerNameTable[k]);
                        }))
{
}

// Controller type remapper

MIDICCTypeRemapper::MIDICCTypeRemapper()
{
    declare(kTypeId, "CC Type Remapper");
    pins(SignalMIDI, 1, 1);
    const std::vector<std::string> encodings = {"Absolute (7 bit)", "Relative (2nd complement)",
                                                "Relative (binary offset)", "Relative (MSB)"};
    param(RemapTypeFrom, "Remap Type From").choices(encodings).value(0);
    param(RemapTypeTo, "Remap Type To").choices(encodings).value(0);
    param(CurrentValue, "Current Value").range(0, 127).step(0.01).decimals(0).value(0).control(Control::TextBox);
    current_ = getParameter(CurrentValue);
}

// A value set by hand is sent; one read with the rest is only reloaded.
void MIDICCTypeRemapper::parameterChanged(int id, Parameter* p)
{
    DeclaredNodlet::parameterChanged(id, p);
    if (!changed(id, CurrentValue))
        return;
    // The value is stored before the request is raised with release order, so a block that
    // acquires the request also sees the value.
    requested_.store(std::clamp(param(CurrentValue).integer(), 0, 127), std::memory_order_relaxed);
    // A reload must not replace a Send still waiting, or the change set by hand would never go
    // out.
    if (id == CurrentValue)
        request_.store(Send, std::memory_order_release);
    else if (request_.load(std::memory_order_relaxed) != Send)
        request_.store(Reload, std::memory_order_release);
}

// One step down is 127 in two's complement, 63 in binary offset and 65 in sign bit. The byte 64
// differs most: 64 down, no movement and 64 up, in that order.
void MIDICCTypeRemapper::decode(int encoding, int value, int& step, bool& rising)
{
    const int v = value & 0x7F;
    switch (encoding) {
    case TwosComplement:
        rising = v <= 63;
        step = rising ? v : 128 - v;
        break;
    case BinaryOffset:
        rising = v >= 65;
        step = rising ? v - 64 : 64 - v;
        break;
    default:  // sign bit
        rising = v <= 64;
        step = rising ? v : v - 64;
        break;
    }
}

uint8_t MIDICCTypeRemapper::encode(int encoding, int step, bool rising)
{
    switch (encoding) {
    case TwosComplement:
        if (rising)
            return uint8_t(std::min(step, 63));
        // Step 0 is caught first because 128 - 0 would not fit in seven bits; one step down gives
        // 127, and 64 or more give 64.
        return step == 0 ? 0 : uint8_t(128 - std::min(step, 64));
    case BinaryOffset:
        return uint8_t(rising ? 64 + std::min(step, 63) : 64 - std::min(step, 64));
    default:  // sign bit
        return uint8_t(rising ? std::min(step, 64) : 64 + std::min(step, 63));
    }
}

// An absolute target ignores step and direction and sends tracked_, so process updates tracked_
// before calling this.
uint8_t MIDICCTypeRemapper::outgoing(int target, int step, bool rising) const
{
    return target == Absolute ? uint8_t(tracked_) : encode(target, step, rising);
}

void MIDICCTypeRemapper::publishTracked()
{
    if (!current_)
        return;
    current_->setValue(double(tracked_));
    announcer_.mark(CurrentValue);
    if (announcer_.shouldPost())
        queueModuleCommand(*this, ParameterAnnouncer::kCommand);
}

// Handles the command queued by publishTracked: each id taken from the announcer has its current
// value read back, set again and reported. Other commands go to the base class.
bool MIDICCTypeRemapper::executeCommand(const std::string& command, const std::string& argument)
{
    if (command != ParameterAnnouncer::kCommand)
        return DeclaredNodlet::executeCommand(command, argument);
    announcer_.take([this](int32_t id) {
        Parameter* p = getParameter(id);
        if (!p)
            return;
        setParameterInt(p, param(id).integer());
        fireParameterUpdate(p, false);
    });
    return true;
}

void MIDICCTypeRemapper::process()
{
    const int source = param(RemapTypeFrom).integer();
    const int target = std::clamp(param(RemapTypeTo).integer(), 0, 3);
    auto& out = midiOutput(0);

    // Exchanging with None consumes the request, so a change is not sent again in the next block.
    const int request = request_.exchange(None, std::memory_order_acquire);
    if (request != None) {
        // The old value is kept to express the change as a step: going from 60 to 64, a binary
        // offset target gets 68 and an absolute one 64.
        const int previous = tracked_;
        tracked_ = requested_.load(std::memory_order_relaxed);
        if (request == Send && last_.status != 0) {
            MIDIEvent change = last_;
            change.offset = 0;
            change.data2 = outgoing(target, std::abs(tracked_ - previous), tracked_ > previous);
            out.push_back(change);
        }
    }

    for (const MIDIEvent& e : midiInput(0)) {
        if (e.kind() != 0xB0 || source < Absolute || source > SignBit) {
            out.push_back(e);
            continue;
        }
        last_ = e;
        const int v = e.data2 & 0x7F;
        int step = 0;
        bool rising = false;
        // An absolute byte carries no step, so it is measured from the tracked value: 50 after 60
        // is ten down, which a sign bit target receives as 74.
        if (source == Absolute) {
            step = std::abs(v - tracked_);
            rising = v > tracked_;
            tracked_ = v;
        } else {
            decode(source, v, step, rising);
            // A move that would leave 0..127 is dropped whole: 3 up from 126 leaves 126, though a
            // relative target in another encoding still gets the step.
            const int moved = tracked_ + (rising ? step : -step);
            if (moved >= 0 && moved <= 127)
                tracked_ = moved;
        }
        publishTracked();
        MIDIEvent copy = e;
        if (target != source)
            copy.data2 = outgoing(target, step, rising);
        out.push_back(copy);
    }
}

} // namespace tarvik
