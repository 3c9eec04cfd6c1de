// The looper's "FileLoopInfos" property, as a patch hands it over. Input: a
// first line with the frame count of every file (a number; empty: unknown),
// then the property's text. Whatever it holds, reading never fails, every
// value read lies in its parameter's range with the loop points inside the
// file, and the text written from what was read reads back to the same text.
#include "FuzzSupport.h"
#include "modules/loopers/FileLoopInfo.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

uint32_t framesOf(const std::string&, void* context)
{
    return *static_cast<uint32_t*>(context);
}

bool isDenominator(int32_t d)
{
    return d == 1 || d == 2 || d == 4 || d == 8 || d == 16 || d == 32;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tarvik::fuzz::FuzzLines input(data, size);
    const std::string first(input.line());
    uint32_t frames = static_cast<uint32_t>(std::strtoul(first.c_str(), nullptr, 10) & 0x7fffffffu);
    const std::string text(input.rest());
    tarvik::FileLoopInfoMap infos;
    std::vector<std::string> problems;
    tarvik::readFileLoopInfos(text, infos, problems, {framesOf, &frames});
    for (const auto& [name, i] : infos) {
        NODLET_FUZZ_CHECK(!name.empty());
        NODLET_FUZZ_CHECK(i.fileAmplitude >= 0.0f && i.fileAmplitude <= 3.1622777f);
        NODLET_FUZZ_CHECK(i.interpolation >= 0 && i.interpolation <= 5);
        NODLET_FUZZ_CHECK(i.timeSigNumerator >= 1 && i.timeSigNumerator <= 64);
        NODLET_FUZZ_CHECK(isDenominator(i.timeSigDenominator));
        NODLET_FUZZ_CHECK(i.numBeats > 0.0 && i.numBeats <= 256.0);
        NODLET_FUZZ_CHECK(i.origBPM >= 1.0 && i.origBPM <= 999.0);
        NODLET_FUZZ_CHECK(i.meterAdaptation == 0 || i.meterAdaptation == 1);
        NODLET_FUZZ_CHECK(i.stretchType == 0 || i.stretchType == 1);
        NODLET_FUZZ_CHECK(i.pitchShift >= -1200.0f && i.pitchShift <= 1200.0f);
        NODLET_FUZZ_CHECK(i.grainSize >= 10.0f && i.grainSize <= 4000.0f);
        NODLET_FUZZ_CHECK(i.inPoint >= 0 && i.inPoint < i.outPoint);
        if (frames > 1)
            NODLET_FUZZ_CHECK(static_cast<uint32_t>(i.outPoint) <= frames - 1);
    }
    const std::string written = tarvik::writeFileLoopInfos(infos);
    tarvik::FileLoopInfoMap again;
    problems.clear();
    tarvik::readFileLoopInfos(written, again, problems, {framesOf, &frames});
    NODLET_FUZZ_CHECK(again.size() == infos.size());
    NODLET_FUZZ_CHECK(tarvik::writeFileLoopInfos(again) == written);
    return 0;
}
