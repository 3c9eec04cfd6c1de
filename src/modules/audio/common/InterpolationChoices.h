#pragma once
#include <string>
#include <vector>

namespace tarvik {

// What the "Interpolation" parameter of a module that reads samples at
// fractional positions offers, in the order of the read kernels
// (RecordBuffer::Interpolation): the saved value is the index.
inline std::vector<std::string> interpolationChoices()
{
    return {"Truncation", "Rounding", "2-point linear", "4-point spline4", "4-point hermite", "6-point spline"};
}

} // namespace tarvik
