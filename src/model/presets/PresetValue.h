#pragma once
#include <cstdint>
#include <string>

namespace tarvik {

// The stored state of one parameter in a preset. Only the value field of the
// parameter's type is meaningful; the first four fields mirror a parameter's
// value fields.
struct PresetValue {
    bool boolValue = false;
    std::string textValue;
    int32_t intValue = 0;
    double realValue = 0.0;
    double userMin = 0.0;
    bool userMinSet = false;  // differs from the parameter's default user minimum
    double userMax = 0.0;
    bool userMaxSet = false;
    double mutationFactor = 0.1;
    bool lockedForRandom = false;
    bool saveable = true;  // stored only for parameters with "isMutableSaveable"
};

} // namespace tarvik
