#pragma once
#include "model/module/Sample.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace tarvik::test {

// Deterministic noise in -1..1.
std::vector<Sample> noiseSignal(size_t n, uint32_t seed);

// One catalogue row driven both block by block and step by step.
struct BlockStepCase {
    const char* typeId;
    // Per input: NaN feeds noise (shaped by the caller), anything else a constant.
    std::vector<double> inputs;
    // Parameters set before the run.
    std::vector<std::pair<int, double>> params;
};

struct BlockStepOptions {
    // Reshapes the noise of one input (positive lengths, triggers ...).
    std::function<void(size_t pin, std::vector<Sample>& signal)> shape;
    // Resets shared random state before each construction and each run, so
    // both copies see the same numbers.
    std::function<void(bool beforeRun)> reseed;
    double tolerance = 0.0;
};

// Builds the row's module twice, runs three blocks of 64 and 192 single
// samples with the same inputs, and expects a sounding, identical result.
void expectBlocksAndStepsAgree(const BlockStepCase& c, const BlockStepOptions& options = {});

} // namespace tarvik::test
