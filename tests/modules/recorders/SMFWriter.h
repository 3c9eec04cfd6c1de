#pragma once
// A small Standard MIDI File writer for the MIDI file modules' tests.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace tarvik::test {

// One channel message of a track: tick (120 a quarter note), bytes.
struct SMFMessage {
    uint32_t tick;
    uint8_t status, data1, data2;
};
using SMFTrack = std::vector<SMFMessage>;

// A format 1 Standard MIDI File of the tracks, 120 ticks a quarter note,
// each track ending at endTick.
inline std::string writeSMF(const std::string& path, const std::vector<SMFTrack>& tracks, uint32_t endTick)
{
    std::vector<uint8_t> bytes = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
    auto put16 = [&](uint32_t v) {
        bytes.push_back(static_cast<uint8_t>(v >> 8));
        bytes.push_back(static_cast<uint8_t>(v));
    };
    auto putVar = [](std::vector<uint8_t>& out, uint32_t v) {
        uint8_t groups[5];
        int n = 0;
        do {
            groups[n++] = static_cast<uint8_t>(v & 0x7F);
            v >>= 7;
        } while (v);
        while (n-- > 0)
            out.push_back(static_cast<uint8_t>(groups[n] | (n ? 0x80 : 0)));
    };
    put16(static_cast<uint32_t>(tracks.size()));
    put16(120);
    for (const SMFTrack& track : tracks) {
        std::vector<uint8_t> body;
        uint32_t at = 0;
        for (const SMFMessage& m : track) {
            putVar(body, m.tick - at);
            at = m.tick;
            body.insert(body.end(), {m.status, m.data1, m.data2});
        }
        putVar(body, endTick - at);
        body.insert(body.end(), {0xFF, 0x2F, 0x00});
        bytes.insert(bytes.end(), {'M', 'T', 'r', 'k'});
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<uint8_t>(body.size() >> shift));
        bytes.insert(bytes.end(), body.begin(), body.end());
    }
    FILE* out = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
    return path;
}

} // namespace tarvik::test
