#pragma once
#include "model/module/DeclaredNodlet.h"

#include <cstdint>

namespace tarvik {

// "Note Splitter" and "CC Splitter": one MIDI stream fanned out to 128
// outputs by its first data byte. The note splitter keeps note-offs and
// note-ons (0x80..0x9F) and sends each to the output of its note number;
// the CC splitter keeps control changes and sends each to the output of its
// controller number. Everything else is dropped; kept events are copied
// whole. No parameters, no running state.
//
// Threads: process on the processing thread; the rest on the GUI thread.
class MIDIDataSplitter : public DeclaredNodlet {
public:
    void process() override;

protected:
    // kind: the status high nibble kept (0x80 keeps 0x80 and 0x90).
    MIDIDataSplitter(const char* typeId, const char* name, uint8_t kind);

private:
    uint8_t kind_;
};

class MIDINoteSplitter : public MIDIDataSplitter {
public:
    static constexpr const char* kTypeId = "com.tarvik.MIDINoteSplitter";
    MIDINoteSplitter();
};

class MIDICCSplitter : public MIDIDataSplitter {
public:
    static constexpr const char* kTypeId = "com.tarvik.MIDICCSplitter";
    MIDICCSplitter();
};

} // namespace tarvik
