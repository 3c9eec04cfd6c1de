#pragma once
#include <string>
#include <utility>
#include <vector>

namespace tarvik {

// The multi-variable canvas's arithmetic: the drawing covers the smallest
// user minimum to the largest user maximum of the values; value i is a line
// from x = 40 + 20 i to 60 + 20 i; a pointer at x addresses value
// trunc((x - 40) / 20) toward zero. A drawing range of one point draws
// every value at the bottom and reads every height as that point. Pure;
// any thread.
struct MultiValueScale {
    double minimum = 0.0;
    double maximum = 0.0;

    static MultiValueScale of(const std::vector<double>& userMinima, const std::vector<double>& userMaxima);
    int yOf(double value, int height) const;
    // The value at height y (limited to 0..height).
    double valueAt(int y, int height) const;
    // The value a pointer at x addresses, -1 for none.
    static int indexAt(int x, unsigned count);
    static int lineStart(unsigned index) { return 40 + 20 * static_cast<int>(index); }
    // The scale texts from the bottom up, each with its y ("%.2f _" at the
    // bottom, "%.2f -" at the quarters, "%.2f" at the top).
    std::vector<std::pair<int, std::string>> scaleTexts(int height, int charHeight) const;
    // Canvas width of n values.
    static int contentWidth(unsigned count) { return static_cast<int>(count) * 20 + 40; }
};

} // namespace tarvik
