/*
 * Writes an analysis that PVOCFile::read can load, one frame at a time through a single reused
 * buffer. The first failed write stops the loop, and the file is then closed and removed.
 */
#include "files/pvoc/PVOCWriter.h"

#include "files/pvoc/PVOCHeader.h"

#include <cstdio>
#include <vector>

namespace tarvik {

bool writePVOCAnalysis(const std::string& path, float sampleRate, int32_t fftSize, int32_t hop,
                       const float* const* magnitudes, const float* const* frequencies, int32_t frames)
{
    if (fftSize < 2 || frames < 0)
        return false;
    PVOCHeader header;
    header.dataBytes = frames * (fftSize + 2) * 4;
    header.sampleRate = sampleRate;
    header.frameSize = fftSize;
    header.frameIncrement = hop;
    // Counts the closing pair too: 1024 gives 4104 bytes, which is 1026 floats.
    header.frameBytes = fftSize * 4 + 8;
    header.maxFrequency = sampleRate / 2;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(&header, sizeof(header), 1, f) == 1;
    const int32_t bins = fftSize / 2;
    std::vector<float> pairs(static_cast<size_t>(fftSize) + 2);
    for (int32_t i = 0; ok && i < frames; ++i) {
        for (int32_t k = 0; k < bins; ++k) {
            // PVOCFile::read divides by the same size, so amplitudes survive the round trip.
            pairs[2 * static_cast<size_t>(k)] = static_cast<float>(fftSize) * magnitudes[i][k];
            pairs[2 * static_cast<size_t>(k) + 1] = frequencies[i][k];
        }
        pairs[static_cast<size_t>(fftSize)] = 0.0f;
        pairs[static_cast<size_t>(fftSize) + 1] = sampleRate / 2;
        ok = std::fwrite(pairs.data(), sizeof(float), pairs.size(), f) == pairs.size();
    }
    // Closing comes first in the expression so that it happens even after a failed write. It
    // flushes buffered data and can itself fail.
    ok = std::fclose(f) == 0 && ok;
    if (!ok)
        std::remove(path.c_str());
    return ok;
}

} // namespace tarvik
