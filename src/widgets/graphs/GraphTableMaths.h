#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tarvik {

// The window-free rules of the table graph editors: the clipboard text of a
// table, the ramps of "Graph Settings" and the reading of typed whole
// numbers. Any thread (pure functions).
class GraphTableMaths {
public:
    enum class Ramp { Linear = 0, Exponential = 1, Log10 = 2 };

    // Every value followed by ";": whole numbers "%.1f", others "%f" (or
    // "%.16e" for very large or small magnitudes).
    static std::string tableToText(const std::vector<double>& values);
    // The pieces between ";" map to points by position; a piece that is no
    // number gives no value. At most count entries.
    static std::vector<std::optional<double>> textToTable(const std::string& text, int count);

    // The whole text (leading white space allowed) is a base-10 integer
    // within minimum..maximum.
    static std::optional<long> readWholeNumber(const std::string& text, long minimum, long maximum);

    // The values of a ramp from point lo (value a) to point hi (value b),
    // both included, for a table of count points; lo and hi may come in
    // either order (the start value always goes to the lower index). Points
    // whose value stays as it is (a flat exponential or log ramp) are left
    // out. Values are clamped to -1..1.
    static std::vector<std::pair<int, double>> ramp(int start, int end, double a, double b, Ramp function,
                                                    int count);
};

} // namespace tarvik
