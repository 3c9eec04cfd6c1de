#pragma once
#include <string>
#include <utility>
#include <vector>

namespace tarvik {

// The window-free rules of the MIDI graph panel: where the 128 points of a
// value map sit on the canvas, which point and value a pointer position
// means, the straight fill between two points of one stroke, the ramps of
// "Graph Settings" and the status line texts. The curve area runs from
// y = kTop (the range's maximum) down to kTop + plot height (its minimum).
// Pure functions; any thread.
class MIDIGraphMaths {
public:
    static constexpr int kPoints = 128;
    static constexpr int kTop = 20;
    static constexpr int kMinWidth = 188;
    static constexpr int kMinHeight = 208;
    static constexpr size_t kStatusLength = 30;

    enum class Ramp { Linear = 0, Exponential = 1, Log10 = 2 };

    // The plot geometry for a canvas of width x height pixels and a value
    // label margin. A canvas smaller than the minimum counts as the minimum
    // (the toolkit may report a tiny size before the first layout).
    struct Plot {
        int leftMargin = 0;
        int width = kMinWidth - 30;
        int height = kMinHeight - 80;
        int bottom = kMinHeight - 60;
        double inverseHeight = 1.0 / (kMinHeight - 80);
    };
    static Plot plotFor(int canvasWidth, int canvasHeight, int leftMargin);

    // The height of a point with the normalized value n (0..1).
    static float pointY(double normalized, const Plot& plot);
    // The height of a value v of the range minimum..maximum.
    static float valueY(double v, double minimum, double maximum, const Plot& plot);
    // The x of point i (0..128).
    static int pointX(int i, const Plot& plot);
    // The point under x, or -1 outside 0..127 (one column left of the
    // margin still counts as point 0).
    static int columnAt(int x, const Plot& plot);
    // The value at height y (clamped to the curve area) for the range
    // minimum..maximum, truncated toward zero.
    static int valueAt(int y, double minimum, double maximum, const Plot& plot);

    // The points a stroke skipped between the previous step (lastIndex,
    // lastValue) and this one (point, value): a straight line with a whole
    // step, each value clamped to 0..127. Empty unless the pointer skipped
    // points or when there is no previous step (-1).
    static std::vector<std::pair<int, int>> strokeFill(int lastIndex, int lastValue, int point, int value);

    // The (point, value) settings of a ramp from "Graph Settings", in the
    // order they are applied: the lower point gets the start value, the
    // higher one the end value, then every point between them its value
    // from the function (truncated, clamped to 0..127). With start = end
    // the point gets the start value, then the end value.
    static std::vector<std::pair<int, int>> ramp(int start, int startValue, int end, int endValue, Ramp function);

    // "<label> <point>: <value>", cut to 30 characters (never inside a
    // UTF-8 sequence).
    static std::string statusText(const std::string& label, int point, const std::string& value);
};

} // namespace tarvik
