/*
 * Routes the events of one MIDI stream to outputs by channel, by the last program change or by
 * note. Parameter callbacks only store the mode and raise atomic requests, which process() takes
 * before it reads the events. Program mode records in sounding_ what it sent to the current
 * output; note mode uses busy_, outputOfNote_ and noteOfOutput_ to find a note's output again.
 * start() turns outputs still busy into queued note-offs, which the next process() sends first.
 */
#include "modules/midi/utilities/MIDISplitter.h"

namespace tarvik {

MIDISplitter::MIDISplitter()
{
    declare(kTypeId, "MIDI Splitter");
    pins(SignalMIDI, 1, kOutputs);
    // Leaving program mode forgets its held notes without ending them.
    param(SplitBy, "Split By").choices({"Channel", "Program Change", "Note"})
        .onChange([this] {
            const int32_t mode = param(SplitBy).choice();
            // exchange() returns the previous mode, so the request is raised on leaving program
            // mode and not on other changes.
            if (mode_.exchange(mode, std::memory_order_acq_rel) == ByProgram && mode != ByProgram)
                forgetHeld_.store(true, std::memory_order_release);
        });
    boolParam(CloseNotes, "Close Notes on Program Changes").value(1);
    boolParam(CloseSustain, "Close Sustain Pedal on Program Changes")
        .onChange([this] {
            if (!param(CloseSustain).flag())
                clearSustain_.store(true, std::memory_order_release);
        });
    // Zero would name a real output and a real note, so the zero-initialised maps are set to -1
    // before use.
    outputOfNote_.fill(-1);
    noteOfOutput_.fill(-1);
    pending_.reserve(kOutputs);
}

void MIDISplitter::initialize()
{
    busy_.fill(false);
    sounding_.forgetPedals();
}

void MIDISplitter::start()
{
    pending_.clear();
    for (int k = 0; k < kOutputs; ++k) {
        if (!busy_[size_t(k)])
            continue;
        MIDIEvent off;
        off.status = uint8_t(0x80 | k);
        off.data1 = uint8_t(noteOfOutput_[size_t(k)] < 0 ? 0 : noteOfOutput_[size_t(k)]);
        pending_.push_back(off);
        busy_[size_t(k)] = false;
    }
    outputOfNote_.fill(-1);
    noteOfOutput_.fill(-1);
    firstBlock_ = true;
}

void MIDISplitter::takeRequests()
{
    if (forgetHeld_.exchange(false, std::memory_order_acquire))
        sounding_.forgetNotes();
    if (clearSustain_.exchange(false, std::memory_order_acquire))
        sounding_.forgetPedals();
}

void MIDISplitter::byProgram(const MIDIEvent& e)
{
    if ((e.status & 0xF0) == 0xC0 && e.data1 < kOutputs) {
        // The close goes to the output the notes were sent to, so it must come before current_
        // changes.
        sounding_.close(midiOutput(current_), e.offset, param(CloseNotes).flag(), param(CloseSustain).flag(), &e);
        current_ = e.data1;
        return;
    }
    midiOutput(current_).push_back(e);
    sounding_.pass(e, param(CloseSustain).flag());
}

void MIDISplitter::byNote(const MIDIEvent& e)
{
    const uint8_t kind = e.status & 0xF0;
    const uint8_t note = e.data1 & 0x7F;
    if (e.status >= 0xF0)
        return;
    if (kind == 0x90 && (e.data2 & 0x7F) != 0) {
        int32_t k = outputOfNote_[note];
        // From empty, notes 60, 64 and 67 take outputs 0, 1 and 2; once 64 ends, the next new note
        // takes 1. A repeat of a sounding note keeps its output.
        if (k < 0) {
            for (k = 0; k < kOutputs && busy_[size_t(k)]; ++k) {
            }
            // With no map entry made, this note's note-off finds -1 below and is dropped too.
            if (k == kOutputs)
                return;
            busy_[size_t(k)] = true;
            outputOfNote_[note] = int16_t(k);
            noteOfOutput_[size_t(k)] = note;
        }
        MIDIEvent copy = e;
        copy.status = uint8_t(0x90 | k);
        midiOutput(k).push_back(copy);
        return;
    }
    if (kind == 0x80 || kind == 0x90) {
        const int32_t k = outputOfNote_[note];
        if (k < 0)
            return;
        if (busy_[size_t(k)]) {
            busy_[size_t(k)] = false;
            noteOfOutput_[size_t(k)] = -1;
        }
        outputOfNote_[note] = -1;
        MIDIEvent copy = e;
        copy.status = uint8_t(kind | k);
        midiOutput(k).push_back(copy);
        return;
    }
    for (int k = 0; k < kOutputs; ++k) {
        MIDIEvent copy = e;
        copy.status = uint8_t(kind | k);
        midiOutput(k).push_back(copy);
    }
}

void MIDISplitter::process()
{
    takeRequests();
    // The note-offs a start queued come first; the block's own input
    // follows them.
    if (firstBlock_) {
        // start() put the output index in the low nibble of each queued status.
        for (const MIDIEvent& e : pending_)
            midiOutput(e.status & 0x0F).push_back(e);
        pending_.clear();
        firstBlock_ = false;
    }
    // Read once, so the whole block is split by one mode even if the parameter changes meanwhile.
    const int32_t mode = mode_.load(std::memory_order_acquire);
    for (const MIDIEvent& e : midiInput(0)) {
        if (mode == ByProgram) {
            byProgram(e);
        } else if (mode == ByNote) {
            byNote(e);
        } else if (e.status >= 0xF0) {
            for (int k = 0; k < kOutputs; ++k)
                midiOutput(k).push_back(e);
        } else {
            midiOutput(e.status & 0x0F).push_back(e);
        }
    }
}

} // namespace tarvik
