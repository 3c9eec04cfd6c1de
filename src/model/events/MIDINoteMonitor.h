#pragma once
#include "model/events/MIDIEvent.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarvik {

// Remembers which notes sound on a MIDI stream, so that its owner can end
// them itself later: one list of held notes per MIDI channel (or a single
// list for all channels), each held note known by (note number, cents).
// Velocity is not kept. closeNotes writes a note-on of velocity 0 for every
// note still held on a channel and forgets them.
//
// Owners feed it every message they pass on (trackEvent or trackNote) and
// close each channel when they must end the notes (switching an output,
// writing a recording, being told to close).
//
// No lock: one thread at a time, normally the owner's process(). An owner
// that forgets notes on a parameter change must keep that from overlapping
// its processing. Tracking and closing do not allocate until a list holds
// more than kReservedNotes notes at once.
class MIDINoteMonitor {
public:
    static constexpr size_t kReservedNotes = 32;

    // listCount 16 gives one list per channel; 1 puts every channel into
    // list 0. A count of 0 is taken as 1.
    explicit MIDINoteMonitor(uint8_t listCount = 16);
    virtual ~MIDINoteMonitor();

    MIDINoteMonitor(const MIDINoteMonitor&) = default;
    MIDINoteMonitor& operator=(const MIDINoteMonitor&) = default;

    // A note-on (9n, velocity above 0) adds (data1, cents) to the list of
    // its channel; a note-off (8n, any velocity) or a 9n with velocity 0
    // removes exactly that note and cents; every other message is ignored.
    // Note number and velocity are masked to 7 bits.
    void trackEvent(const MIDIEvent& event);
    // The same from separate values: kind is 0x90 or 0x80 without the
    // channel, channel 0..15; note and velocity are used as they are.
    void trackNote(uint8_t kind, uint8_t note, uint8_t velocity, uint8_t channel, float cents);
    // Appends to out a note-on of velocity 0 at offset for every note held
    // on channel (ascending note, then cents), then empties that list.
    // Nothing for a channel at or past the list count.
    void closeNotes(std::vector<MIDIEvent>& out, int32_t offset, uint8_t channel);
    // The same into a processing list: endings past its room (eventRoom)
    // are dropped and counted (EventOverflow), and the notes forgotten all
    // the same, so closing never grows the list.
    void closeNotesBounded(std::vector<MIDIEvent>& out, int32_t offset, uint8_t channel);
    // Empties every list without writing anything.
    void forgetNotes();
    // Empties the list of one channel without writing anything.
    void forgetNotes(uint8_t channel);

    uint8_t listCount() const { return listCount_; }
    // Notes held in a list (0 for a list past the count).
    size_t heldNotes(uint8_t list) const;

private:
    struct HeldNote {
        uint8_t note;
        float cents;
    };
    static bool before(const HeldNote& a, const HeldNote& b);

    void hold(uint8_t list, HeldNote held);
    void release(uint8_t list, HeldNote held);
    void close(std::vector<MIDIEvent>& out, int32_t offset, uint8_t channel, bool bounded);
    uint8_t listOf(uint8_t channel) const { return listCount_ == 1 ? 0 : channel; }

    uint8_t listCount_;
    // Each list sorted by before(), no two entries equivalent.
    std::vector<std::vector<HeldNote>> lists_;
};

} // namespace tarvik
