// Phase-vocoder analysis files as the media pool reads them: the header in
// either byte order, its sizes against the bytes the file holds, and the
// frames. Input: the file's bytes. Whatever they say, reading never crashes
// or reads past the input; a loaded analysis has every frame it counts,
// each of fftSize / 2 bins; and the same file with every word reversed (the
// other machine's byte order) reads to the same result, frame for frame.
#include "FuzzSupport.h"
#include "files/pvoc/PVOCFile.h"

#include <cstring>
#include <sstream>
#include <string>

namespace {

int32_t readAnalysis(tarvik::PVOCFile& file, const std::string& bytes)
{
    std::istringstream in(bytes);
    return file.read(in, int64_t(bytes.size()));
}

// Every 32-bit word reversed, except the header's four info bytes; a
// trailing partial word stays as it is.
std::string otherByteOrder(std::string bytes)
{
    for (size_t at = 0; at + 4 <= bytes.size(); at += 4) {
        if (at == 52)
            continue;
        std::swap(bytes[at], bytes[at + 3]);
        std::swap(bytes[at + 1], bytes[at + 2]);
    }
    return bytes;
}

bool sameFrames(const tarvik::PVOCFile& a, const tarvik::PVOCFile& b)
{
    if (a.frameCount != b.frameCount || a.fftSize != b.fftSize ||
        std::memcmp(&a.sampleRate, &b.sampleRate, sizeof(float)) != 0)
        return false;
    const size_t bytes = sizeof(float) * size_t(a.binCount());
    for (int32_t f = 0; f < a.frameCount; ++f)
        if (std::memcmp(a.magnitudeFrame(f), b.magnitudeFrame(f), bytes) != 0 ||
            std::memcmp(a.frequencyFrame(f), b.frequencyFrame(f), bytes) != 0)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tarvik::fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    tarvik::PVOCFile file("fuzz.pv");
    const int32_t status = readAnalysis(file, bytes);
    NODLET_FUZZ_CHECK(status == tarvik::PVOCFile::Loaded || status == tarvik::PVOCFile::Failed);
    if (status != tarvik::PVOCFile::Loaded) {
        NODLET_FUZZ_CHECK(file.frameCount == 0 && file.magnitudeFrames.empty());
    } else {
        NODLET_FUZZ_CHECK(file.fftSize >= 2 && file.fftSize <= tarvik::PVOCFile::kMaxFrameSize);
        NODLET_FUZZ_CHECK(file.frameCount >= 0);
        NODLET_FUZZ_CHECK(file.magnitudeFrames.size() == size_t(file.frameCount));
        NODLET_FUZZ_CHECK(file.frequencyFrames.size() == size_t(file.frameCount));
        // Frames come from the data the file holds: at most one per frame of
        // bins and closing pair in it, partial last frame included.
        const int64_t values = (int64_t(size) - tarvik::PVOCFile::kHeaderBytes) / 4;
        const int64_t stride = 2 * int64_t(file.binCount()) + 2;
        NODLET_FUZZ_CHECK(file.frameCount <= (values + stride - 1) / stride);
    }
    tarvik::PVOCFile swapped("fuzz.pv");
    NODLET_FUZZ_CHECK(readAnalysis(swapped, otherByteOrder(bytes)) == status);
    NODLET_FUZZ_CHECK(sameFrames(file, swapped));
    return 0;
}
