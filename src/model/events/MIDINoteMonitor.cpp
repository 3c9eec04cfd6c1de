/*
 * Keeps sorted lists of sounding notes and later turns them into note endings. Both track methods
 * pick a list with listOf() and end in hold() or release(), which find their place by binary
 * search in the order of before(). close() does the work for both closing methods: it writes the
 * endings in list order and empties the list. Every list access is checked against listCount_.
 */
#include "model/events/MIDINoteMonitor.h"

#include "model/events/EventOverflow.h"

#include <algorithm>
#include <cmath>

namespace tarvik {

MIDINoteMonitor::MIDINoteMonitor(uint8_t listCount) : listCount_(listCount == 0 ? 1 : listCount)
{
    // The lists must exist before room can be reserved in them.
    lists_.resize(listCount_);
    for (auto& list : lists_)
        list.reserve(kReservedNotes);
}

MIDINoteMonitor::~MIDINoteMonitor() = default;

// Note number, then cents. A NaN cents offset sorts after every number and
// equals another NaN, so the order stays strict and such a note can still
// be released and closed.
bool MIDINoteMonitor::before(const HeldNote& a, const HeldNote& b)
{
    if (a.note != b.note)
        return a.note < b.note;
    if (std::isnan(a.cents))
        return false;
    return std::isnan(b.cents) || a.cents < b.cents;
}

void MIDINoteMonitor::hold(uint8_t list, HeldNote held)
{
    if (list >= listCount_)
        return;
    auto& notes = lists_[list];
    // The search gives the first entry not before the held note: either its equal or the place to
    // insert it. A repeated note-on therefore adds nothing, and one note-off is enough to release
    // it.
    auto at = std::lower_bound(notes.begin(), notes.end(), held, before);
    if (at == notes.end() || before(held, *at))
        notes.insert(at, held);
}

void MIDINoteMonitor::release(uint8_t list, HeldNote held)
{
    if (list >= listCount_)
        return;
    auto& notes = lists_[list];
    auto at = std::lower_bound(notes.begin(), notes.end(), held, before);
    // Cents must match too: a release of note 60 at 0 cents leaves note 60 at 5 cents held.
    if (at != notes.end() && !before(held, *at))
        notes.erase(at);
}

void MIDINoteMonitor::trackEvent(const MIDIEvent& event)
{
    const uint8_t list = listOf(event.status & 0x0F);
    const HeldNote held{uint8_t(event.data1 & 0x7F), event.cents};
    const uint8_t velocity = event.data2 & 0x7F;
    const uint8_t kind = event.status & 0xF0;
    if (kind == 0x90 && velocity > 0)
        hold(list, held);
    else if (kind == 0x80 || kind == 0x90)
        release(list, held);
}

void MIDINoteMonitor::trackNote(uint8_t kind, uint8_t note, uint8_t velocity, uint8_t channel,
                                float cents)
{
    const uint8_t list = listOf(channel);
    if (kind == 0x90 && velocity != 0)
        hold(list, {note, cents});
    else if (kind == 0x80 || kind == 0x90)
        release(list, {note, cents});
}

void MIDINoteMonitor::closeNotes(std::vector<MIDIEvent>& out, int32_t offset, uint8_t channel)
{
    close(out, offset, channel, false);
}

void MIDINoteMonitor::closeNotesBounded(std::vector<MIDIEvent>& out, int32_t offset, uint8_t channel)
{
    close(out, offset, channel, true);
}

void MIDINoteMonitor::close(std::vector<MIDIEvent>& out, int32_t offset, uint8_t channel, bool bounded)
{
    // The channel is the list index here, without listOf(): a monitor with a single list closes it
    // through channel 0, and the endings carry status 0x90.
    if (channel >= listCount_)
        return;
    auto& notes = lists_[channel];
    for (const HeldNote& held : notes) {
        MIDIEvent end;
        end.status = uint8_t(0x90 | (channel & 0x0F));
        end.data1 = held.note;
        end.offset = offset;
        end.cents = held.cents;
        if (bounded)
            pushBounded(out, end);
        else
            out.push_back(end);
    }
    // Clearing keeps the list's memory, so notes held afterwards need no new allocation up to the
    // size reached before.
    notes.clear();
}

void MIDINoteMonitor::forgetNotes()
{
    for (auto& list : lists_)
        list.clear();
}

void MIDINoteMonitor::forgetNotes(uint8_t channel)
{
    // The mask wraps the channel into 0..15, so 17 means 1; the check below still matters when
    // there are fewer than 16 lists.
    const uint8_t list = listOf(channel & 0x0F);
    if (list < listCount_)
        lists_[list].clear();
}

size_t MIDINoteMonitor::heldNotes(uint8_t list) const
{
    return list < listCount_ ? lists_[list].size() : 0;
}

} // namespace tarvik
