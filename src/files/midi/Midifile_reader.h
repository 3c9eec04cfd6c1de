#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Walks the bytes of a Standard MIDI File chunk by chunk and event by event
// and calls one callback per thing it finds; a subclass supplies the bytes
// (readByte) and keeps what it wants. Reading stops at the first error,
// which is reported through error() with its text:
//   "expecting MThd" / "EOF while expecting MThd" (and the same for MTrk),
//   "No tracks!", "premature EOF", "unexpected running status",
//   "unexpected byte: 0x%02x" (a status byte where none may stand, or a
//   data byte after a system or meta status),
//   "variable-length number longer than 4 bytes",
//   "sysex length past the end of the track" (and "meta event length ...").
// Nothing is ever read beyond what readByte hands out, and the event data
// buffer never grows beyond the bytes actually read.
//
// One thread: the file loader's.
class Midifile_reader {
public:
    static constexpr int kMaxVariableLengthBytes = 4;

    Midifile_reader() = default;
    virtual ~Midifile_reader();

    Midifile_reader(const Midifile_reader&) = delete;
    Midifile_reader& operator=(const Midifile_reader&) = delete;

    // The whole parse: the header chunk, then every announced track chunk.
    // False when an error stopped it (what was read before stays read).
    bool read();

    bool hasFailed() const { return failed; }

protected:
    // Memory of the event data buffer; allocate may give nullptr.
    virtual void* allocate(size_t size) = 0;
    virtual void release(void* buffer) = 0;
    virtual void startTrack() = 0;
    virtual void endTrack() = 0;
    // The next byte of the file, or -1 at its end.
    virtual int readByte() = 0;
    // Meta event 2F.
    virtual void endOfTrack() = 0;
    // Reports a problem; it stops nothing by itself (stop() does).
    virtual void error(const std::string& text) = 0;
    virtual void header(int format, int trackCount, int division) = 0;
    virtual void noteOn(int channel, int key, int velocity) = 0;
    virtual void noteOff(int channel, int key, int velocity) = 0;
    virtual void polyPressure(int channel, int key, int value) = 0;
    virtual void controller(int channel, int number, int value) = 0;
    virtual void pitchBend(int channel, int lsb, int msb) = 0;
    virtual void program(int channel, int number) = 0;
    virtual void channelPressure(int channel, int value) = 0;
    // F0 and the packet's bytes as they stand (an F7 at the end or not).
    virtual void sysex(size_t length, const uint8_t* data) = 0;
    // The bytes of an F7 escape.
    virtual void arbitrary(size_t length, const uint8_t* data) = 0;
    virtual void metaMisc(int type, size_t length, const uint8_t* data) = 0;
    virtual void sequenceNumber(int number) = 0;
    virtual void smpte(int hours, int minutes, int seconds, int frames, int fractions) = 0;
    virtual void timeSignature(int numerator, int denominatorPower, int clocksPerClick,
                               int thirtySecondsPerQuarter) = 0;
    virtual void tempo(int64_t microsecondsPerQuarter) = 0;
    virtual void keySignature(int sharpsFlats, int minor) = 0;
    virtual void sequencerSpecific(size_t length, const uint8_t* data) = 0;
    // Meta events 01..0F.
    virtual void text(int type, size_t length, const uint8_t* data) = 0;

    // Reports text through error() and stops reading.
    void stop(const std::string& text);

    // Ticks since the start of the current track.
    int64_t currentTime = 0;
    // Bytes not yet read of the current chunk.
    int64_t bytesLeft = 0;
    bool failed = false;

private:
    bool readHeader();
    void readTrack();
    bool readEvent(int& runningStatus);
    bool channelMessage(int status, int firstData);
    bool metaEvent();
    bool expectChunk(const char* type);
    // The next byte of the chunk (counted in bytesLeft), or -1 after
    // stopping with "premature EOF".
    int nextByte();
    bool readNumber(int bytes, uint32_t& value);
    bool readVariable(uint32_t& value);
    // Reads length bytes of the current chunk into message (after what it
    // holds); the length must lie within the chunk.
    bool readData(uint32_t length, const char* what);
    bool messageAdd(uint8_t byte);

    uint8_t* message = nullptr;
    size_t messageCapacity = 0;
    size_t messageLength = 0;
};
