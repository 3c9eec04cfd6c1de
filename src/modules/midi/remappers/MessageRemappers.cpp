/*
 * Turns MIDI channel messages of one kind into another, event by event, from the module's input to
 * its output. The first module picks a conversion by the kind of the incoming message: notes,
 * control changes and key aftertouch share fromVoice, program changes go to fromProgram, and
 * channel pressure and pitch bends are handled in process itself. The second looks one data byte
 * up in 128 parameters and sends the result as a pitch bend. Both build their messages with made;
 * the only state kept between blocks is the last program note of each channel.
 */
#include "modules/midi/remappers/MessageRemappers.h"

#include <cstdio>
#include <string>

namespace tarvik {
namespace message_remappers {

// Stores the bytes as given, so callers mask data to 0..127 and put the channel into the low four
// bits of the status.
MIDIEvent made(uint8_t status, uint8_t data1, uint8_t data2, int32_t offset)
{
    MIDIEvent e;
    e.status = status;
    e.data1 = data1;
    e.data2 = data2;
    e.offset = offset;
    return e;
}

// A 7-bit value spread over the 14 bits of a pitch bend (127: the top).
MIDIEvent widened(uint8_t channel, int x, int32_t offset)
{
    // Multiplying by 129 puts x into both halves of the 14-bit value, since x * 129 is x * 128 +
    // x. So 64 gives 8256, sent as 64 and 64, and 127 gives 16383. Float holds all these products
    // exactly.
    const int w = int(float(x) * 129.0f);
    return made(uint8_t(0xE0 | channel), uint8_t(w & 0x7F), uint8_t((w >> 7) & 0x7F), offset);
}

// A pitch bend's 14-bit value narrowed to 7 bits (the centre gives 64).
uint8_t narrowed(int bend)
{
    // The factor is 1/129, the inverse of widened, and adding 0.5 rounds to nearest. The centre
    // 8192 gives 63.504 + 0.5, cut to 64, and 16383 gives 127.5, cut to 127, so a widened value
    // comes back unchanged.
    return uint8_t(int(bend * 0.007751937984496124 + 0.5) & 0x7F);
}

// A note of velocity w: a release of the note first (one sample earlier)
// unless w is 0, which sends the release alone.
void emitNote(uint8_t channel, uint8_t note, uint8_t velocity, int32_t t, std::vector<MIDIEvent>& out)
{
    const uint8_t status = uint8_t(0x90 | channel);
    if (velocity == 0) {
        out.push_back(made(status, note, 0, t));
        return;
    }
    // The release must come before the note-on, and offsets cannot go below 0. At t = 10 they land
    // on 9 and 10; at t = 0 the release takes 0 and the note-on moves to 1 instead.
    out.push_back(made(status, note, 0, t > 0 ? t - 1 : 0));
    out.push_back(made(status, note, velocity, t > 0 ? t : 1));
}

void choiceParam(DeclaredNodlet::Declaration&& d, std::vector<std::string> choices, int value)
{
    d.choices(std::move(choices)).value(value).step(1).unit("").decimals(0).curve(Parameter::CurveLinear)
        .control(Control::Choice).visible(true).remote(true);
}

// The order is the contract: the index of a text is the mode number that fromVoice switches on, so
// an entry added or moved here needs the same change there.
std::vector<std::string> voiceChoices(const std::string& kind, const std::string& number, const std::string& value)
{
    return {"Note",
            "CC",
            "Aftertouch",
            kind + " " + number + " to Program Change",
            kind + " " + value + " to Program Change",
            kind + " " + number + " to Pitchbend",
            kind + " " + value + " to Pitchbend",
            kind + " " + number + " to Channel Pressure",
            kind + " " + value + " to Channel Pressure",
            kind + " (" + number + " and " + value + " Swapped)"};
}

} // namespace message_remappers

MIDIMessageRemapper::MIDIMessageRemapper()
{
    using namespace message_remappers;
    declare(kTypeId, "Multi Message Remapper");
    pins(SignalMIDI, 1, 1);
    // The array has no initializer of its own, and 0 would count as a sounding note 0.
    lastProgramNote_.fill(-1);
    // Each default picks the choice that keeps the message kind as it is, so a new module passes
    // channel messages through unchanged until a choice is altered.
    choiceParam(param(NoteMode, "Note"), voiceChoices("Note", "Number", "Velocity"), 0);
    choiceParam(param(CCMode, "CC"), voiceChoices("CC", "Number", "Value"), 1);
    choiceParam(param(AftertouchMode, "Aftertouch"), voiceChoices("Aftertouch", "Number", "Value"), 2);
    choiceParam(param(ProgramMode, "Program Change"),
                {"Program Change", "Channel Pressure", "Pitchbend", "Note", "Bank Select MSB", "Bank Select LSB"}, 0);
    choiceParam(param(PitchbendMode, "Pitchbend"),
                {"Program Change", "Channel Pressure", "Pitchbend", "CC #0 7bit", "CC #0 14bit"}, 2);
    choiceParam(param(PressureMode, "Channel Pressure"), {"Program Change", "Channel Pressure", "Pitchbend"}, 1);
}

// Converts a message with two data bytes; n is the note or controller number and v the velocity or
// value. A note-off counts as velocity 0, so as a control change (mode 1) it sends value 0 and
// ends what the note-on's velocity started. A mode outside 0..9 sends nothing.
void MIDIMessageRemapper::fromVoice(const MIDIEvent& e, int mode, uint8_t kind, std::vector<MIDIEvent>& out)
{
    using namespace message_remappers;
    const uint8_t c = e.channel();
    const uint8_t n = e.data1 & 0x7F;
    const uint8_t v = kind == 0x80 ? 0 : uint8_t(e.data2 & 0x7F);
    const int32_t t = e.offset;
    const bool note = kind == 0x80 || kind == 0x90;
    // The mode that leaves this kind as it is.
    const int own = note ? 0 : kind == 0xB0 ? 1 : 2;
    // Passing the event itself, not a rebuilt one, keeps a note-off a note-off with its release
    // velocity; emitNote would send a note-on of velocity 0.
    if (mode == own) {
        out.push_back(e);
        return;
    }
    switch (mode) {
    // A control change 60 of value 100 becomes a release and a note-on of note 60 at velocity 100;
    // value 0 becomes the release alone.
    case 0: emitNote(c, n, v, t, out); break;
    case 1: out.push_back(made(uint8_t(0xB0 | c), n, v, t)); break;
    case 2: out.push_back(made(uint8_t(0xA0 | c), n, v, t)); break;
    case 3: out.push_back(made(uint8_t(0xC0 | c), n, 0, t)); break;
    case 4: out.push_back(made(uint8_t(0xC0 | c), v, 0, t)); break;
    case 5: out.push_back(widened(c, n, t)); break;
    case 6: out.push_back(widened(c, v, t)); break;
    case 7: out.push_back(made(uint8_t(0xD0 | c), n, 0, t)); break;
    case 8: out.push_back(made(uint8_t(0xD0 | c), v, 0, t)); break;
    case 9:
        if (note)
            emitNote(c, v, n, t, out);
        else
            out.push_back(made(uint8_t(kind | c), v, n, t));
        break;
    default: break;
    }
}

// Converts a program change, whose only data byte is the program number p. As a note it sounds at
// full velocity and is held until the next program change on the same channel, because nothing
// else here releases it.
void MIDIMessageRemapper::fromProgram(const MIDIEvent& e, int mode, std::vector<MIDIEvent>& out)
{
    using namespace message_remappers;
    const uint8_t c = e.channel();
    const uint8_t p = e.data1 & 0x7F;
    const int32_t t = e.offset;
    switch (mode) {
    case 0: out.push_back(e); break;
    case 1: out.push_back(made(uint8_t(0xD0 | c), p, 0, t)); break;
    case 2: out.push_back(widened(c, p, t)); break;
    case 3: {
        // Each channel releases the note its own previous program sounded.
        int32_t& last = lastProgramNote_[c];
        int32_t at = t;
        // Program 5 and then program 9 at offset 10 give the release of note 5 at 9 and note 9 at
        // 10. The first program of a channel has nothing to release and keeps its offset. The same
        // program sent twice is released and struck again.
        if (last != -1) {
            out.push_back(made(uint8_t(0x90 | c), uint8_t(last), 0, t > 0 ? t - 1 : 0));
            at = t > 0 ? t : 1;
        }
        out.push_back(made(uint8_t(0x90 | c), p, 127, at));
        last = p;
        break;
    }
    case 4: out.push_back(made(uint8_t(0xB0 | c), 0, p, t)); break;
    case 5: out.push_back(made(uint8_t(0xB0 | c), 32, p, t)); break;
    default: break;
    }
}

void MIDIMessageRemapper::process()
{
    using namespace message_remappers;
    auto& out = midiOutput(0);
    for (const MIDIEvent& e : midiInput(0)) {
        const uint8_t kind = e.kind();
        const uint8_t c = e.channel();
        const int32_t t = e.offset;
        switch (kind) {
        case 0x80:
        case 0x90: fromVoice(e, param(NoteMode).integer(), kind, out); break;
        case 0xA0: fromVoice(e, param(AftertouchMode).integer(), kind, out); break;
        case 0xB0: fromVoice(e, param(CCMode).integer(), kind, out); break;
        case 0xC0: fromProgram(e, param(ProgramMode).integer(), out); break;
        case 0xD0: {
            const uint8_t x = e.data1 & 0x7F;
            switch (param(PressureMode).integer()) {
            case 0: out.push_back(made(uint8_t(0xC0 | c), x, 0, t)); break;
            case 1: out.push_back(e); break;
            case 2: out.push_back(widened(c, x, t)); break;
            default: break;
            }
            break;
        }
        case 0xE0: {
            // The second data byte holds the upper seven bits. This 7-bit form serves modes 0, 1
            // and 3 only; modes 2 and 4 keep the full 14 bits.
            const uint8_t r = narrowed(((e.data2 & 0x7F) << 7) | (e.data1 & 0x7F));
            switch (param(PitchbendMode).integer()) {
            case 0: out.push_back(made(uint8_t(0xC0 | c), r, 0, t)); break;
            case 1: out.push_back(made(uint8_t(0xD0 | c), r, 0, t)); break;
            case 2: out.push_back(e); break;
            case 3: out.push_back(made(uint8_t(0xB0 | c), 0, r, t)); break;
            case 4:
                // Controllers 0 and 32 are the high and low half of one 14-bit controller, high
                // half first. The centre, 8192, goes out as 64 and then 0.
                out.push_back(made(uint8_t(0xB0 | c), 0, e.data2 & 0x7F, t));
                out.push_back(made(uint8_t(0xB0 | c), 32, e.data1 & 0x7F, t));
                break;
            default: break;
            }
            break;
        }
        default: break;  // system messages are not passed on
        }
    }
}

MIDIMessageRemapperToPitchbend::MIDIMessageRemapperToPitchbend()
{
    using namespace message_remappers;
    declare(kTypeId, "Message To Pitchbend");
    pins(SignalMIDI, 1, 1);
    choiceParam(param(Source, "Source"),
                {"Note Number", "Note Velocity", "CC Number", "CC Value", "Aftertouch Number", "Aftertouch Value",
                 "Program Change", "Channel Pressure"},
                0);
    char name[32];
    for (int n = 0; n < 128; ++n) {
        std::snprintf(name, sizeof name, "Value for %3d", n);
        // Parameter 0 is the source choice, so the entry for value n has id n + 1. The defaults
        // form a straight line in steps of 128: 0 gives -8192, 64 gives 0 (no bend) and 127 gives
        // 8064.
        intParam(n + 1, name)
            .range(-8192, 8191)
            .value((n - 64) * 128)
            .unit("")
            .curve(Parameter::CurveIntegerSteps)
            .control(Control::Slider)
            .visible(true)
            .remote(true);
    }
}

void MIDIMessageRemapperToPitchbend::process()
{
    using namespace message_remappers;
    const int source = param(Source).integer();
    auto& out = midiOutput(0);
    for (const MIDIEvent& e : midiInput(0)) {
        // Stays -1 when the message kind does not carry the chosen source field, and such an event
        // is dropped below. The source choices are listed in the order of SourceKind.
        int byte = -1;
        switch (e.kind()) {
        case 0x80:
        case 0x90: byte = source == NoteNumber ? e.data1 : source == NoteVelocity ? e.data2 : -1; break;
        case 0xA0: byte = source == AftertouchNumber ? e.data1 : source == AftertouchValue ? e.data2 : -1; break;
        case 0xB0: byte = source == CCNumber ? e.data1 : source == CCValue ? e.data2 : -1; break;
        case 0xC0: byte = source == Program ? e.data1 : -1; break;
        case 0xD0: byte = source == Pressure ? e.data1 : -1; break;
        default: break;
        }
        if (byte < 0)
            continue;
        // Moves the signed entry to the unsigned 14-bit scale, so 0 becomes 8192, sent as 0 and
        // 64. The sum is 64-bit and clamped because an entry outside its declared range would
        // otherwise overflow or spill out of the two data bytes.
        const int64_t v = int64_t(param(1 + (byte & 0x7F)).integer()) + 8192;
        const int bend = v < 0 ? 0 : v > 16383 ? 16383 : static_cast<int>(v);
        out.push_back(made(uint8_t(0xE0 | e.channel()), uint8_t(bend & 0x7F), uint8_t(bend >> 7), e.offset));
    }
}

} // namespace tarvik
