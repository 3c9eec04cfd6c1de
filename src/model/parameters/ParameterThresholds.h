#pragma once

// Where a normalised position turns a bool or trigger parameter on; shared by
// the Parameter sources only.
namespace tarvik::parameter_thresholds {

inline constexpr double kBoolThreshold = 0.5;
inline constexpr double kTriggerThreshold = 0.9999;
// setValue compares with the single-precision constant.
inline constexpr double kTriggerSetThreshold = static_cast<double>(0.9999f);

} // namespace tarvik::parameter_thresholds
