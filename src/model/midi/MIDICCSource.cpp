/*
 * Turns control change events into values or steps of controller parameters, and learns which
 * controller moved and how its data is to be read. handleCCEvents maps an event to channel * 128 +
 * controller, and that one index picks both the parameter and its entry in ccTypes_. Outside
 * learning, applyType acts on the entry; during learning, learns decides whether the event fits
 * the type asked for. createCCParameters has to come first, as it sets the ids that the event and
 * parameter handlers use. preSave and postLoad carry the types through a text property.
 */
#include "model/midi/MIDICCSource.h"

#include "model/parameters/Parameter.h"
#include "util/ConvertClamped.h"

#include <cstdio>
#include <cstdlib>

namespace tarvik {

namespace {

constexpr uint8_t kControlChange = 0xB0;
const char* const kCCTypesKey = "CCTypes";

// Indexed by controller number; the number after each row is that of its first entry. The names
// become part of the parameter names, so an edit here renames parameters. Controllers 32 to 63
// repeat the names of 0 to 31 because they are the low halves of the same controls.
const char* const kControllerNames[128] = {
    "Bank Select", "Modulation wheel", "Breath control", "Undefined",                      // 0
    "Foot controller", "Portamento time", "Data Entry", "Channel Volume",                  // 4
    "Balance", "Undefined", "Pan", "Expression Controller",                                // 8
    "Effect control 1", "Effect control 2", "Undefined", "Undefined",                      // 12
    "General Purpose Controller #1", "General Purpose Controller #2",                      // 16
    "General Purpose Controller #3", "General Purpose Controller #4",                      // 18
    "Undefined", "Undefined", "Undefined", "Undefined", "Undefined", "Undefined",          // 20
    "Undefined", "Undefined", "Undefined", "Undefined", "Undefined", "Undefined",          // 26
    "Bank Select", "Modulation wheel", "Breath control", "Undefined",                      // 32
    "Foot controller", "Portamento time", "Data Entry", "Channel Volume",                  // 36
    "Balance", "Undefined", "Pan", "Expression Controller",                                // 40
    "Effect control 1", "Effect control 2", "Undefined", "Undefined",                      // 44
    "General Purpose Controller #1", "General Purpose Controller #2",                      // 48
    "General Purpose Controller #3", "General Purpose Controller #4",                      // 50
    "Undefined", "Undefined", "Undefined", "Undefined", "Undefined", "Undefined",          // 52
    "Undefined", "Undefined", "Undefined", "Undefined", "Undefined", "Undefined",          // 58
    "Damper pedal on/off (Sustain)", "Portamento on/off", "Sustenuto on/off",              // 64
    "Soft pedal on/off", "Legato Footswitch", "Hold",                                      // 67
    "Sound Controller 1 (Sound Variation)", "Sound Controller 2 (Timbre)",                 // 70
    "Sound Controller 3 (Release Time)", "Sound Controller 4 (Attack Time)",               // 72
    "Sound Controller 5 (Brightness)", "Sound Controller 6", "Sound Controller 7",          // 74
    "Sound Controller 8", "Sound Controller 9", "Sound Controller 10",                      // 77
    "General Purpose Controller #5", "General Purpose Controller #6",                      // 80
    "General Purpose Controller #7", "General Purpose Controller #8",                      // 82
    "Portamento Control", "Undefined", "Undefined", "Undefined", "Undefined",              // 84
    "Undefined", "Undefined",                                                              // 89
    "Effects 1 Depth", "Effects 2 Depth", "Effects 3 Depth", "Effects 4 Depth",            // 91
    "Effects 5 Depth", "Data entry", "Data entry",                                         // 95
    "Non-Registered Parameter Number", "Non-Registered Parameter Number",                  // 98
    "Registered Parameter", "Registered Parameter",                                        // 100
    "Undefined", "Undefined", "Undefined", "Undefined", "Undefined", "Undefined",          // 102
    "Undefined", "Undefined", "Undefined", "Undefined", "Undefined", "Undefined",          // 108
    "Undefined", "Undefined", "Undefined", "Undefined", "Undefined", "Undefined",          // 114
    "All Sound Off", "Reset All Controllers", "Local control on/off", "All notes off",     // 120
    "Omni mode off (+ all notes off)", "Omni mode on (+ all notes off)",                   // 124
    "Poly mode on/off (+ all notes off)", "Poly mode on (incl mono=off +all notes off)",   // 126
};

// The order follows the CCType values, which serve as the index.
const char* const kCCTypeLabels[MIDICCSource::kCCTypeCount] = {
    "Absolute (7 bit)", "Relative (2nd complement)", "Relative (binary offset)",
    "Relative (MSB)", "Absolute (14 bit)",
};

bool isControlChange(const MIDIEvent& e)
{
    return e.kind() == kControlChange;
}

// The next event is the low half of a 14-bit pair for controller c: the
// same channel's controller c + 32.
bool pairedWithNext(const std::vector<MIDIEvent>& events, size_t i, int c)
{
    // For controller 7 the next event must be controller 39 on the same channel. Only direct
    // neighbours in one block pair up, so the last event of a block has no partner.
    return i + 1 < events.size() && isControlChange(events[i + 1]) &&
           events[i + 1].channel() == events[i].channel() && (events[i + 1].data1 & 0x7F) == c + 32;
}

} // namespace

MIDICCSource::MIDICCSource()
{
    for (auto& type : ccTypes_)
        type.store(0, std::memory_order_relaxed);
}

const char* MIDICCSource::controllerName(int32_t controller)
{
    return controller >= 0 && controller < 128 ? kControllerNames[controller] : "";
}

const char* MIDICCSource::ccTypeLabel(int32_t type)
{
    return type >= 0 && type < kCCTypeCount ? kCCTypeLabels[type] : "";
}

int32_t MIDICCSource::getCCType(int32_t index) const
{
    // An index out of range reads as 0, which is Absolute7Bit.
    if (index < 0 || index >= kControllerCount)
        return 0;
    return ccTypes_[index].load(std::memory_order_relaxed);
}

void MIDICCSource::setCCType(int32_t index, int32_t type)
{
    // Only the index is checked. A type without a case in applyType leaves its parameter unmoved.
    if (index >= 0 && index < kControllerCount)
        ccTypes_[index].store(type, std::memory_order_relaxed);
}

void MIDICCSource::setLearnCCType(int32_t type)
{
    learnCCType_.store(type, std::memory_order_relaxed);
}

void MIDICCSource::createCCParameters(int32_t base)
{
    parametersCreated_ = true;
    baseId_ = base;
    const std::string channelWord = "Channel ";
    char name[160];
    for (int channel = 0; channel < 16; ++channel) {
        for (int controller = 0; controller < 128; ++controller) {
            // Controller 7 on the first channel becomes "CC_007 Channel Volume Channel  01", with
            // two spaces before the number: one from channelWord, one from the format. Channels
            // count from 0 in ids and from 1 in names.
            std::snprintf(name, sizeof name, "CC_%03d %s %s %02d", controller,
                          kControllerNames[controller], channelWord.c_str(), channel + 1);
            // Controller 7 on the second channel gets 1 * 128 + 7 = 135. handleCCEvents repeats
            // this formula, so the two must change together.
            const int index = channel * 128 + controller;
            auto* p = new Parameter(this, base + index, name, 0.0, 0.0, 1.0, 0.01, 0, true, "", 0,
                                    Parameter::CurveLinear);
            // Controller movements are neither saved nor mark the patch modified.
            p->setSaveable(false);
            // A parameter that was refused still belongs to this method and is freed here.
            if (!addParameter(p))
                delete p;
            ccTypes_[index].store(0, std::memory_order_relaxed);
        }
    }
    // The last controller has index 15 * 128 + 127 = 2047, so this is the first free id after
    // them.
    assumeChannel1Id_ = base + kControllerCount;
    auto* assume = new Parameter(this, assumeChannel1Id_, "Assume Channel 1", false, 2, true);
    if (!addParameter(assume))
        delete assume;
}

void MIDICCSource::applyAbsolute7(Parameter* p, int d)
{
    // Maps 0..127 onto the parameter's 0..1 range: 127 gives 1.0, 64 about 0.504.
    setParameterFloat(p, static_cast<float>(d) * (1.0f / 127.0f));
    fireParameterUpdate(p, true);
}

void MIDICCSource::applyType(Parameter* p, int32_t type, const std::vector<MIDIEvent>& events,
                             size_t i)
{
    const int c = events[i].data1 & 0x7F;
    const int d = events[i].data2 & 0x7F;
    switch (type) {
    case Absolute7Bit:
        applyAbsolute7(p, d);
        break;
    // Data is a signed 7-bit number: 1 steps up by 1, 127 steps down by 128 - 127 = 1, and 64 is
    // the largest step down, 64.
    case RelativeTwosComplement:
        if (d <= 63)
            fireParameterStepUp(p, d);
        else
            fireParameterStepDown(p, 128 - d);
        break;
    // Data is the step plus 64: 65 steps up by 1, 63 steps down by 1, and 64 is a step down by
    // nothing.
    case RelativeBinaryOffset:
        if (d >= 65)
            fireParameterStepUp(p, d - 64);
        else
            fireParameterStepDown(p, 64 - d);
        break;
    // Bit 6 gives the direction and the lower bits the size: 3 steps up by 3, 67 steps down by 3.
    case RelativeMSB:
        // 64 is the sign bit alone: a step down by nothing.
        if (d <= 63)
            fireParameterStepUp(p, d);
        else
            fireParameterStepDown(p, d - 64);
        break;
    case Absolute14Bit:
        // The partner is not consumed: it is handled on its own afterwards.
        if (pairedWithNext(events, i, c)) {
            const int low = events[i + 1].data2 & 0x7F;
            setParameterDouble(p, (d * 128 + low) / 16383.0);
            fireParameterUpdate(p, true);
        }
        break;
    default:
        break;
    }
}

// For the relative types only a single step up or down counts as a match, each in its own
// encoding. A control turned fast enough to send larger steps is not learnt until it sends a step
// of one.
bool MIDICCSource::learns(int32_t type, const std::vector<MIDIEvent>& events, size_t i) const
{
    const int c = events[i].data1 & 0x7F;
    const int d = events[i].data2 & 0x7F;
    switch (type) {
    case Absolute7Bit:
        return true;
    case RelativeTwosComplement:
        return d == 1 || d == 127;
    case RelativeBinaryOffset:
        return d == 63 || d == 65;
    case RelativeMSB:
        return d == 1 || d == 65;
    case Absolute14Bit:
        // Only controllers 0 to 31 have a low half 32 above them in MIDI, so a low half cannot be
        // learnt as a 14-bit control itself.
        return c <= 31 && pairedWithNext(events, i, c);
    default:
        return false;
    }
}

void MIDICCSource::handleCCEvents(const std::vector<MIDIEvent>& events)
{
    for (size_t i = 0; i < events.size(); ++i) {
        const MIDIEvent& e = events[i];
        if (!isControlChange(e))
            continue;
        const int c = e.data1 & 0x7F;
        // With the switch on, the channel is ignored: controller 7 on the second channel lands on
        // index 7, not 135, for its type as well as its parameter.
        const int index = assumeChannel1_.load(std::memory_order_relaxed) ? c : e.channel() * 128 + c;
        Parameter* p = getParameter(baseId_ + index);
        if (!p)
            continue;
        if (!isLearning()) {
            applyType(p, ccTypes_[index].load(std::memory_order_relaxed), events, i);
            continue;
        }
        const int32_t learnType = learnCCType_.load(std::memory_order_relaxed);
        // Once an id is recorded, it waits for the poll, and further events leave the types alone.
        // The event that is learnt does not move its parameter.
        if (getLearnedParameterId() == -1 && learns(learnType, events, i)) {
            ccTypes_[index].store(learnType, std::memory_order_relaxed);
            if (recordFirstLearnedParameter(baseId_ + index))
                continue;
        }
        // While learning, whatever is not learnt moves its controller as absolute.
        applyAbsolute7(p, e.data2 & 0x7F);
    }
}

void MIDICCSource::preSave()
{
    std::string text;
    for (int32_t index = 0; index < kControllerCount; ++index) {
        const int32_t type = ccTypes_[index].load(std::memory_order_relaxed);
        // Type 0 is the default and is left out. With controller index 7 at type 4 and index 135
        // at type 1 the text is "7,4,135,1".
        if (type == 0)
            continue;
        if (!text.empty())
            text += ',';
        text += std::to_string(index) + "," + std::to_string(type);
    }
    // Types all back to 0: a property left from an earlier save would bring
    // the old types back on load.
    if (text.empty())
        removeProperty(kCCTypesKey);
    else
        setProperty(kCCTypesKey, text);
}

void MIDICCSource::postLoad()
{
    Nodlet::postLoad();
    if (!hasProperty(kCCTypesKey))
        return;
    const std::string text = getProperty(kCCTypesKey);
    std::vector<std::string> fields;
    size_t start = 0;
    while (true) {
        size_t comma = text.find(',', start);
        // At the last field comma is npos; the count is then far larger than what remains, and
        // substr cuts it to the end of the text.
        fields.push_back(text.substr(start, comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    // strtol saturates at the limits of long, which on some platforms is wider than 32 bits; the
    // clamp covers that difference.
    auto parse = [](const std::string& field) {
        return *convertClamped<int32_t>(std::strtol(field.c_str(), nullptr, 10));
    };
    // Fields are taken in pairs, and a last one without a partner is ignored. Indexes that are not
    // listed keep the type they have.
    for (size_t i = 0; i + 1 < fields.size(); i += 2) {
        const int32_t index = parse(fields[i]);
        if (index < 0 || index >= kControllerCount)
            continue;
        ccTypes_[index].store(parse(fields[i + 1]), std::memory_order_relaxed);
    }
}

void MIDICCSource::parameterChanged(int id, Parameter* parameter)
{
    Nodlet::parameterChanged(id, parameter);
    // Before createCCParameters has run, assumeChannel1Id_ is still 0 and would match a change of
    // id 0; the flag rules that out. AllParameters has to pass as well, since a change of
    // everything includes the switch.
    if (!parametersCreated_ || (id != AllParameters && id != assumeChannel1Id_))
        return;
    if (Parameter* assume = getParameter(assumeChannel1Id_)) {
        bool on = false;
        assume->getValue(on);
        assumeChannel1_.store(on, std::memory_order_relaxed);
    }
}

} // namespace tarvik
