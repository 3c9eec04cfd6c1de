/*
 * Rewrites incoming channel messages to one current output channel, which designated notes select.
 * On the parameter side assignKeySwitch() keeps two tables in step, note to channel and channel to
 * note; process() reads only the first, through atomics. A key switch note is swallowed, and if a
 * note-on names another channel, switchChannel() winds down the old one before later events go to
 * the new. stop() raises a flag, and the next process() call spends its block on the closing
 * messages.
 */
#include "modules/midi/players/MIDIKeySwitch.h"

#include "model/tables/MIDINoteNames.h"

#include <cstdio>
#include <string>
#include <vector>

namespace tarvik {

const std::vector<std::string>& MIDIKeySwitch::choiceTexts()
{
    // Built once, on first use, and shared by all instances. Note n sits at index n and "Not Used"
    // comes last, at 128.
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> t;
        for (int n = 0; n < 128; ++n) {
            char text[32];
            std::snprintf(text, sizeof text, "%s Note:%3d", MIDINoteNames::name(uint8_t(n)), n);
            t.emplace_back(text);
        }
        t.emplace_back("Not Used");
        return t;
    }();
    return texts;
}

MIDIKeySwitch::MIDIKeySwitch() : MIDINoteMonitor(16)
{
    for (auto& c : noteToChannel_)
        c.store(kNone, std::memory_order_relaxed);
    channelToNote_.fill(kNotUsed);
    declare(kTypeId, "MIDI Key Switch");
    pins(SignalMIDI, 1, 1);
    for (int c = 0; c < kChannels; ++c) {
        char name[32];
        std::snprintf(name, sizeof name, "KS Channel %2d", c + 1);
        param(FirstChannel + c, name)
            .choices(choiceTexts())
            .range(0, kNotUsed)
            .step(0.01)
            .decimals(0)
            .control(Control::Choice)
            .value(kNotUsed)
            .onChange([this, c] { assignKeySwitch(c); });
    }
    boolParam(CloseNotes, "Close Notes On Key Switch");
    boolParam(CloseSustain, "Close Sustain Pedal On Key Switch").onChange([this](Parameter* p) {
        // Pedals are tracked only while this switch is on, so the 16 channel bits are cleared when
        // it goes off; otherwise a stale bit could send a release after it is turned on again.
        if (p && !param(CloseSustain).flag())
            pedalMask_.fetch_and(~uint64_t(0xFFFF), std::memory_order_relaxed);
    });
    boolParam(SendAllNotesOff, "Send All Notes Off On Key Switch").value(1);
}

int MIDIKeySwitch::channelOfNote(uint8_t note) const
{
    const uint8_t c = noteToChannel_[note & 0x7F].load(std::memory_order_acquire);
    return c == kNone ? -1 : int(c);
}

void MIDIKeySwitch::assignKeySwitch(int channel)
{
    if (channel < 0 || channel >= kChannels)
        return;
    const int d = param(FirstChannel + channel).integer();
    const uint8_t old = channelToNote_[size_t(channel)];
    // The entry is removed only if it still names this channel, as another channel may have taken
    // the note since.
    if (old < 128 && noteToChannel_[old].load(std::memory_order_relaxed) == uint8_t(channel))
        noteToChannel_[old].store(kNone, std::memory_order_release);
    if (d < 0 || d >= kNotUsed) {
        channelToNote_[size_t(channel)] = kNotUsed;
        return;
    }
    // If channel index 0 holds note 60 and index 1 picks it, owner is 0: that channel's parameter
    // goes to "Not Used", then entry 60 is set to 1.
    const uint8_t owner = noteToChannel_[size_t(d)].load(std::memory_order_relaxed);
    if (owner != kNone && owner != uint8_t(channel)) {
        // The other channel gives the note up: its parameter shows "Not
        // Used", and its own change runs this again for it.
        if (Parameter* p = getParameter(FirstChannel + owner)) {
            setParameterInt(p, kNotUsed);
            fireParameterUpdate(p, true);
        }
        // Should the announcement not reach this module, drop the entry here.
        channelToNote_[owner] = kNotUsed;
    }
    noteToChannel_[size_t(d)].store(uint8_t(channel), std::memory_order_release);
    channelToNote_[size_t(channel)] = uint8_t(d);
}

void MIDIKeySwitch::reserveOutput()
{
    // Room is set aside here so that process() can append up to kOutputRoom events without
    // allocating.
    midiOutput(0).reserve(kOutputRoom);
}

void MIDIKeySwitch::initialize()
{
    DeclaredNodlet::initialize();
    reserveOutput();
}

void MIDIKeySwitch::dspInfoChanged()
{
    DeclaredNodlet::dspInfoChanged();
    reserveOutput();
}

void MIDIKeySwitch::stop()
{
    DeclaredNodlet::stop();
    restartPending_.store(true, std::memory_order_release);
}

void MIDIKeySwitch::switchChannel(uint8_t to, const MIDIEvent& at, std::vector<MIDIEvent>& out)
{
    // Everything sent below must go to the channel being left, so its number is kept before
    // current_ changes.
    const uint8_t old = current_;
    current_ = to;
    if (param(CloseNotes).flag())
        closeNotes(out, at.offset, old);
    else
        forgetNotes(old);
    if (param(CloseSustain).flag()) {
        // Bit old is set only if the pedal was last seen down on that channel. For old = 2 the
        // tested mask is 4 and the release has status 0xB2.
        if (pedalMask_.load(std::memory_order_relaxed) & (uint64_t(1) << old)) {
            MIDIEvent release;
            release.status = uint8_t(0xB0 | old);
            release.data1 = 64;
            release.data2 = 0;
            release.offset = at.offset;
            out.push_back(release);
        }
        pedalMask_.fetch_and(~uint64_t(0xFFFF), std::memory_order_relaxed);
    }
    if (param(SendAllNotesOff).flag()) {
        MIDIEvent allOff = at;
        allOff.status = uint8_t(0xB0 | old);
        allOff.data1 = 123;
        allOff.data2 = 0;
        out.push_back(allOff);
    }
}

void MIDIKeySwitch::process()
{
    std::vector<MIDIEvent>& out = midiOutput(0);
    // exchange() clears the flag as it reads it, so the closing messages are sent once. This block
    // returns early, and its input events are not forwarded.
    if (restartPending_.exchange(false, std::memory_order_acq_rel)) {
        MIDIEvent allOff;
        allOff.status = uint8_t(0xB0 | current_);
        allOff.data1 = 123;
        out.push_back(allOff);
        if (param(CloseNotes).flag())
            closeNotes(out, 0, current_);
        else
            forgetNotes(current_);
        return;
    }
    for (const MIDIEvent& e : midiInput(0)) {
        if (e.status >= 0xF0 || e.status < 0x80)
            continue;
        const uint8_t kind = e.status & 0xF0;
        const uint8_t note = e.data1 & 0x7F;
        const bool noteOn = kind == 0x90 && (e.data2 & 0x7F) > 0;
        const bool noteOff = kind == 0x80 || (kind == 0x90 && !noteOn);
        if (noteOn || noteOff) {
            const uint8_t target = noteToChannel_[note].load(std::memory_order_acquire);
            if (target != kNone) {
                // Note-on and note-off of a key switch both stop here; only a note-on for a
                // different channel causes a switch.
                if (noteOn && target != current_)
                    switchChannel(target, e, out);
                continue;
            }
        }
        // The bit belongs to the output channel, not the incoming one, and values 64 to 127 count
        // as down. The pedal message itself is still forwarded below.
        if (kind == 0xB0 && note == 64 && param(CloseSustain).flag()) {
            const uint64_t bit = uint64_t(1) << current_;
            if ((e.data2 & 0x7F) >= 64)
                pedalMask_.fetch_or(bit, std::memory_order_relaxed);
            else
                pedalMask_.fetch_and(~bit, std::memory_order_relaxed);
        }
        // A note-on that finds the current channel's held notes full is
        // not sent: it could not be ended on a switch, and tracking it would
        // grow the list on the audio thread. Note-offs always pass.
        if (noteOn && heldNotes(current_) >= kReservedNotes)
            continue;
        MIDIEvent copy = e;
        // With current_ = 5, status 0x93 becomes 0x95. trackEvent() is given this rewritten copy,
        // so it sees the channel the note is sent on.
        copy.status = uint8_t(kind | current_);
        if (noteOn || noteOff)
            trackEvent(copy);
        out.push_back(copy);
    }
}

} // namespace tarvik
