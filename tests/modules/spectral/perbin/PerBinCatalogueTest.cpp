/*
 * Checks the per-bin modules in two ways: that the registry lists each type with its names, and
 * that each module gets through random input without allocating. The second test calls runWild
 * once per class with its own seed. runWild builds a new bench for each block and FFT shape,
 * changes the parameters every few blocks, refills all inputs and processes one block at a time.
 * It compares no output values, so it says nothing about whether the results are right.
 */
#include "modules/spectral/perbin/PerBinBench.h"

#include "model/module/Nodlet.h"
#include "model/registry/BasicNodletsCatalogue.h"
#include "modules/spectral/perbin/SpectralBinaryOperator.h"
#include "modules/spectral/perbin/SpectralBreeders.h"
#include "modules/spectral/perbin/SpectralFrameBuffer.h"
#include "modules/spectral/perbin/SpectralGates.h"
#include "modules/spectral/perbin/SpectralInverter.h"
#include "modules/spectral/perbin/SpectralLogicGate.h"
#include "modules/spectral/perbin/SpectralScalers.h"
#include "modules/spectral/perbin/SpectralShifters.h"
#include "modules/spectral/perbin/SpectralStretchers.h"
#include "modules/spectral/perbin/SpectralSustain.h"
#include "support/CatalogueRows.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <memory>
#include <random>
#include <typeinfo>
#include <string>
#include <vector>

namespace tarvik::test {
namespace perbin_catalogue_test {

// The per-bin family adds nineteen creatable types, in both builds, each
// creating its own class under its display name and palette entry.
TEST(PerBinCatalogue, NineteenCreatableTypes)
{
    // Each row ties a type id to its display name and its palette entry, where tabs part the
    // levels.
    expectCreatableRows({
        {"com.tarvik.PitchScaler", {"Pitch Scaler", "Spectral\tPitch Scaler"}},
        {"com.tarvik.MagnitudeScaler", {"Magnitude Scaler", "Spectral\tMagnitude\tScaler"}},
        {"com.tarvik.FrequencyStretcher", {"Frequency Stretcher", "Spectral\tFrequency\tStretcher"}},
        {"com.tarvik.MagnitudeStretcher", {"Magnitude Stretcher", "Spectral\tMagnitude\tStretcher"}},
        {"com.tarvik.FrequencyShifter", {"Frequency Shifter", "Spectral\tFrequency\tShifter"}},
        {"com.tarvik.MagnitudeShifter", {"Magnitude Shifter", "Spectral\tMagnitude\tShifter"}},
        {"com.tarvik.FrequencyBinaryOperator", {"Frequency Binary Operator", "Spectral\tFrequency\tBinary Operator"}},
        {"com.tarvik.MagBinaryOperator", {"Magnitude Binary Operator", "Spectral\tMagnitude\tBinary Operator"}},
        {"com.tarvik.SpectralInverter", {"Spectral Inverter", "Spectral\tInverter"}},
        {"com.tarvik.SpectralSustain", {"Spectral Sustain", "Spectral\tSustain"}},
        {"com.tarvik.FrequencyLogicGate", {"Frequency Logic Gate", "Spectral\tFrequency\tLogic Gate"}},
        {"com.tarvik.MagnitudeLogicGate", {"Magnitude Logic Gate", "Spectral\tMagnitude\tLogic Gate"}},
        {"com.tarvik.FrequencyGate", {"Frequency Gate", "Spectral\tFrequency\tGate"}},
        {"com.tarvik.MagnitudeGate", {"Magnitude Gate", "Spectral\tMagnitude\tGate"}},
        {"com.tarvik.FrequencyBuffer", {"Frequency Buffer", "Spectral\tFrequency\tBuffer"}},
        {"com.tarvik.MagnitudeBuffer", {"Magnitude Buffer", "Spectral\tMagnitude\tBuffer"}},
        {"com.tarvik.FrequencyBreeder", {"Frequency Breeder", "Spectral\tFrequency\tBreeder"}},
        {"com.tarvik.MagnitudeBreeder", {"Magnitude Breeder", "Spectral\tMagnitude\tBreeder"}},
        {"com.tarvik.FrequencyInversion", {"Frequency Inversion", "Spectral\tFrequency\tInversion"}},
    });
}

// Frames of random values laced with NaN, infinities, huge and denormal
// values, and parameters anywhere in their ranges (some past them), through
// one module for a few blocks: nothing allocates and nothing reads or writes
// out of bounds (the sanitizer builds run this too).
template <class T>
void runWild(uint32_t seed)
{
    // Names the module type in any failure, since all the modules share this code.
    SCOPED_TRACE(typeid(T).name());
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const float wild[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(), 3e38f, -3e38f, 1e-42f, -0.0f, 0.0f, 1.0f};
    // Block size, FFT size and overlap. In the second shape the FFT is eight times as long as the
    // block. The random sequence runs on from one shape to the next, so they see different values.
    for (const auto& shape : {std::vector<int32_t>{512, 512, 4}, std::vector<int32_t>{256, 2048, 2}}) {
        PerBinBench<T> bench(shape[0], shape[1], shape[2]);
        std::vector<Parameter*> parameters;
        bench.module.getParameters(parameters);
        for (int block = 0; block < 24; ++block) {
            // New parameter values at blocks 0, 4, 8 and so on, six times in 24 blocks; in
            // between, the module runs on with settled ones.
            if (block % 4 == 0)
                for (Parameter* p : parameters) {
                    // Parameters of other types keep their values.
                    if (p->getType() != Parameter::RealType && p->getType() != Parameter::BoolType)
                        continue;
                    const double lo = p->getMin(), hi = p->getMax();
                    // The factor runs from -0.2 to 1.2, so a parameter ranging from 0 to 10 is
                    // offered -2 to 12, and about two draws in seven fall outside its range.
                    const double v = lo + (hi - lo) * (1.4 * unit(rng) - 0.2);
                    p->setValue(v);
                    // The module is told directly, right after the value is set.
                    bench.module.parameterChanged(p->getId(), p);
                }
            bench.fill([&](bool frequency, size_t, size_t, size_t) {
                const float u = unit(rng);
                // One value in ten comes from the table. u below 0.1 times 90 gives an index of 0
                // to 8: u = 0.05 gives 4.5, so index 4, which is -3e38. The remainder keeps the
                // index inside the nine entries whatever the rounding.
                if (u < 0.1f)
                    return wild[static_cast<size_t>(u * 90.0f) % 9];
                // u is at least 0.1 here, so ordinary frequencies run from 2000 to 29000 Hz, past
                // half the sample rate, and ordinary magnitudes from 0.05 to 1.4. Negative values
                // come from the table.
                return frequency ? u * 30000.0f - 1000.0f : u * 1.5f - 0.1f;
            });
            // Every third block holds 1.0 throughout; in the others about one sample in twenty
            // drops to 0.5. The random draw comes first in the condition, so each sample uses up
            // one number in every block.
            for (auto& lane : bench.sampleIn)
                for (Sample& s : lane)
                    s = unit(rng) < 0.95f || block % 3 == 0 ? 1.0 : 0.5;
            bench.run();
        }
        // Checked once per shape, over all 24 blocks.
        EXPECT_EQ(bench.allocations, 0u);
    }
}

TEST(PerBinCatalogue, WildFramesThroughEveryModule)
{
    LogCapture quiet;
    // Raised before each call, so the modules get seeds 66 to 84 in this order. A call put in the
    // middle shifts the seeds, and so the input, of those after it.
    uint32_t seed = 65;
    runWild<FrequencyScaler>(++seed);
    runWild<MagnitudeScaler>(++seed);
    runWild<FrequencyStretcher>(++seed);
    runWild<MagnitudeStretcher>(++seed);
    runWild<FrequencyShifter>(++seed);
    runWild<MagnitudeShifter>(++seed);
    runWild<FrequencyBinaryOperator>(++seed);
    runWild<MagBinaryOperator>(++seed);
    runWild<SpectralInverter>(++seed);
    runWild<SpectralSustain>(++seed);
    runWild<FrequencyLogicGate>(++seed);
    runWild<MagnitudeLogicGate>(++seed);
    runWild<FrequencyGate>(++seed);
    runWild<MagnitudeGate>(++seed);
    runWild<FrequencyBuffer>(++seed);
    runWild<MagnitudeBuffer>(++seed);
    runWild<FrequencyBreeder>(++seed);
    runWild<MagnitudeBreeder>(++seed);
    runWild<FrequencyInversion>(++seed);
}

} // namespace perbin_catalogue_test
} // namespace tarvik::test
