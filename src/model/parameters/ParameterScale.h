#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace tarvik {

// The number maths behind a parameter: where a value sits on the normalized
// 0..1 control under each curve (Parameter::Curve) and user range and back,
// the process-wide real-to-integer rounding switch, stepping within the user
// range, and the texts numbers are shown and saved as. Parameter keeps the
// values; this class keeps none.
//
// Threads: every function may be called on any thread; only the rounding
// switch is shared state (atomics).
class ParameterScale {
public:
    // Process-wide rounding switch for every real-to-integer conversion: on
    // rounds to nearest (ties to even), off truncates toward zero.
    // readRoundBehaviour reads "Parameter.useRoundBehavior" (default 1) on its
    // first call only. setRoundBehaviour sets the switch and counts as that
    // first read.
    static void readRoundBehaviour();
    static void setRoundBehaviour(bool roundToNearest);
    static bool roundsToNearest();
    // The real-to-integer conversion by the switch; NaN gives 0, values beyond
    // the 32-bit range are clamped.
    static int32_t toInteger(double x);

    // The value at a normalized position under the curve and user range;
    // false (out untouched) for an unknown curve.
    static bool valueAt(int curve, double userMin, double userMax, double position, double& out);
    // The normalized position of a real value: the inverse of valueAt. 0 for
    // an empty user range or an unknown curve; below the range it is negative.
    static double positionOf(int curve, double userMin, double userMax, double value);
    // The position of an integer value in its user range (linear), 0 for an
    // empty range.
    static double linearPosition(double userMin, double userMax, double value);
    // The position of choice index among count choices; 0 when there is
    // nowhere to move (fewer than two choices, index not found).
    static double choicePosition(int index, std::size_t count);
    // The choice a position selects among count (> 0) choices; positions past
    // either end select the last.
    static std::size_t choiceAt(double position, std::size_t count);
    // The index steps entries up or down from index, kept inside 0..count-1.
    static std::size_t choiceStepped(int index, long long steps, std::size_t count);

    // Leading base-10 integer of a text, 0 when there is none; clamped to the
    // 32-bit range.
    static int32_t parseInteger(const std::string& text);
    static std::string integerText(long long value);
    // Shortest text of a real; forceDot writes "." whatever the locale.
    static std::string realText(double value, bool forceDot);
};

} // namespace tarvik
