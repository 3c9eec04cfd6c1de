#pragma once
#include "files/midi/TempoSignature.h"
#include "model/events/MIDIEvent.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

namespace tarvik {

// Writes a recording as a Standard MIDI File with one track: channel
// messages under positions in quarter notes, merged with tempo and
// time-signature settings; notes still sounding at the end are ended there
// with a note-on of velocity 0. Messages F0..FF (and bytes that are no
// status) are left out; the status is written in full on every message.
//
// The caller opens the stream ("wb") and sets the fields; writeFile writes
// everything and closes the stream. Every write is checked: a failure is
// logged ("E:" "MIDI file write failed: " and the reason) and writeFile
// returns false, the file then being incomplete. writeToPath writes beside
// the target and replaces it only when all went well.
//
// One object per file, used on one thread (a module's idle pass or the GUI
// thread; never a processing thread: it writes to disk).
class SMFWriter {
public:
    // Position -> message; messages at one position keep their order.
    using EventList = std::multimap<double, MIDIEvent>;
    using TempoList = std::multimap<double, TempoSignature>;

    static constexpr uint32_t kMaxDelta = 0x0FFFFFFF;

    // Writes the header (format, one track, ppq), the track (events and
    // settings merged by position, the events first at equal positions; the
    // held notes ended at the last position written; the end of track) and
    // patches the track length; closes the stream. False when a write
    // failed, nothing could be written, or ppq is outside 1..32767.
    bool writeFile(const EventList& events, const TempoList& tempoList, uint8_t format);
    // One channel message with its delta time; false on a failed write.
    bool writeEvent(const MIDIEvent& event, double position);
    // The tempo and signature events that setting changes.
    bool writeTempoAndTimeSig(const TempoSignature& setting, double position);

    // writeFile into a new file beside path (ppq 960), flushed to disk and
    // renamed over path; path is untouched when anything failed.
    static bool writeToPath(const std::string& path, const EventList& events, const TempoList& tempoList,
                            uint8_t format);

    FILE* file = nullptr;
    int32_t ppq = 960;
    // Last written tempo (-1: none yet) and signature (-1: none yet).
    double tempo = -1.0;
    int32_t numerator = -1;
    int32_t denominator = -1;
    // Tick of the last event written; never moves back.
    int64_t lastTick = 0;

private:
    bool put(const void* bytes, size_t count);
    bool putByte(uint8_t byte) { return put(&byte, 1); }
    bool putVariable(uint32_t value);
    bool putDelta(double position);
    bool fail(const char* what);
    bool finish(bool written);

    bool failed_ = false;
};

} // namespace tarvik
