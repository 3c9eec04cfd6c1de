// MIDI note-logic modules (filters, gate, latch, scaler and their kin) and
// the transposers, velocity tools and single-value remappers, fed
// with MIDI the input decides. Input: byte 0 picks the module, byte 1 the
// way: odd runs a seeded random note stream (seed in bytes 2..5, block
// count in byte 6) with parameters scrambled between blocks and ends every
// key, then checks that no output of a module that ends its notes is left
// with one sounding; even runs the rest as raw 4-byte records:
//   00 v . .      run the block; the sample inputs hold a value picked by v
//   01 id f .     parameter id to the fraction f / 255 of its range
//   s  d1 d2 o    an event: status s, data bytes d1 & 0x7F and d2 & 0x7F at
//                 the signed offset o (outside the block too)
// Every event any module writes carries 7-bit data bytes.
#include "FuzzSupport.h"
#include "model/events/MIDINoteMonitor.h"
#include "modules/midi/filters/NoteLogicRig.h"

#include <cstdint>
#include <vector>

namespace {

using namespace tarvik;
using test::note_logic::NoteLogicRig;
using test::note_logic::Notes;

void checkBytes(NoteLogicRig& rig)
{
    for (size_t port = 0; port < rig.outputs(); ++port)
        for (const MIDIEvent& e : rig.output(port)) {
            NODLET_FUZZ_CHECK(e.data1 <= 0x7F);
            NODLET_FUZZ_CHECK(e.data2 <= 0x7F);
        }
}

Sample pickValue(uint8_t v)
{
    switch (v % 4) {
    case 0: return Sample(0);
    case 1: return Sample(1);
    case 2: return Sample(0.5);
    default: return Sample(int(v) - 128);
    }
}

void runStream(const test::note_logic::ModuleEntry& entry, const uint8_t* data, size_t size)
{
    uint32_t seed = 0;
    for (size_t k = 2; k < 6 && k < size; ++k)
        seed = seed * 256 + data[k];
    const int blocks = size > 6 ? data[6] : 16;
    NoteLogicRig rig(entry.make());
    test::note_logic::NoteStream stream(seed, 1 + int(seed % 16));
    rig.scramble([&stream] { return stream.draw(); });
    const bool changes = entry.notes == Notes::EndedAcrossChanges;
    std::vector<MIDINoteMonitor> sounding(rig.outputs());
    auto count = [&] {
        checkBytes(rig);
        for (size_t port = 0; port < rig.outputs(); ++port)
            for (const MIDIEvent& e : rig.output(port))
                sounding[port].trackEvent(e);
    };
    for (int b = 0; b < blocks; ++b) {
        if (changes && stream.draw() % 5 == 0)
            rig.scramble([&stream] { return stream.draw(); });
        rig.run(stream.block(rig.blockSize(), int(stream.draw() % 24)), Sample(0.5));
        count();
    }
    rig.run(stream.close(), Sample(0.5));
    count();
    if (entry.notes == Notes::MayHold)
        return;
    for (size_t port = 0; port < rig.outputs(); ++port)
        for (uint8_t channel = 0; channel < 16; ++channel)
            NODLET_FUZZ_CHECK(sounding[port].heldNotes(channel) == 0);
}

void runRecords(const test::note_logic::ModuleEntry& entry, const uint8_t* data, size_t size)
{
    NoteLogicRig rig(entry.make());
    std::vector<MIDIEvent> events;
    for (size_t k = 2; k + 4 <= size; k += 4) {
        const uint8_t* r = data + k;
        if (r[0] == 0x00) {
            rig.run(events, pickValue(r[1]));
            checkBytes(rig);
            events.clear();
        } else if (r[0] == 0x01) {
            rig.setFraction(r[1], double(r[2]) / 255.0);
        } else {
            MIDIEvent e;
            e.status = r[0];
            e.data1 = r[1] & 0x7F;
            e.data2 = r[2] & 0x7F;
            e.offset = int32_t(int8_t(r[3]));
            events.push_back(e);
        }
    }
    rig.run(events, Sample(1));
    checkBytes(rig);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tarvik::fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const auto& modules = test::note_logic::noteLogicModules();
    const auto& entry = modules[data[0] % modules.size()];
    if (data[1] & 1)
        runStream(entry, data, size);
    else
        runRecords(entry, data, size);
    return 0;
}
