/*
 * Replaces controller, note or channel numbers through a table of up to 128 entries. Each
 * constructor declares one choice parameter per entry; parameterChanged copies a changed choice
 * into the atomic table, and process reads only that table while rewriting a copy of each event.
 * The note remapper also carries a change over to the same note in other octaves, by setting their
 * parameters in turn.
 */
#include "modules/midi/remappers/MultiRemappers.h"

#include "modules/midi/filters/MIDITableFamily.h"

#include <cstdio>

namespace tarvik {
namespace multi_remappers {

template <typename... Args>
std::string format(const char* pattern, Args... args)
{
    // Text beyond 127 characters is cut off. The arguments must match the pattern's conversions,
    // as nothing checks a pattern passed at run time.
    char text[128];
    std::snprintf(text, sizeof text, pattern, args...);
    return text;
}

template <typename Make>
std::vector<std::string> texts(int count, Make make)
{
    std::vector<std::string> out;
    out.reserve(size_t(count));
    for (int k = 0; k < count; ++k)
        out.push_back(make(k));
    return out;
}

std::string channelText(int k)
{
    return format("Channel:%2d", k + 1);
}

} // namespace multi_remappers

void TableRemapper::declareEntries(const std::vector<std::string>& names, const std::vector<std::string>& choices,
                                   const char* listKey)
{
    // At most 128 names fit the table. Ids from size_ upwards stay free for a subclass's own
    // parameters, as OctaveLink at 128 is.
    size_ = int(names.size());
    for (int n = 0; n < size_; ++n) {
        // Each entry starts out mapping to itself, so the table agrees with the parameter defaults
        // before any change arrives.
        table_[size_t(n)].store(uint8_t(n), std::memory_order_relaxed);
        param(n, names[size_t(n)])
            .choices(choices)
            .value(n)
            .step(1)
            .unit("")
            .decimals(0)
            .curve(Parameter::CurveLinear)
            .visible(true)
            .remote(true)
            .property("useCachedChoice", "1")
            .property("cachedChoiceName", listKey);
    }
}

void TableRemapper::declareValueEntries(const char* namePattern)
{
    using namespace multi_remappers;
    declareEntries(texts(128, [namePattern](int v) { return format(namePattern, v); }),
                   texts(128, [](int v) { return format("%3d", v); }), "0127");
}

void TableRemapper::parameterChanged(int id, Parameter* p)
{
    DeclaredNodlet::parameterChanged(id, p);
    if (id == AllParameters) {
        // A full refresh takes the values as they are and does not call entryChanged, so octave
        // links do not overwrite entries that were set one by one.
        for (int n = 0; n < size_; ++n)
            table_[size_t(n)].store(uint8_t(param(n).integer() & 0x7F), std::memory_order_relaxed);
        return;
    }
    if (id < 0 || id >= size_)
        return;
    const int value = param(id).integer();
    // The table gets the masked value, while entryChanged receives the raw one.
    table_[size_t(id)].store(uint8_t(value & 0x7F), std::memory_order_relaxed);
    entryChanged(id, value);
}

MIDICCRemapperMulti::MIDICCRemapperMulti()
{
    using namespace multi_remappers;
    declare(kTypeId, "Multi CC Remapper");
    pins(SignalMIDI, 1, 1);
    declareEntries(texts(128, [](int n) { return format(" CC#%3d", n); }),
                   midi_table::controllerLabels(), "MIDICCs");
}

void MIDICCRemapperMulti::process()
{
    remapEach([this](MIDIEvent& e) {
        if (e.kind() == 0xB0)
            e.data1 = entry(e.data1);
    });
}

MIDINoteRemapperMulti::MIDINoteRemapperMulti()
{
    using namespace multi_remappers;
    declare(kTypeId, "Multi Note Remapper");
    pins(SignalMIDI, 1, 1);
    const std::vector<std::string> notes = midi_table::noteLabels();
    declareEntries(notes, notes, "MIDINotes");
    boolParam(OctaveLink, "Relative Octave Link").value(0).control(Control::Checkbox).visible(true).remote(true);
}

void MIDINoteRemapperMulti::entryChanged(int n, int value)
{
    // Setting a linked entry can lead back here through parameterChanged; the flag stops that
    // nested call from starting a round of its own.
    if (propagating_ || !param(OctaveLink).flag())
        return;
    propagating_ = true;
    auto link = [&](int other) {
        // Wide: the value may be any 32-bit value set from outside.
        const int64_t target = int64_t(value) + (other - n);
        // With entry 60 set to 48, entry 72 becomes 60 and entry 12 becomes 0, but entry 0 would
        // need -12 and keeps its value.
        if (target < 0 || target > 127)
            return;
        Parameter* p = getParameter(other);
        setParameterInt(p, static_cast<int>(target));
        fireParameterUpdate(p, true);
    };
    for (int other = n - 12; other >= 0; other -= 12)
        link(other);
    for (int other = n + 12; other <= 127; other += 12)
        link(other);
    propagating_ = false;
}

void MIDINoteRemapperMulti::process()
{
    remapEach([this](MIDIEvent& e) {
        // Note-offs use the same table as note-ons, so a release reaches the note its note-on was
        // mapped to as long as the entry is unchanged.
        if (e.kind() == 0x80 || e.kind() == 0x90)
            e.data1 = entry(e.data1);
    });
}

MIDIChannelRemapperMulti::MIDIChannelRemapperMulti()
{
    using namespace multi_remappers;
    declare(kTypeId, "Multi Channel Remapper");
    pins(SignalMIDI, 1, 1);
    const std::vector<std::string> channels = texts(16, channelText);
    declareEntries(channels, channels, "MIDIChannels");
}

void MIDIChannelRemapperMulti::process()
{
    remapEach([this](MIDIEvent& e) {
        // System messages use the low four bits as part of their type, so only channel messages
        // may have them replaced.
        if (e.isChannelMessage())
            e.status = uint8_t(e.kind() | (entry(e.channel()) & 0x0F));
    });
}

} // namespace tarvik
