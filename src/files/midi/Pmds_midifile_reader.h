#pragma once
#include "files/midi/Midifile_reader.h"

#include <cstdio>
#include <string>

namespace tarvik {

class MIDIFile;
class Pmds_midiEvent;

// Reads a Standard MIDI File from an open C stream into a MIDIFile: notes
// and other channel messages become events of the track numbered by its
// "MTrk" chunk (from 0), at tick / division quarter notes; tempo events
// fill the tempo map and time signatures the signature map. Everything else
// (system exclusive, texts, time-code offsets, sequencer-specific and
// unknown meta events) is logged and dropped, key signatures silently.
// Problems are logged as "MIDIfile reader error: " and the reader's text;
// what was read before an error stays in the file.
//
// One thread: the file loader's, before the file is published.
class Pmds_midifile_reader : public Midifile_reader {
public:
    // Events kept at most from one file; reading stops there with an error.
    static constexpr size_t kMaxEvents = 4000000;
    // Characters of a text event shown in the log at most.
    static constexpr size_t kMaxLoggedText = 256;

    // Neither the stream nor the target is owned.
    Pmds_midifile_reader(FILE* file, MIDIFile* target);

    // The loader's steps: opens path for binary reading ("could not open
    // midi file:" and the path in the log, and false, when it cannot),
    // reads it into target, closes it and runs target.init(), whether or not
    // reading failed.
    static bool readFile(const std::string& path, MIDIFile& target);

    MIDIFile* target;
    int division = 0;
    FILE* file;
    int trackIndex = 0;

protected:
    void* allocate(size_t size) override;
    void release(void* buffer) override;
    void startTrack() override;
    void endTrack() override;
    int readByte() override;
    void endOfTrack() override;
    void error(const std::string& text) override;
    void header(int format, int trackCount, int division) override;
    void noteOn(int channel, int key, int velocity) override;
    void noteOff(int channel, int key, int velocity) override;
    void polyPressure(int channel, int key, int value) override;
    void controller(int channel, int number, int value) override;
    void pitchBend(int channel, int lsb, int msb) override;
    void program(int channel, int number) override;
    void channelPressure(int channel, int value) override;
    void sysex(size_t length, const uint8_t* data) override;
    void arbitrary(size_t length, const uint8_t* data) override;
    void metaMisc(int type, size_t length, const uint8_t* data) override;
    void sequenceNumber(int number) override;
    void smpte(int hours, int minutes, int seconds, int frames, int fractions) override;
    void timeSignature(int numerator, int denominatorPower, int clocksPerClick,
                       int thirtySecondsPerQuarter) override;
    void tempo(int64_t microsecondsPerQuarter) override;
    void keySignature(int sharpsFlats, int minor) override;
    void sequencerSpecific(size_t length, const uint8_t* data) override;
    void text(int type, size_t length, const uint8_t* data) override;

private:
    // Position of the current event in quarter notes.
    double now() const;
    void add(Pmds_midiEvent* event);

    size_t events_ = 0;
};

} // namespace tarvik
