/*
 * Splits held notes between two outputs so that the one note the current mode prefers sounds alone
 * on the first and the rest on the second. Note-ons and note-offs update the filtered note and the
 * list of others, and each move between the two ends the note on one output and starts it again on
 * the other. A mode change is only flagged by the parameter callback and carried out at the start
 * of a block, before its events.
 */
#include "modules/midi/filters/MIDINoteDynamicFilter.h"

namespace tarvik {

namespace dynamic_filter {

bool isNoteOn(const MIDIEvent& e)
{
    return e.kind() == 0x90 && (e.data2 & 0x7F) != 0;
}

bool isNoteOff(const MIDIEvent& e)
{
    return e.kind() == 0x80 || (e.kind() == 0x90 && (e.data2 & 0x7F) == 0);
}

} // namespace dynamic_filter

MIDINoteDynamicFilter::MIDINoteDynamicFilter()
{
    declare(kTypeId, "Note Filter (Dynamic)");
    pins(SignalMIDI, {""}, {"Filtered note", "Other notes"});
    // The choices stand in the order of enum Mode, because the chosen index is stored and used as
    // the mode.
    param(FilterMode, "Filter mode").choices({"Lowest Note", "Highest Note", "Quietest Note", "Loudest Note"}).value(0)
        .onChange([this] {
            mode_.store(param(FilterMode).choice(), std::memory_order_relaxed);
            modeChanged_.store(true, std::memory_order_release);
        });
    others_.reserve(kCapacity);
}

// The result is a difference whose sign decides: in LowestNote, a = 55 against b = 60 gives 5, so
// a is preferred. An unknown mode acts as LowestNote.
int MIDINoteDynamicFilter::preference(int mode, const MIDIEvent& a, const MIDIEvent& b)
{
    const int na = a.data1 & 0x7F, nb = b.data1 & 0x7F;
    const int va = a.data2 & 0x7F, vb = b.data2 & 0x7F;
    switch (mode) {
    case HighestNote: return na - nb;
    case QuietestNote: return vb - va;
    case LoudestNote: return va - vb;
    default: return nb - na;
    }
}

// Held notes come from note-ons, so keeping the status and clearing the velocity yields a release
// on the note's own channel.
MIDIEvent MIDINoteDynamicFilter::releaseOf(const MIDIEvent& note, int32_t offset)
{
    MIDIEvent release = note;
    release.data2 = 0;
    release.offset = offset;
    return release;
}

// Velocity is left out, since a release does not repeat the velocity of its press.
bool MIDINoteDynamicFilter::sameNote(const MIDIEvent& a, const MIDIEvent& b)
{
    return a.channel() == b.channel() && (a.data1 & 0x7F) == (b.data1 & 0x7F) && a.cents == b.cents;
}

int MIDINoteDynamicFilter::bestOther(int mode) const
{
    int best = -1;
    // The strict comparison keeps the note that stands earliest in the list when several are
    // level.
    for (size_t k = 0; k < others_.size(); ++k)
        if (best < 0 || preference(mode, others_[k], others_[size_t(best)]) > 0)
            best = int(k);
    return best;
}

void MIDINoteDynamicFilter::take(MIDIEvent note, int32_t offset)
{
    note.offset = offset;
    filtered_ = note;
    hasFiltered_ = true;
    midiOutput(0).push_back(note);
}

void MIDINoteDynamicFilter::promote(size_t index, int32_t offset)
{
    // Copied before the erase, which would leave a reference pointing at another note or past the
    // end.
    const MIDIEvent note = others_[index];
    others_.erase(others_.begin() + std::ptrdiff_t(index));
    midiOutput(1).push_back(releaseOf(note, offset));
    take(note, offset);
}

// Leaves no filtered note behind; callers follow with take at the same offset, so the old note's
// release precedes the new note-on on the first output.
void MIDINoteDynamicFilter::demote(int32_t offset)
{
    midiOutput(0).push_back(releaseOf(filtered_, offset));
    MIDIEvent again = filtered_;
    again.offset = offset;
    midiOutput(1).push_back(again);
    others_.push_back(again);
    hasFiltered_ = false;
}

void MIDINoteDynamicFilter::changeMode(int mode)
{
    const int best = bestOther(mode);
    if (best < 0)
        return;  // nothing to bring forward; a lone filtered note keeps sounding
    if (!hasFiltered_) {
        promote(size_t(best), 0);
        return;
    }
    if (preference(mode, others_[size_t(best)], filtered_) <= 0)
        return;
    // The candidate leaves the list before demote adds the old filtered note, so the list does not
    // grow beyond its earlier size.
    const MIDIEvent candidate = others_[size_t(best)];
    others_.erase(others_.begin() + best);
    midiOutput(1).push_back(releaseOf(candidate, 0));
    demote(0);
    take(candidate, 0);
}

void MIDINoteDynamicFilter::noteOn(const MIDIEvent& e, int mode)
{
    // Checked before anything is sent, and it also leaves room for the one note that demote may
    // add below.
    if (others_.size() >= kCapacity)
        return;  // full: dropping the note cannot leave one hanging
    if (hasFiltered_ && preference(mode, e, filtered_) <= 0) {
        others_.push_back(e);
        midiOutput(1).push_back(e);
        return;
    }
    // In LowestNote with 60 filtered, a new 55 sends the release of 60 and then 55 to the first
    // output, and 60 again to the second.
    if (hasFiltered_)
        demote(e.offset);
    take(e, e.offset);
}

void MIDINoteDynamicFilter::noteOff(const MIDIEvent& e, int mode)
{
    if (hasFiltered_ && sameNote(e, filtered_)) {
        midiOutput(0).push_back(releaseOf(filtered_, e.offset));
        hasFiltered_ = false;
        // The replacement is picked only after the filtered note has ended, and starts at the
        // offset of that release.
        const int best = bestOther(mode);
        if (best >= 0)
            promote(size_t(best), e.offset);
        return;
    }
    // Searches from the newest entry and removes one match, so a note held twice needs two
    // releases to leave the list.
    for (size_t k = others_.size(); k-- > 0;) {
        if (sameNote(e, others_[k])) {
            others_.erase(others_.begin() + std::ptrdiff_t(k));
            break;
        }
    }
    // Passed on even when no held note matched, for example after a note-on dropped because the
    // list was full.
    midiOutput(1).push_back(e);
}

void MIDINoteDynamicFilter::process()
{
    const int mode = mode_.load(std::memory_order_relaxed);
    if (modeChanged_.exchange(false, std::memory_order_acquire))
        changeMode(mode);
    for (const MIDIEvent& e : midiInput(0)) {
        if (dynamic_filter::isNoteOn(e))
            noteOn(e, mode);
        else if (dynamic_filter::isNoteOff(e))
            noteOff(e, mode);
    }
}

} // namespace tarvik
