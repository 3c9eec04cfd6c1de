#pragma once
#include "model/events/BlockSlice.h"
#include "modules/midi/core/MIDIDiscreteTwin.h"

#include <cstdint>
#include <vector>

namespace tarvik {

// "Note Creator 2": a frequency, an amplitude and two triggers become note
// messages on channel 1. Where the note-on or the note-off trigger is
// exactly 1.0 the nearest note of the frequency at that moment goes out,
// with the amplitude's velocity for a note-on (it wins when both fire) and
// velocity 0 for a note-off; frequencies outside the 128 notes send
// nothing. The twin fires on trigger events of exactly 1.0 once frequency
// and amplitude have held an event. No note is remembered.
//
// Threads: process on the processing thread; the microtonal switch is read
// from its parameter at each block start.
class MIDINoteCreator2 : public MIDIDiscreteTwin {
public:
    static constexpr TypeIdFor<int> kTypeIds[] = {{0, "com.tarvik.MIDINoteCreator2"},
                                                  {1, "com.tarvik.discrete.MIDINoteCreator2"}};
    enum Pin { Frequency, Amplitude, NoteOn, NoteOff };
    enum Param { Microtonal };

    explicit MIDINoteCreator2(int discrete = 0);

    void process() override;

    // The velocity of a note-on's amplitude: 127 from 1.0 on, rounded
    // below, 0 for amplitudes not above 0.
    static uint8_t velocityOf(double amplitude);

private:
    void step(double frequency, double amplitude, bool on, bool off, int32_t offset, bool microtonal);
};

// "Note Extractor 2": note-ons and note-offs of every channel become the
// frequency of their note (with its cents), the amplitude of their velocity
// (0 for note-offs and velocity 0) and a one-sample pulse on the note-on or
// the note-off trigger. The ordinary form holds frequency and amplitude
// between messages; the twin sends three events per message.
//
// Threads: process on the processing thread only.
class MIDINoteExtractor2 : public MIDIDiscreteTwin {
public:
    static constexpr TypeIdFor<int> kTypeIds[] = {{0, "com.tarvik.MIDINoteExtractor2"},
                                                  {1, "com.tarvik.discrete.MIDINoteExtractor2"}};
    enum OutPin { Frequency, Amplitude, NoteOn, NoteOff };

    explicit MIDINoteExtractor2(int discrete = 0);

    void process() override;

private:
    // The twin's three events of one note message.
    void sendEvents(const MIDIEvent& e, double amplitude);

    std::vector<BlockSlice> slices_;
    double frequency_ = 0.0;
    double amplitude_ = 0.0;
    double pendingOn_ = 0.0;
    double pendingOff_ = 0.0;
};

} // namespace tarvik
