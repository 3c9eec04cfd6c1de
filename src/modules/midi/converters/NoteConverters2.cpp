/*
 * Turns frequency, amplitude and triggers into note messages, and note messages back into those
 * signals. The creator keeps no note state: step works out each message from the values of its
 * moment, using the note and velocity conversions of the first note creator. The extractor walks
 * the block's slices, where events update the held values and pending pulses and runs write them
 * out. Its discrete form sends events directly and leaves that held state alone.
 */
#include "modules/midi/converters/NoteConverters2.h"

#include "model/tables/NoteFrequencyTable.h"
#include "modules/midi/converters/NoteCreator.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

namespace tarvik {

namespace note_converters2 {

constexpr const char* kCreatorInputs[] = {"Frequency Input (Hz) [7.943, 12911.417]", "Amplitude Input [0, 1]",
                                          "Note On Trigger", "Note Off Trigger"};

// A note message's frequency: the note's table entry moved by its cents
// (none when they are not a number of cents).
double frequencyOf(const MIDIEvent& e, double perCent)
{
    const double cents = std::isfinite(e.cents) ? double(e.cents) : 0.0;
    // Cents times perCent is a fraction of an octave: 50 cents at 1/1200 raise the frequency by
    // the factor 2^(50/1200), about 1.029.
    return double(noteFrequencyTable()[e.data1 & 0x7F]) * std::exp2(cents * perCent);
}

// Note-offs and note-ons of any channel; amplitude 0 for a note-off.
bool decodeNote(const MIDIEvent& e, double& amplitude)
{
    if (e.status < 0x80 || e.status > 0x9F)
        return false;
    // Velocity 64 gives about 0.504. A note-on of velocity 0 gives 0 like a note-off, and the
    // callers tell the two kinds apart by amplitude alone.
    amplitude = e.status < 0x90 ? 0.0 : double(e.data2 & 0x7F) / 127.0;
    return true;
}

} // namespace note_converters2

MIDINoteCreator2::MIDINoteCreator2(int discrete) : MIDIDiscreteTwin(discrete)
{
    declare(typeIdFor(kTypeIds, isDiscrete() ? 1 : 0), "Note Creator 2");
    pins(valueSignal(), std::vector<std::string>(std::begin(note_converters2::kCreatorInputs),
                                                 std::end(note_converters2::kCreatorInputs)),
         {});
    pins(SignalMIDI, 0, 1);
    boolParam(Microtonal, "Add Microtonal info to notes");
}

uint8_t MIDINoteCreator2::velocityOf(double amplitude)
{
    // The test is false for NaN and negative amplitudes, which the called conversion does not
    // guard against and could not turn into a byte.
    return amplitude > 0.0 ? NodletMIDINoteCreator::velocityOf(amplitude) : 0;
}

void MIDINoteCreator2::step(double frequency, double amplitude, bool on, bool off, int32_t offset, bool microtonal)
{
    if (!on && !off)
        return;
    // A note-off also takes its note from the present frequency, so it matches the earlier note-on
    // only if the frequency still rounds to the same note.
    const int note = NodletMIDINoteCreator::noteOfFrequency(frequency);
    if (note < 0)
        return;
    MIDIEvent e;
    e.status = 0x90;
    e.data1 = uint8_t(note);
    // A note end goes out as a note-on of velocity 0, under the same status 0x90.
    e.data2 = on ? velocityOf(amplitude) : 0;
    e.offset = offset;
    // The factor is 1200 / log10(2), which turns the ratio into cents. 445 Hz against note 69 at
    // 440 Hz gives about 19.6; rounding to the nearest note keeps the result within about 50
    // either way.
    if (microtonal)
        e.cents = float(std::log10(frequency / double(noteFrequencyTable()[size_t(note)])) * 3986.313713864835);
    midiOutput(0).push_back(e);
}

void MIDINoteCreator2::process()
{
    const bool microtonal = param(Microtonal).flag();
#ifdef NODLET_DISCRETE
    if (isDiscrete()) {
        // Two held values come first, then two triggers, in the order of the input pins.
        walkTimeSteps(2, 2, [&](uint32_t offset, const double* v, const double* t) {
            step(v[0], v[1], t[0] == 1.0, t[1] == 1.0, int32_t(offset), microtonal);
        });
        return;
    }
#endif
    const Sample* f = in(Frequency);
    const Sample* a = in(Amplitude);
    const Sample* on = in(NoteOn);
    const Sample* off = in(NoteOff);
    const int32_t n = int32_t(blockSize());
    for (int32_t i = 0; i < n; ++i)
        step(double(f[i]), double(a[i]), on[i] == Sample(1), off[i] == Sample(1), i, microtonal);
}

MIDINoteExtractor2::MIDINoteExtractor2(int discrete) : MIDIDiscreteTwin(discrete)
{
    declare(typeIdFor(kTypeIds, isDiscrete() ? 1 : 0), "Note Extractor 2").removeFlags(FlagRandomize | FlagPresets).window(GUINone);
    pins(SignalMIDI, 1, 0);
    pins(valueSignal(), std::vector<std::string>{},
         std::vector<std::string>{"Frequency (Hz) [7.943, 12911.417]", "Amplitude [0, 1]", "Note On Trigger",
                                  "Note Off Trigger"});
    slices_.reserve(kSliceListCapacity);
}

void MIDINoteExtractor2::process()
{
    const int32_t n = int32_t(blockSize());
    const bool discrete = isDiscrete();
    // Slicing lets each run be filled with constant values, as the state changes only at event
    // slices.
    sliceBlockByMIDIEvents(midiInput(0), slices_, n, 1);
    int32_t at = 0;
    for (const BlockSlice& s : slices_) {
        if (s.kind == BlockSlice::Event) {
            double amplitude = 0.0;
            if (!note_converters2::decodeNote(s.event, amplitude))
                continue;
            if (discrete) {
                sendEvents(s.event, amplitude);
                continue;
            }
            frequency_ = note_converters2::frequencyOf(s.event, 1.0 / 1200.0);
            // The pulse is only noted here, as its sample belongs to the run that follows. Without
            // a run in between, a note-off and a note-on pulse on the same sample, and the later
            // message sets frequency and amplitude.
            amplitude_ = amplitude;
            (amplitude > 0.0 ? pendingOn_ : pendingOff_) = 1.0;
            continue;
        }
        const int32_t length = std::clamp(s.runLength, 0, n - at);
        // An empty run must not go on: at may equal n, where the pulse writes would land past the
        // buffers. Skipping it also keeps pending pulses for the next run, even in a later block.
        if (length == 0 || discrete)
            continue;
        std::fill_n(out(Frequency) + at, length, Sample(frequency_));
        std::fill_n(out(Amplitude) + at, length, Sample(amplitude_));
        std::fill_n(out(NoteOn) + at, length, Sample(0));
        std::fill_n(out(NoteOff) + at, length, Sample(0));
        // The pulses overwrite the first sample of the zeros just filled in, so the fills have to
        // come first.
        out(NoteOn)[at] = Sample(pendingOn_);
        out(NoteOff)[at] = Sample(pendingOff_);
        // Clearing them here limits each pulse to one sample.
        pendingOn_ = pendingOff_ = 0.0;
        at += length;
    }
}

void MIDINoteExtractor2::sendEvents(const MIDIEvent& e, double amplitude)
{
#ifdef NODLET_DISCRETE
    DiscreteEvent d;
    d.offset = uint32_t(e.offset);
    // This uses 1/1200 in single precision and the ordinary form in double, so the two can differ
    // slightly in the last digits for notes with cents.
    d.value = note_converters2::frequencyOf(e, double(0.00083333335f));
    discreteOutput(Frequency).push_back(d);
    d.value = amplitude;
    discreteOutput(Amplitude).push_back(d);
    d.value = 1.0;
    // One trigger output gets an event per message: velocity 0 counts as note-off.
    discreteOutput(amplitude > 0.0 ? NoteOn : NoteOff).push_back(d);
#else
    (void)e;
    (void)amplitude;
#endif
}

} // namespace tarvik
