#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace tarvik::test {

// Small hand-made WAV and AIFF files (16-bit PCM) with optional loop chunks:
// fixtures for the instrument-chunk reading and seeds of the header fuzzing.
struct SampleLoop {
    uint32_t type; // WAV: 0 forward, 1 alternating, 2 backward
    uint32_t start;
    uint32_t end;
    uint32_t count;
};

inline void putLE(std::string& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(char((value >> (8 * i)) & 0xFF));
}

inline void putBE(std::string& out, uint64_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(char((value >> (8 * i)) & 0xFF));
}

inline std::string makeWav(int channels, int rate, const std::vector<int16_t>& samples,
                           const std::vector<SampleLoop>& loops = {},
                           const std::string& extraChunks = {})
{
    std::string body = "WAVE";
    body += "fmt ";
    putLE(body, 16, 4);
    putLE(body, 1, 2);
    putLE(body, uint64_t(channels), 2);
    putLE(body, uint64_t(rate), 4);
    putLE(body, uint64_t(rate * channels * 2), 4);
    putLE(body, uint64_t(channels * 2), 2);
    putLE(body, 16, 2);
    if (!loops.empty()) {
        body += "smpl";
        putLE(body, 36 + 24 * loops.size(), 4);
        putLE(body, 0, 4);                            // manufacturer
        putLE(body, 0, 4);                            // product
        putLE(body, uint64_t(1000000000 / rate), 4);  // sample period
        putLE(body, 60, 4);                           // unity note
        putLE(body, 0, 4);                            // pitch fraction
        putLE(body, 0, 4);                            // SMPTE format
        putLE(body, 0, 4);                            // SMPTE offset
        putLE(body, loops.size(), 4);
        putLE(body, 0, 4);                            // sampler data
        for (size_t i = 0; i < loops.size(); ++i) {
            putLE(body, i, 4);
            putLE(body, loops[i].type, 4);
            putLE(body, loops[i].start, 4);
            putLE(body, loops[i].end, 4);
            putLE(body, 0, 4);
            putLE(body, loops[i].count, 4);
        }
    }
    body += extraChunks;
    body += "data";
    putLE(body, samples.size() * 2, 4);
    for (int16_t s : samples)
        putLE(body, uint16_t(s), 2);
    std::string file = "RIFF";
    putLE(file, body.size(), 4);
    return file + body;
}

// An "acid" chunk: tempo and meter of a loop.
inline std::string acidChunk(bool oneShot, int rootNote, int beats, int numerator, int denominator,
                             float tempo)
{
    std::string chunk = "acid";
    putLE(chunk, 24, 4);
    putLE(chunk, (oneShot ? 1u : 0u) | (rootNote >= 0 ? 2u : 0u), 4);
    putLE(chunk, uint64_t(rootNote < 0 ? 0 : rootNote), 2);
    putLE(chunk, 0, 2);
    putLE(chunk, 0, 4);
    putLE(chunk, uint64_t(beats), 4);
    putLE(chunk, uint64_t(denominator), 2);
    putLE(chunk, uint64_t(numerator), 2);
    uint32_t bits;
    std::memcpy(&bits, &tempo, sizeof bits);
    putLE(chunk, bits, 4);
    return chunk;
}

// 80-bit extended number of a sample rate, as AIFF's COMM chunk holds it.
inline void putExtended(std::string& out, double value)
{
    int exponent = 0;
    const double mantissa = std::frexp(value, &exponent);
    putBE(out, uint64_t(exponent - 1 + 16383), 2);
    putBE(out, uint64_t(std::ldexp(mantissa, 64)), 8);
}

// An AIFF file; with loop set, MARK and INST chunks give one forward
// sustain loop between the two markers.
inline std::string makeAiff(int channels, int rate, const std::vector<int16_t>& samples,
                            bool loop = false, uint32_t loopStart = 0, uint32_t loopEnd = 0)
{
    std::string body = "AIFF";
    body += "COMM";
    putBE(body, 18, 4);
    putBE(body, uint64_t(channels), 2);
    putBE(body, samples.size() / uint64_t(channels), 4);
    putBE(body, 16, 2);
    putExtended(body, rate);
    if (loop) {
        std::string marks;
        putBE(marks, 2, 2);
        putBE(marks, 1, 2);
        putBE(marks, loopStart, 4);
        marks += char(5);
        marks += "begin";
        putBE(marks, 2, 2);
        putBE(marks, loopEnd, 4);
        marks += char(3);
        marks += "end";
        body += "MARK";
        putBE(body, marks.size(), 4);
        body += marks;
        body += "INST";
        putBE(body, 20, 4);
        body += char(60);   // base note
        body += char(0);    // detune
        body += char(0);    // low note
        body += char(127);  // high note
        body += char(1);    // low velocity
        body += char(127);  // high velocity
        putBE(body, 0, 2);  // gain
        putBE(body, 1, 2);  // sustain loop: forward
        putBE(body, 1, 2);
        putBE(body, 2, 2);
        putBE(body, 0, 2);  // release loop: none
        putBE(body, 0, 2);
        putBE(body, 0, 2);
    }
    body += "SSND";
    putBE(body, 8 + samples.size() * 2, 4);
    putBE(body, 0, 4);
    putBE(body, 0, 4);
    for (int16_t s : samples)
        putBE(body, uint16_t(s), 2);
    std::string file = "FORM";
    putBE(file, body.size(), 4);
    return file + body;
}

// A ramp of n frames on every channel, channel c offset by c * 1000.
inline std::vector<int16_t> ramp(int channels, int frames)
{
    std::vector<int16_t> out;
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            out.push_back(int16_t((f * 37 + c * 1000) % 30000 - 15000));
    return out;
}

// A Sun/NeXT file: 16-bit big-endian PCM.
inline std::string makeAu(int channels, int rate, const std::vector<int16_t>& samples)
{
    std::string file = ".snd";
    for (uint64_t word : {uint64_t(24), uint64_t(samples.size() * 2), uint64_t(3), uint64_t(rate), uint64_t(channels)})
        putBE(file, word, 4);
    for (int16_t s : samples)
        putBE(file, uint16_t(s), 2);
    return file;
}

// A Creative Voice File of one sound block: n unsigned 8-bit mono samples
// at 8000 Hz.
inline std::string makeVoc(int samples = 800)
{
    std::string file = std::string("Creative Voice File\x1a", 20);
    for (uint64_t word : {uint64_t(0x1a), uint64_t(0x010a), uint64_t(0x1129)})
        putLE(file, word, 2);
    file += '\x01';
    putLE(file, uint64_t(samples + 2), 3);
    file += char(256 - 1000000 / 8000);
    file += '\x00';
    for (int i = 0; i < samples; ++i)
        file += char(128 + (i % 40) - 20);
    file += '\x00';
    return file;
}

} // namespace tarvik::test
