#pragma once
#include "model/module/Nodlet.h"
#include "support/ModuleBench.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tarvik::test {

// What one module made of a list of input values on each of its paths: the
// audio form block by block and step by step (value i on sample i), and the
// discrete form where there is one (value i as events at position i on
// every input; its results by position, missing where it sent nothing).
struct MathPaths {
    std::vector<double> block;
    std::vector<double> step;
    std::map<uint64_t, double> events;
};

using MathFactory = std::function<Nodlet*(int discrete)>;

// inputs[pin][i]: the value of input pin at position i. params are set on
// each form before it runs (ids the form lacks are skipped).
MathPaths runMathPaths(const MathFactory& make, const std::vector<std::vector<double>>& inputs,
                       const std::vector<std::pair<int, double>>& params = {});

// Equal, both NaN, or (32-bit samples) the expected value in single
// precision within about an ulp.
bool sameSample(double x, double expected);

// The name the module last asked for (renames go through the instance).
std::string requestedName(const ModuleBench& bench);

} // namespace tarvik::test
