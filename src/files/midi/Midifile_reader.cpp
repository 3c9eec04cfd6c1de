/*
 * Parses by descent: read calls readHeader, which calls readTrack for each announced track, which
 * calls readEvent until the chunk's byte count is used up. Bytes come in through readByte and
 * results leave through the callbacks. The levels share bytesLeft, the reusable message buffer and
 * the failed flag; a helper that fails has called stop, and its false return unwinds the callers.
 */
#include "files/midi/Midifile_reader.h"

#include <cstdio>
#include <cstring>

namespace {

// The mask keeps the value to two hex digits.
std::string unexpectedByte(int byte)
{
    char text[32];
    std::snprintf(text, sizeof text, "unexpected byte: 0x%02x", byte & 0xFF);
    return text;
}

} // namespace

Midifile_reader::~Midifile_reader() = default;

// Only the first error is reported. The flag is set before error() runs, so hasFailed() already
// answers true inside that callback.
void Midifile_reader::stop(const std::string& text)
{
    if (failed)
        return;
    failed = true;
    error(text);
}

bool Midifile_reader::read()
{
    failed = false;
    readHeader();
    // The event data buffer lives for one parse: released here, while the
    // subclass that allocated it is still whole.
    if (message)
        release(message);
    message = nullptr;
    messageCapacity = 0;
    messageLength = 0;
    return !failed;
}

// Uses readByte rather than nextByte because the four type characters lie outside any chunk's
// length and must not be counted in bytesLeft.
bool Midifile_reader::expectChunk(const char* type)
{
    char found[4];
    for (int i = 0; i < 4; ++i) {
        const int c = readByte();
        if (c < 0) {
            stop(std::string("EOF while expecting ") + type);
            return false;
        }
        found[i] = char(c);
    }
    if (std::memcmp(found, type, 4) != 0) {
        stop(std::string("expecting ") + type);
        return false;
    }
    return true;
}

// Only the end of the file stops reading here; the end of the chunk is watched by the callers
// through bytesLeft.
int Midifile_reader::nextByte()
{
    const int c = readByte();
    if (c < 0) {
        stop("premature EOF");
        return -1;
    }
    --bytesLeft;
    return c & 0xFF;
}

// Most significant byte first: 01 E0 gives 1 * 256 + 224 = 480.
bool Midifile_reader::readNumber(int bytes, uint32_t& value)
{
    value = 0;
    for (int i = 0; i < bytes; ++i) {
        const int c = nextByte();
        if (c < 0)
            return false;
        value = (value << 8) | uint32_t(c);
    }
    return true;
}

// Seven bits per byte, high group first, with the top bit set on all but the last: 81 48 gives 1 *
// 128 + 72 = 200. Four bytes carry 28 bits, so the result always fits value.
bool Midifile_reader::readVariable(uint32_t& value)
{
    value = 0;
    for (int i = 0; i < kMaxVariableLengthBytes; ++i) {
        const int c = nextByte();
        if (c < 0)
            return false;
        value = (value << 7) | uint32_t(c & 0x7F);
        if (!(c & 0x80))
            return true;
    }
    stop("variable-length number longer than 4 bytes");
    return false;
}

bool Midifile_reader::messageAdd(uint8_t byte)
{
    if (messageLength == messageCapacity) {
        // Doubling keeps a long packet linear; the buffer never exceeds
        // twice the bytes read.
        const size_t capacity = messageCapacity == 0 ? 128 : messageCapacity * 2;
        auto* grown = static_cast<uint8_t*>(allocate(capacity));
        // On failure the old buffer stays in message, and read releases it at the end of the
        // parse.
        if (!grown) {
            stop("out of memory for event data");
            return false;
        }
        if (messageLength > 0)
            std::memcpy(grown, message, messageLength);
        if (message)
            release(message);
        message = grown;
        messageCapacity = capacity;
    }
    message[messageLength++] = byte;
    return true;
}

// The length is tested before anything is read, so an absurd claim fails without growing the
// buffer. Appends to message, so the caller resets messageLength first.
bool Midifile_reader::readData(uint32_t length, const char* what)
{
    if (int64_t(length) > bytesLeft) {
        stop(std::string(what) + " length past the end of the track");
        return false;
    }
    for (uint32_t i = 0; i < length; ++i) {
        const int c = nextByte();
        if (c < 0 || !messageAdd(uint8_t(c)))
            return false;
    }
    return true;
}

bool Midifile_reader::readHeader()
{
    if (!expectChunk("MThd"))
        return false;
    uint32_t length = 0;
    // Covers the length field itself; the real count replaces it once the field is read.
    bytesLeft = 4;
    if (!readNumber(4, length))
        return false;
    bytesLeft = length;
    uint32_t format = 0, trackCount = 0, division = 0;
    if (!readNumber(2, format) || !readNumber(2, trackCount) || !readNumber(2, division))
        return false;
    // A header longer than the six bytes used is skipped to its end, so the first track chunk is
    // found where it starts.
    while (bytesLeft > 0)
        if (nextByte() < 0)
            return false;
    header(int(format), int(trackCount), int(division));
    // The header callback may itself call stop, for instance over an unusable division.
    if (failed)
        return false;
    if (trackCount == 0) {
        stop("No tracks!");
        return false;
    }
    for (uint32_t t = 0; t < trackCount && !failed; ++t)
        readTrack();
    return !failed;
}

// Time and running status start afresh in each track. endTrack is called only when the chunk was
// consumed without an error.
void Midifile_reader::readTrack()
{
    if (!expectChunk("MTrk"))
        return;
    uint32_t length = 0;
    bytesLeft = 4;
    if (!readNumber(4, length))
        return;
    bytesLeft = length;
    currentTime = 0;
    startTrack();
    int runningStatus = 0;
    // failed is tested as well because a callback can call stop while readEvent still returns
    // true.
    while (bytesLeft > 0 && !failed)
        if (!readEvent(runningStatus))
            return;
    if (!failed)
        endTrack();
}

// A first byte below 0x80 reuses the previous status: after 90 3C 40, the bytes 3E 40 are another
// note on, and 3E goes to channelMessage as firstData. System and meta statuses are remembered
// too, but only so that a data byte following them is refused.
bool Midifile_reader::readEvent(int& runningStatus)
{
    uint32_t delta = 0;
    if (!readVariable(delta))
        return false;
    // Every event's delta counts, including events that are later ignored, or the following ones
    // would come too early.
    currentTime += delta;
    const int c = nextByte();
    if (c < 0)
        return false;
    int firstData = -1;
    if (c & 0x80) {
        runningStatus = c;
    } else if (runningStatus == 0) {
        stop("unexpected running status");
        return false;
    } else if (runningStatus >= 0xF0) {
        stop(unexpectedByte(c));
        return false;
    } else {
        firstData = c;
    }

    const int status = runningStatus;
    if (status < 0xF0)
        return channelMessage(status, firstData);
    // The buffer is reused by the next event, so callbacks that want to keep the data must copy
    // it.
    messageLength = 0;
    uint32_t length = 0;
    switch (status) {
    case 0xF0:
        // The status is put in front of the packet: F0 03 43 12 F7 reaches sysex as the four bytes
        // F0 43 12 F7.
        if (!readVariable(length) || !messageAdd(0xF0) || !readData(length, "sysex"))
            return false;
        sysex(messageLength, message);
        return true;
    case 0xF7:
        if (!readVariable(length) || !readData(length, "sysex"))
            return false;
        arbitrary(messageLength, message);
        return true;
    // These are passed over as single bytes, with no callback.
    case 0xF1:
    case 0xF4:
    case 0xF5:
    case 0xF9:
    case 0xFD:
        return true;
    case 0xFF:
        return metaEvent();
    default:
        stop(unexpectedByte(status));
        return false;
    }
}

bool Midifile_reader::channelMessage(int status, int firstData)
{
    // Status 0x93 splits into kind 0x90 and channel 3.
    const int kind = status & 0xF0;
    const int channel = status & 0x0F;
    const int dataBytes = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
    int data[2] = {0, 0};
    for (int i = 0; i < dataBytes; ++i) {
        // Under running status the first data byte has already been read and must not be fetched
        // again.
        int c = (i == 0 && firstData >= 0) ? firstData : nextByte();
        if (c < 0)
            return false;
        // A status byte inside a message: the track is out of step.
        if (c & 0x80) {
            stop(unexpectedByte(c));
            return false;
        }
        data[i] = c;
    }
    switch (kind) {
    case 0x80: noteOff(channel, data[0], data[1]); break;
    case 0x90: noteOn(channel, data[0], data[1]); break;
    case 0xA0: polyPressure(channel, data[0], data[1]); break;
    case 0xB0: controller(channel, data[0], data[1]); break;
    case 0xC0: program(channel, data[0]); break;
    case 0xD0: channelPressure(channel, data[0]); break;
    case 0xE0: pitchBend(channel, data[0], data[1]); break;
    default: break;
    }
    return true;
}

// The whole payload is read before the type is looked at, so unknown, short or overlong events
// still leave the stream at the next event.
bool Midifile_reader::metaEvent()
{
    const int type = nextByte();
    uint32_t length = 0;
    if (type < 0 || !readVariable(length) || !readData(length, "meta event"))
        return false;
    // May be null when size is 0, as no buffer exists until a byte has been added.
    const uint8_t* data = message;
    const size_t size = messageLength;
    // Fixed-size meta events shorter than their kind are reported and
    // skipped rather than read beyond their data.
    auto needs = [&](size_t bytes) {
        if (size >= bytes)
            return true;
        char text[64];
        std::snprintf(text, sizeof text, "meta event 0x%02x too short, ignored", type);
        error(text);
        return false;
    };
    switch (type) {
    case 0x00:
        if (needs(2))
            sequenceNumber((data[0] << 8) | data[1]);
        break;
    // Does not end the track by itself; readTrack goes on until the chunk's bytes are used up.
    case 0x2F:
        endOfTrack();
        break;
    case 0x51:
        // 07 A1 20 gives 500000 microseconds.
        if (needs(3))
            tempo((int64_t(data[0]) << 16) | (int64_t(data[1]) << 8) | data[2]);
        break;
    case 0x54:
        if (needs(5))
            smpte(data[0], data[1], data[2], data[3], data[4]);
        break;
    case 0x58:
        if (needs(4))
            timeSignature(data[0], data[1], data[2], data[3]);
        break;
    case 0x59:
        // The first byte is signed: 0xFD becomes -3, that is three flats.
        if (needs(2))
            keySignature(int8_t(data[0]), data[1]);
        break;
    case 0x7F:
        sequencerSpecific(size, data);
        break;
    default:
        if (type >= 0x01 && type <= 0x0F)
            text(type, size, data);
        else
            metaMisc(type, size, data);
        break;
    }
    return true;
}
