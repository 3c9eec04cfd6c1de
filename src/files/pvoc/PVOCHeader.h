#pragma once
#include <cstdint>

namespace tarvik {

// The 56-byte header at the start of a phase-vocoder analysis file: thirteen
// 32-bit fields and four info bytes, in the byte order of the machine that
// wrote the file. A plain record.
struct PVOCHeader {
    static constexpr int32_t kCsoundMagic = 517730;
    static constexpr int32_t kSoundHackMagic = 0x45726265;
    // The two magics as they read from a file of the other byte order.
    static constexpr int32_t kCsoundMagicSwapped = 0x62E60700;
    static constexpr int32_t kSoundHackMagicSwapped = 0x65627245;
    static constexpr int32_t kFloatData = 36;
    static constexpr int32_t kMagnitudeFrequencyFrames = 7;
    static constexpr int32_t kLinearFrequencies = 1;

    int32_t magic = kCsoundMagic;
    int32_t headerBytes = 56;
    int32_t dataBytes = 0;
    int32_t dataFormat = kFloatData;
    float sampleRate = 0.0f;
    int32_t channels = 1;
    int32_t frameSize = 0;
    int32_t frameIncrement = 0;
    int32_t frameBytes = 0;
    int32_t frameFormat = kMagnitudeFrequencyFrames;
    float minFrequency = 0.0f;
    float maxFrequency = 0.0f;
    int32_t frequencyFormat = kLinearFrequencies;
    uint8_t info[4] = {};
};

static_assert(sizeof(PVOCHeader) == 56, "the header is 56 bytes on disk");

// Reverses the byte order of the thirteen fields from magic to
// frequencyFormat (integers and floats alike); the info bytes stay.
void swapPVOCHeader(PVOCHeader& header);

} // namespace tarvik
