// The texts of the graph-driven spectral modules: a stored curve
// ("SampleRate", "FFTSize", "valuesForBin") read back into a module, and a
// spectrum text dropped onto a window. Input: the first line is the stored
// rate, the second the stored FFT size, the third picks the current
// settings (its first byte), the rest is the values text; the rest is also
// dropped as a spectrum text. Whatever the texts say, reading never crashes
// or reads past the values, and every bin stays a number at or above the
// module's minimum.
#include "FuzzSupport.h"
#include "model/context/DSPInfo.h"
#include "modules/spectral/graph/GraphText.h"
#include "modules/spectral/graph/SpectralGraphEditor.h"
#include "modules/spectral/graph/SpectrumText.h"
#include "support/FakeNodletContext.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace tarvik;

struct Equalizer {
    explicit Equalizer(int32_t rate, int32_t fftSize)
        : dsp(std::make_unique<DSPInfo>(rate, 256, fftSize, 2, 0, 0)), context(dsp.get())
    {
        module.setContext(&context);
        module.init(&context, dsp.get());
    }
    std::unique_ptr<DSPInfo> dsp;
    test::FakeNodletContext context;
    SpectralGraphEditor module;
};

Equalizer& equalizer(unsigned pick)
{
    static Equalizer small(48000, 256), usual(44100, 1024), large(22050, 4096);
    switch (pick % 3) {
    case 0: return small;
    case 1: return usual;
    default: return large;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tarvik::fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tarvik::fuzz::FuzzLines lines(data, size);
    const std::string rate(lines.line()), fftSize(lines.line());
    const std::string_view pick = lines.line();
    const std::string text(lines.rest());

    // The reader alone, onto a curve of odd length.
    graphtext::StoredLayout layout;
    if (graphtext::readLayout(&rate, &fftSize, 44100, 1024, layout)) {
        const std::vector<float> values = graphtext::parseValues(text, ',', "fuzz", false);
        std::vector<double> out(300, -1.0);
        graphtext::resample(values.data(), values.size(), layout, 32000, 600, out);
        NODLET_FUZZ_CHECK(out.size() == 300);
    }

    Equalizer& eq = equalizer(pick.empty() ? 0u : static_cast<unsigned char>(pick[0]));
    SpectralGraphEditor& module = eq.module;
    module.setProperty("SampleRate", rate);
    module.setProperty("FFTSize", fftSize);
    module.setProperty("valuesForBin", text);
    module.postLoad();
    const int applied = spectrumtext::apply(module, text);
    NODLET_FUZZ_CHECK(applied >= 0 && applied <= module.numBins());
    for (int b = 0; b < module.numBins(); ++b) {
        const float v = module.getBinValue(b);
        NODLET_FUZZ_CHECK(!std::isnan(v) && v >= 0.0f);
    }
    return 0;
}
