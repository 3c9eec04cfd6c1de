/*
 * Plays one note at a time from frequency, amplitude, gate and trigger signals. process scans the
 * samples with noteState_ telling whether a note sounds; startNote checks the inputs and stores
 * the pitch, and write sends it. Note ends reuse the stored pitch, so they must be written before
 * startNote replaces it.
 */
#include "modules/midi/converters/NoteCreator.h"

#include "model/tables/NoteFrequencyTable.h"

#include <algorithm>
#include <cmath>

namespace tarvik {

NodletMIDINoteCreator::NodletMIDINoteCreator()
{
    declare(kTypeId, "Note Creator");
    pins(SignalSample, {"Frequency Input (Hz) [7.943, 12911.417]", "Amplitude Input [0, 1]", "Gate", "Trigger"}, {});
    pins(SignalMIDI, 0, 1);
    boolParam(Microtonal, "Add Microtonal info to notes");
}

int NodletMIDINoteCreator::noteOfFrequency(double f)
{
    // The negated test also turns away NaN.
    if (!(f > 0.0))
        return -1;
    // The first factor is 64/440 and the second 12 / ln 2: 440 Hz gives 72 - 2.5 = 69.5, and the
    // floor makes it note 69.
    const double n = std::floor(std::log(f * 0.14545454545454545) * 17.312340490667548 - 2.5);
    return n >= 0.0 && n <= 127.0 ? static_cast<int>(n) : -1;
}

uint8_t NodletMIDINoteCreator::velocityOf(double amplitude)
{
    // Callers must keep out negative and NaN amplitudes. 0.5 becomes 63.5 + 0.5 = 64.
    if (amplitude >= 1.0)
        return 127;
    return static_cast<uint8_t>(std::trunc(amplitude * 127.0 + 0.5));
}

void NodletMIDINoteCreator::write(uint8_t velocity, int32_t offset)
{
    MIDIEvent e;
    e.status = uint8_t(0x90 | channel_);
    e.data1 = note_;
    e.data2 = velocity;
    e.offset = offset;
    e.cents = cents_;
    midiOutput(0).push_back(e);
}

bool NodletMIDINoteCreator::startNote(double f, double a, int32_t offset)
{
    const int note = noteOfFrequency(f);
    // Both checks come before any member changes, so a refused start leaves the stored note alone.
    if (!(a > 0.0) || note < 0)
        return false;
    note_ = uint8_t(note);
    cents_ = 0.0f;
    if (param(Microtonal).flag())
        cents_ = static_cast<float>(std::log10(f / double(noteFrequencyTable()[size_t(note)])) * 3986.313713864835);
    write(velocityOf(a), offset);
    return true;
}

void NodletMIDINoteCreator::process()
{
    const int32_t n = int32_t(blockSize());
    const Sample* f = in(Frequency);
    const Sample* a = in(Amplitude);
    const Sample* g = in(Gate);
    const Sample* t = in(Trigger);
    for (int32_t i = 0; i < n; ++i) {
        if (noteState_ == 1) {
            // The gate is tested before the trigger, so a closing gate wins. Values such as 0.5
            // neither end a note nor start one.
            if (g[i] == Sample(0) || std::isnan(double(g[i]))) {
                write(0, i);
                noteState_ = 0;
            } else if (t[i] == Sample(1)) {
                // The end goes one sample before the restart; at the block's
                // first sample the restart moves one later, both kept inside
                // the block.
                write(0, std::max(i - 1, 0));
                // A trigger at sample 20 ends the note at 19 and restarts at 20; at sample 0 the
                // two go to 0 and 1. In a one-sample block both land on 0, with the end first in
                // the output.
                startNote(double(f[i]), double(a[i]), i == 0 ? std::min(1, n - 1) : i);
            }
        } else if (g[i] == Sample(1) && startNote(double(f[i]), double(a[i]), i)) {
            // The state changes only after a successful start, so an open gate with unusable
            // inputs is tried again at the next sample.
            noteState_ = 1;
        }
    }
}

} // namespace tarvik
