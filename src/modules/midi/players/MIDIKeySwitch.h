#pragma once
#include "model/events/MIDINoteMonitor.h"
#include "model/module/DeclaredNodlet.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace tarvik {

// "MIDI Key Switch": sends everything it receives on one output channel, the
// current one, and lets key-switch notes change that channel. Each of the 16
// channels can be given one note ("KS Channel n"); that note, on any input
// channel, makes its channel current and is not passed on. On a switch the
// old channel can get note-offs for its held notes, a sustain release and an
// All Notes Off, each by its own option, all at the key-switch time. System
// messages are dropped. After a stop the first block sends only the All
// Notes Off (and, with "Close Notes On Key Switch", the note-offs) of the
// current channel. At most MIDINoteMonitor::kReservedNotes notes sound at
// once on the current channel: a note-on past them is dropped, a note-off
// never.
//
// Threads: parameterChanged on the thread that sets a parameter; it writes
// the note/channel tables as single atomic bytes, which process reads
// lock-free. process and stop on the processing thread, which owns the
// current channel and the note monitor.
class MIDIKeySwitch : public DeclaredNodlet, public MIDINoteMonitor {
public:
    static constexpr const char* kTypeId = "com.tarvik.MIDIKeySwitch";
    static constexpr int kChannels = 16;
    static constexpr int kNotUsed = 128;
    enum Param { FirstChannel = 0, CloseNotes = 16, CloseSustain = 17, SendAllNotesOff = 18 };

    MIDIKeySwitch();

    void initialize() override;
    void dspInfoChanged() override;
    void stop() override;
    void process() override;

    // Gives channel c the note its parameter names (or none with
    // "Not Used"); a note another channel had moves here and that channel's
    // parameter becomes "Not Used".
    void assignKeySwitch(int channel);

    uint8_t currentChannel() const { return current_; }
    // The channel the note switches to, or -1.
    int channelOfNote(uint8_t note) const;
    // The choice texts of a channel parameter: "<name> Note:%3d" per note,
    // then "Not Used".
    static const std::vector<std::string>& choiceTexts();

private:
    static constexpr uint8_t kNone = 0xFF;
    // Room made in the output before processing: a busy block of input plus
    // what switches add (the held notes' note-offs, the pedal and All Notes
    // Off each time), so forwarding never grows the list on the audio thread.
    static constexpr size_t kOutputRoom = 512;

    void reserveOutput();

    void switchChannel(uint8_t to, const MIDIEvent& at, std::vector<MIDIEvent>& out);

    std::atomic<bool> restartPending_{false};
    uint8_t current_ = 0;
    std::array<std::atomic<uint8_t>, 128> noteToChannel_;
    std::array<uint8_t, kChannels> channelToNote_;
    std::atomic<uint64_t> pedalMask_{0};
};

} // namespace tarvik
