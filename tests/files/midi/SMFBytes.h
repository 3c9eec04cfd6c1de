#pragma once
#include "files/midi/MIDIFile.h"
#include "files/midi/Pmds_midifile_reader.h"

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>

namespace tarvik::test {

// Bytes of Standard MIDI Files for the tests, written out by hand.
struct SMFBytes {
    static std::string bytes(std::initializer_list<int> values)
    {
        std::string out;
        for (int v : values)
            out += char(uint8_t(v));
        return out;
    }
    static std::string be(uint32_t value, int count)
    {
        std::string out;
        for (int i = count - 1; i >= 0; --i)
            out += char(uint8_t(value >> (8 * i)));
        return out;
    }
    static std::string header(int format, int tracks, int division, uint32_t length = 6)
    {
        return "MThd" + be(length, 4) + be(uint32_t(format), 2) + be(uint32_t(tracks), 2) +
               be(uint32_t(division), 2);
    }
    // "MTrk", the body's length (or the length given) and the body.
    static std::string track(const std::string& body, int64_t length = -1)
    {
        return "MTrk" + be(length < 0 ? uint32_t(body.size()) : uint32_t(length), 4) + body;
    }
    static std::string endOfTrack(uint32_t delta = 0) { return variable(delta) + bytes({0xFF, 0x2F, 0x00}); }
    static std::string variable(uint32_t value)
    {
        std::string out(1, char(value & 0x7F));
        while ((value >>= 7) != 0)
            out.insert(out.begin(), char(0x80 | (value & 0x7F)));
        return out;
    }
};

// Reads bytes as the loader reads a file (through a C stream over them,
// exactly as long as the bytes) and runs the analysis. True when reading
// ended without an error.
inline bool readSMF(const std::string& data, MIDIFile& file)
{
    FILE* stream = data.empty() ? std::fopen("/dev/null", "rb")
                                : fmemopen(const_cast<char*>(data.data()), data.size(), "rb");
    if (!stream)
        return false;
    bool ok = false;
    {
        Pmds_midifile_reader reader(stream, &file);
        ok = reader.read();
    }
    std::fclose(stream);
    file.init();
    return ok;
}

} // namespace tarvik::test
