/*
 * Fills a MIDIFile from a file on disk. readFile runs the inherited parser, which pulls bytes
 * through readByte and hands its findings to the callbacks; these turn ticks into quarter notes
 * with now() and store events, tempos and signatures in the target. The header callback has to
 * come first because it sets the division, and trackIndex selects the track that events go to
 * until endTrack moves it on.
 */
#include "files/midi/Pmds_midifile_reader.h"

#include "files/midi/MIDIFile.h"
#include "files/midi/Pmds_note.h"
#include "files/midi/Pmds_simple.h"
#include "util/Log.h"
#include "util/StringTools.h"

#include <cmath>
#include <cstdlib>

namespace tarvik {

Pmds_midifile_reader::Pmds_midifile_reader(FILE* file_, MIDIFile* target_)
    : target(target_), file(file_)
{
}

// True means that the file could be opened. A parse error is only logged: whatever was read before
// it stays in the target, and init still runs on it.
bool Pmds_midifile_reader::readFile(const std::string& path, MIDIFile& target)
{
    std::string fsPath;
    localToFileSystem(path, fsPath);
    FILE* file = std::fopen(fsPath.c_str(), "rb");
    if (!file) {
        Log::error("could not open midi file:%s", path.c_str());
        return false;
    }
    {
        Pmds_midifile_reader reader(file, &target);
        reader.read();
    }
    std::fclose(file);
    target.init();
    return true;
}

// 720 ticks at a division of 480 give 1.5 quarter notes. The division must not be 0, which header
// ensures by stopping the parse.
double Pmds_midifile_reader::now() const
{
    return double(currentTime) / double(division);
}

// Takes ownership of event: it goes to the track, whose MIDIFile deletes it, or is deleted here
// once kMaxEvents are held. The track is created by its first event.
void Pmds_midifile_reader::add(Pmds_midiEvent* event)
{
    if (events_ >= kMaxEvents) {
        delete event;
        stop("too many events, reading stopped");
        return;
    }
    ++events_;
    target->tracks[trackIndex].add(now(), event);
}

void* Pmds_midifile_reader::allocate(size_t size)
{
    return std::malloc(size);
}

void Pmds_midifile_reader::release(void* buffer)
{
    std::free(buffer);
}

void Pmds_midifile_reader::startTrack()
{
    Log::debug("starting new track");
}

// Runs also for a track that stored nothing, so such a number can be absent from the map until
// MIDIFile::init fills it in.
void Pmds_midifile_reader::endTrack()
{
    ++trackIndex;
}

// getc gives bytes as 0 to 255 and a negative EOF, which the parser takes as the end.
int Pmds_midifile_reader::readByte()
{
    return file ? std::getc(file) : -1;
}

// The track's length is the time of this event, not of the last note, so silence at the end
// counts.
void Pmds_midifile_reader::endOfTrack()
{
    Pmds_track& track = target->tracks[trackIndex];
    track.length = now();
    Log::debug("MIDIfile EOT at: %f", track.length);
}

// Logs only. Callbacks that merely skip something call this, and reading continues; stop is what
// ends it.
void Pmds_midifile_reader::error(const std::string& text)
{
    Log::info("MIDIfile reader error: %s", text.c_str());
}

void Pmds_midifile_reader::header(int format, int trackCount, int division_)
{
    Log::debug("MIDI Header:  format: %d ntrks: %d division: %d", format, trackCount, division_);
    // Higher formats are reported but still read, track after track.
    if (format > 1) {
        char text[48];
        std::snprintf(text, sizeof text, "file format %d not implemented", format);
        error(text);
    }
    target->numTracks = format == 0 ? 1 : uint64_t(trackCount);
    division = division_;
    // Every position is a tick count divided by the division.
    if (division == 0)
        stop("division 0 not valid");
}

// Velocity 0 is the MIDI convention for a note off, and is stored as one so that players need to
// know only one form.
void Pmds_midifile_reader::noteOn(int channel, int key, int velocity)
{
    if (velocity == 0) {
        noteOff(channel, key, 0);
        return;
    }
    add(new Pmds_note(uint32_t(channel), key, velocity, now(), true));
}

void Pmds_midifile_reader::noteOff(int channel, int key, int velocity)
{
    add(new Pmds_note(uint32_t(channel), key, velocity, now(), false));
}

// The status is passed without its channel bits; the channel travels separately.
void Pmds_midifile_reader::polyPressure(int channel, int key, int value)
{
    add(new Pmds_simple(uint32_t(channel), 0xA0, uint32_t(key), uint32_t(value)));
}

void Pmds_midifile_reader::controller(int channel, int number, int value)
{
    add(new Pmds_simple(uint32_t(channel), 0xB0, uint32_t(number), uint32_t(value)));
}

// The low seven bits come first, in the order of the message's own bytes.
void Pmds_midifile_reader::pitchBend(int channel, int lsb, int msb)
{
    add(new Pmds_simple(uint32_t(channel), 0xE0, uint32_t(lsb), uint32_t(msb)));
}

// The message has one data byte; the second is filled with 0.
void Pmds_midifile_reader::program(int channel, int number)
{
    add(new Pmds_simple(uint32_t(channel), 0xC0, uint32_t(number), 0));
}

void Pmds_midifile_reader::channelPressure(int channel, int value)
{
    add(new Pmds_simple(uint32_t(channel), 0xD0, uint32_t(value), 0));
}

// Nothing is stored, but the event's delta has already been added to currentTime, so later events
// keep their places.
void Pmds_midifile_reader::sysex(size_t, const uint8_t*)
{
    error("sysex message ignored - not implemented");
}

void Pmds_midifile_reader::arbitrary(size_t, const uint8_t*)
{
    error("arbitrary data ignored");
}

void Pmds_midifile_reader::metaMisc(int, size_t, const uint8_t*)
{
    error("metamisc data ignored");
}

void Pmds_midifile_reader::sequenceNumber(int)
{
    error("seqnum data ignored");
}

void Pmds_midifile_reader::smpte(int, int, int, int, int)
{
    error("SMPTE data ignored");
}

void Pmds_midifile_reader::timeSignature(int numerator, int denominatorPower, int, int)
{
    // Powers past 30 do not fit the denominator's 32 bits.
    if (denominatorPower > 30) {
        char text[64];
        std::snprintf(text, sizeof text, "time signature %d/2^%d out of range, ignored", numerator,
                      denominatorPower);
        error(text);
        return;
    }
    // The file gives the denominator as a power of two: 6 and 3 mean 6/8, since 1 << 3 is 8.
    target->addTimeSignature(now(), numerator, double(1 << denominatorPower));
}

void Pmds_midifile_reader::tempo(int64_t microsecondsPerQuarter)
{
    // Zero would divide by zero below, so such an event leaves the tempo map unchanged.
    if (microsecondsPerQuarter <= 0)
        return;
    // 500000 microseconds give 120 beats per minute. Assignment makes the last tempo at a position
    // win, whereas for time signatures the first one does.
    target->tempoMap[now()] = 60000000.0 / double(microsecondsPerQuarter);
}

void Pmds_midifile_reader::keySignature(int, int) {}

void Pmds_midifile_reader::sequencerSpecific(size_t, const uint8_t*)
{
    error("sq specific data ignored");
}

void Pmds_midifile_reader::text(int type, size_t length, const uint8_t* data)
{
    static const char* const kinds[] = {"texts",  "copyrights", "names", "instruments",
                                        "lyrics", "markers",    "cues"};
    // Type 3 picks kinds[2], "names"; types 8 to 15 have no entry and become "miscs".
    const char* kind = type >= 1 && type <= 7 ? kinds[type - 1] : "miscs";
    // The file's text goes into one log line: control characters become
    // spaces and a long text is cut.
    std::string shown;
    // Bytes from 0x80 up pass unchanged. With length 0 data is not touched, so it may be null.
    for (size_t i = 0; i < length && i < kMaxLoggedText; ++i)
        shown += data[i] < 0x20 || data[i] == 0x7F ? ' ' : char(data[i]);
    Log::debug("TEXT: %s : %s", kind, shown.c_str());
}

} // namespace tarvik
