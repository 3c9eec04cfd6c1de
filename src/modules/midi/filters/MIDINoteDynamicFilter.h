#pragma once
#include "model/module/DeclaredNodlet.h"
#include "modules/midi/core/MIDIModuleCore.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarvik {

// "Note Filter (Dynamic)": of the notes held at a time, the one that
// "Filter mode" prefers (lowest, highest, quietest or loudest) sounds on
// "Filtered note", all others on "Other notes". A new note the mode prefers
// moves the filtered note to "Other notes" (its release on "Filtered note",
// a note-on again on "Other notes"); when the filtered note is released, the
// best of the others moves back. A note-on level with the filtered note
// joins the others. Notes are known by channel, number and cents; messages
// the module makes carry the stored note's status, so a note is always
// ended on its own channel. Every message but notes is dropped.
//
// Changing the mode brings the best other note forward only when the new
// mode prefers it to the filtered note; a lone filtered note keeps sounding.
//
// The held notes live in a list reserved for kCapacity notes; a note-on
// that finds it full is dropped, so processing never allocates.
//
// Threads: parameterChanged (any thread) writes the mode and the change
// flag; process (processing thread) owns the notes.
class MIDINoteDynamicFilter : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.MIDINoteDynamicFilter";
    enum Param { FilterMode };
    enum Mode { LowestNote, HighestNote, QuietestNote, LoudestNote };
    static constexpr size_t kCapacity = 2048;

    MIDINoteDynamicFilter();
    void process() override;

    size_t otherNotes() const { return others_.size(); }
    bool hasFilteredNote() const { return hasFiltered_; }

private:
    // > 0 when mode prefers a to b, 0 when level, < 0 otherwise.
    static int preference(int mode, const MIDIEvent& a, const MIDIEvent& b);
    static MIDIEvent releaseOf(const MIDIEvent& note, int32_t offset);
    static bool sameNote(const MIDIEvent& a, const MIDIEvent& b);
    // Index of the other note the mode prefers most (first of equals), -1 for none.
    int bestOther(int mode) const;
    // Makes note the filtered one at offset, its note-on on "Filtered note".
    void take(MIDIEvent note, int32_t offset);
    // Makes other note `index` the filtered one at offset: its release on
    // "Other notes", its note-on again on "Filtered note".
    void promote(size_t index, int32_t offset);
    // Moves the filtered note to the others at offset.
    void demote(int32_t offset);
    void changeMode(int mode);
    void noteOn(const MIDIEvent& e, int mode);
    void noteOff(const MIDIEvent& e, int mode);

    std::atomic<int32_t> mode_{LowestNote};
    std::atomic<bool> modeChanged_{false};
    MIDIEvent filtered_{};
    bool hasFiltered_ = false;
    std::vector<MIDIEvent> others_;
};

} // namespace tarvik
