#pragma once
#include "files/pvoc/PVOCHeader.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace tarvik::test {

// A PVOC analysis as the spectral freeze module writes it: a header for
// frameSize-point frames, then each frame's bins (magnitude x frameSize,
// frequency) and the closing pair (0, rate / 2). swapped writes every word
// in the other byte order.
struct PVOCBytes {
    PVOCHeader header;
    std::vector<float> values;

    PVOCBytes(int32_t frameSize, int32_t frames, float rate = 44100.0f)
    {
        header.sampleRate = rate;
        header.frameSize = frameSize;
        header.frameIncrement = frameSize / 4;
        header.frameBytes = frameSize * 4 + 8;
        header.dataBytes = frames * header.frameBytes;
        header.maxFrequency = rate / 2;
        for (int32_t f = 0; f < frames; ++f) {
            for (int32_t bin = 0; bin < frameSize / 2; ++bin) {
                values.push_back(magnitude(f, bin) * float(frameSize));
                values.push_back(frequency(f, bin));
            }
            values.push_back(0.0f);
            values.push_back(rate / 2);
        }
    }

    static float magnitude(int32_t frame, int32_t bin) { return 0.001f * float(frame + 1) + 0.25f * float(bin); }
    static float frequency(int32_t frame, int32_t bin) { return 43.0f * float(bin) + 0.5f * float(frame); }

    std::string bytes(bool swapped = false) const
    {
        PVOCHeader h = header;
        if (swapped)
            swapPVOCHeader(h);
        std::string out(reinterpret_cast<const char*>(&h), sizeof h);
        for (float v : values) {
            uint32_t bits;
            std::memcpy(&bits, &v, 4);
            if (swapped)
                bits = __builtin_bswap32(bits);
            out.append(reinterpret_cast<const char*>(&bits), 4);
        }
        return out;
    }
};

} // namespace tarvik::test
