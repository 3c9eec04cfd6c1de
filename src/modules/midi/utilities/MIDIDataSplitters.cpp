/*
 * Copies each matching event to the output numbered by its first data byte, with a single status
 * kind given at construction choosing both the filter and the output names.
 */
#include "modules/midi/utilities/MIDIDataSplitters.h"

#include "model/tables/MIDINoteNames.h"

#include <cstdio>
#include <string>
#include <vector>

namespace tarvik {

namespace {
constexpr int kSplitOutputs = 128;

std::vector<std::string> splitterNames(bool notes)
{
    std::vector<std::string> names;
    char text[32];
    for (int k = 0; k < kSplitOutputs; ++k) {
        if (notes)
            std::snprintf(text, sizeof text, "%s Note:%3d", MIDINoteNames::name(uint8_t(k)), k);
        else
            std::snprintf(text, sizeof text, " CC#%3d", k);
        names.emplace_back(text);
    }
    return names;
}
} // namespace

MIDIDataSplitter::MIDIDataSplitter(const char* typeId, const char* name, uint8_t kind) : kind_(kind)
{
    declare(typeId, name);
    pins(SignalMIDI, {""}, splitterNames(kind == 0x80));
}

void MIDIDataSplitter::process()
{
    const bool notes = kind_ == 0x80;
    for (const MIDIEvent& e : midiInput(0)) {
        const uint8_t kind = e.status & 0xF0;
        // 0x80 stands for both note kinds, so a note-on of velocity 0 reaches the same output as
        // the note it ends. The mask keeps the index in 0..127, matching the 128 outputs named in
        // the constructor.
        if (notes ? (kind == 0x80 || kind == 0x90) : kind == kind_)
            midiOutput(e.data1 & 0x7F).push_back(e);
    }
}

MIDINoteSplitter::MIDINoteSplitter() : MIDIDataSplitter(kTypeId, "Note Splitter", 0x80) {}

MIDICCSplitter::MIDICCSplitter() : MIDIDataSplitter(kTypeId, "CC Splitter", 0xB0) {}

} // namespace tarvik
