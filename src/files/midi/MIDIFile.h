#pragma once
#include "files/media/MediaFile.h"
#include "files/midi/MIDIBar.h"
#include "files/midi/Pmds_track.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tarvik {

// A Standard MIDI File held in memory for the media pool: the events of
// every track as read (Pmds_midifile_reader fills it), one merged list of
// all tracks, the tempo and time-signature maps, the length and the bars,
// all positions in quarter notes.
//
// The loader's thread fills it and runs init once; after the media pool
// publishes it nothing changes, and players read it from processing threads
// without a lock.
class MIDIFile : public MediaFile {
public:
    // Bars laid out at most; a file claiming more (tiny signatures or a
    // huge length) has its bars cut there, with a log line.
    static constexpr size_t kMaxBars = 100000;

    explicit MIDIFile(std::string path = {});
    ~MIDIFile() override;

    MIDIFile(const MIDIFile&) = delete;
    MIDIFile& operator=(const MIDIFile&) = delete;

    // The seven rows: File, Filename, Tracks, Mesures, Beats, Time Sig,
    // Mean BPM.
    bool getInfo(std::vector<MediaInfoRow>& rows) override;
    int32_t getType() const override { return MIDI; }

    // Stores numerator/denominator (cut to whole numbers) at position unless
    // one is already there (the first at a position wins). A numerator or
    // denominator below 1 (or absurdly large) is refused with a log line.
    void addTimeSignature(double position, double numerator, double denominator);

    // The analysis after reading: fills missing tracks, settles the length
    // (rounded up to a multiple of 4 with "MIDI.roundMIDIFilesToNextBar"),
    // merges the tracks, and lays out the bars (4/4 when the file has no
    // signature; at least one bar, also for an empty file).
    void init();

    // The plain mean of the tempo values (not weighted by time); 120, the
    // tempo of a file that sets none, when there are none.
    double meanTempo() const;

    // Track count of the header (1 for format 0, 0 when none was read).
    uint64_t numTracks = 0;
    uint64_t numBars = 0;
    // Quarter notes.
    double length = 0.0;
    std::string path;
    // Position -> beats per minute.
    std::map<double, double> tempoMap;
    // Position -> (numerator, denominator).
    std::map<double, std::pair<int32_t, int32_t>> timeSignatures;
    std::vector<MIDIBar> bars;
    // Every event of every track in time order, lower tracks first at equal
    // times; the events are the tracks' own.
    Pmds_track mergedTrack;
    // Track number (from 0) -> events as read; owns the events.
    std::map<int32_t, Pmds_track> tracks;

private:
    void layOutBars();
};

} // namespace tarvik
