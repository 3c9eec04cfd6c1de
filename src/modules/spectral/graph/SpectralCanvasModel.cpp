/*
 * Translates between pixels, axis positions, bins and values for a drawn spectrum, and turns
 * pointer strokes into module values. A pointer x passes through positionOfX() and binAtPosition()
 * to reach a bin; a row becomes a value through valueOfRow(). Heights are stored in reference
 * rows, independent of the window size that resize() sets, and rowOfHeight() scales them back to
 * pixels. penStep() remembers the last pointer position between calls, and penUp() must end each
 * stroke or the next one is joined to it.
 */
#include "modules/spectral/graph/SpectralCanvasModel.h"

#include "modules/spectral/graph/SpectralUsingGraph.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tarvik {

namespace {

// The factor is 1 / ln 2, which turns a natural logarithm into base 2.
double log2Of(double x)
{
    return std::log(x) * 1.4426950408889634;
}

// The format must take exactly an int and a double, in that order; text beyond 63 characters is
// cut by snprintf.
std::string readoutText(const char* format, int n, double f)
{
    char text[64];
    std::snprintf(text, sizeof text, format, n, f);
    return text;
}

std::string readoutText(const char* format, int n, double f, double v)
{
    char text[64];
    std::snprintf(text, sizeof text, format, n, f, v);
    return text;
}

} // namespace

SpectralCanvasModel::SpectralCanvasModel(int numBins, double nyquist, int scaleMode, float displayMaximum,
                                         float valueMaximum, int curves)
    : numBins_(std::max(numBins, 1)),
      nyquist_(nyquist),
      scaleMode_(scaleMode),
      displayMaximum_(displayMaximum),
      valueMaximum_(valueMaximum),
      graphWidth_(std::max(numBins, 1)),
      heights_(static_cast<size_t>(std::max(curves, 0)), std::vector<float>(static_cast<size_t>(std::max(numBins, 1)), 0.0f))
{
}

void SpectralCanvasModel::resize(int clientWidth, int clientHeight)
{
    // One pixel per bin is the least width, so each axis position keeps its own pixel. With 512
    // bins and margins of 30, a client width of 1084 gives 1024 and a width of 300 still gives
    // 512.
    graphWidth_ = std::max(numBins_, clientWidth - 2 * leftMargin_);
    graphHeight_ = std::max(kReferenceRows, clientHeight - 70);
}

int SpectralCanvasModel::binAtPosition(int position) const
{
    const int n = numBins_;
    if (position < 2)
        return 0;
    // This also keeps the division below away from zero, since segments - 1 is 0 at n = 64.
    if (n <= 64)  // too few bins for a logarithmic axis: one bin per unit
        return std::min(position, n - 1);
    const double low = log2Of(nyquist_ / n) + 1.0;
    const double high = log2Of(nyquist_);
    const double segments = n / 64.0;
    const double step = (high - low) / (segments - 1.0);
    const double t = static_cast<double>(position) / n * segments;
    const int g = static_cast<int>(t);
    // level is the base-2 logarithm of the frequency where segment g starts, and the fraction of t
    // is added inside pow(). For 512 bins, step is 8 / 7; position 256 gives t = 4 and 2^(1 + 3 x
    // 8 / 7) = 21.5, so bin 21. The segment below 64 extends the same slope downwards.
    double level = low;
    if (g == 0)
        level = low - step;
    else
        for (int i = 1; i < g; ++i)
            level += step;
    const double bin = std::pow(2.0, (t - g) * step + level) * n / nyquist_;
    // Catches NaN, for example from a Nyquist frequency of 0, before the cast to int; the next
    // line does the same for infinity.
    if (!(bin >= 0.0))
        return 0;
    return bin >= n - 1 ? n - 1 : static_cast<int>(bin);
}

int SpectralCanvasModel::positionOfX(int x) const
{
    // Truncation is toward zero, so a pixel just left of the margin can still count as position 0.
    // With margin 30, 512 bins and width 1024, x = 130 gives 50, x = 29 gives 0 and x = 28 gives
    // -1, which callers reject.
    return static_cast<int>(std::trunc(static_cast<double>(x - leftMargin_) * numBins_ / graphWidth_));
}

int SpectralCanvasModel::xOfPosition(int i) const
{
    return leftMargin_ + static_cast<int>(static_cast<double>(graphWidth_) / numBins_ * i);
}

float SpectralCanvasModel::heightOfRowOffset(double offset) const
{
    // Pixels per reference row: at a graph height of 480 this is 2, so offset 100 is stored as 50
    // + 20 = 70.
    const double perReference = static_cast<double>(graphHeight_) / kReferenceRows;
    return static_cast<float>(static_cast<int>(offset / perReference) + kTop);
}

float SpectralCanvasModel::heightOfValue(double value) const
{
    double d = 0.0;
    // The drop from the top as a share of 100 dB: value 0.1 is -20 dB, so d = 0.2, and at height
    // 240 the result is 48 + 20 = 68. A value of 0 gives infinity and lands at the bottom; values
    // above 1 stay at the top.
    if (scaleMode_ == Decibel) {
        d = -0.2 * std::log10(value);
        if (d > 1.0)
            d = 1.0;
        if (!(d >= 0.0))
            d = 0.0;
    } else {
        // Finite values are not clamped here, so one outside 0 .. 1 gets a height outside 20 ..
        // 260.
        d = 1.0 - value;
        if (!std::isfinite(d))
            d = 1.0;
    }
    const int p = static_cast<int>(graphHeight_ * d + kTop) - kTop;
    return heightOfRowOffset(p);
}

int SpectralCanvasModel::rowOfHeight(float height) const
{
    return static_cast<int>(static_cast<double>(graphHeight_) / kReferenceRows * (static_cast<int>(height) - kTop)) +
           kTop;
}

double SpectralCanvasModel::valueOfHeight(float height) const
{
    // Goes through whole pixel rows at the current graph height, whatever scaleMode_ is: at height
    // 240, 68 gives 10^(-5 x 48 / 240) = 0.1.
    const double u = static_cast<double>(graphHeight_) / kReferenceRows;
    return std::pow(10.0, -5.0 * static_cast<int>(u * (static_cast<int>(height) - kTop)) / graphHeight_);
}

double SpectralCanvasModel::valueOfRow(int row) const
{
    // The bottom row gives 10^-5, which is -100 dB. Only the linear branch uses valueMaximum_:
    // with 5000 and height 240, row 80 gives 0.75 x 5000 = 3750.
    if (scaleMode_ == Decibel)
        return std::pow(10.0, -5.0 * (row - kTop) / graphHeight_);
    return (1.0 - 1.0 / graphHeight_ * (row - kTop)) * valueMaximum_;
}

void SpectralCanvasModel::setCurveValue(int curve, int bin, double value)
{
    if (curve < 0 || curve >= curveCount() || bin < 0 || bin >= numBins_)
        return;
    heights_[static_cast<size_t>(curve)][static_cast<size_t>(bin)] = heightOfValue(value);
}

void SpectralCanvasModel::setEditorValue(int curve, int bin, double value)
{
    if (curveCount() < 3 || curve < 0 || curve > 1 || bin < 0 || bin >= numBins_)
        return;
    const size_t b = static_cast<size_t>(bin);
    heights_[static_cast<size_t>(curve)][b] = heightOfValue(value);
    // The product comes from the rounded heights, so either curve can change alone without the
    // other's exact value. On the decibel scale at height 240, two heights of 68 mean 0.1 x 0.1 =
    // 0.01, stored as 116.
    const double product = valueOfHeight(heights_[0][b]) * valueOfHeight(heights_[1][b]);
    heights_[2][b] = heightOfValue(product);
}

std::vector<SpectralCanvasModel::Label> SpectralCanvasModel::valueLabels(int charHeight) const
{
    std::vector<Label> labels;
    const double H = graphHeight_, half = charHeight / 2.0;
    // share counts down from the top of the graph; half a character is taken off to centre the
    // text on its row.
    auto at = [&](double share) { return static_cast<int>(kTop + share * H - half); };
    if (scaleMode_ == Linear) {
        labels.push_back({"0.0 -", 0, at(1.0)});
        for (double share : {0.25, 0.5, 0.75, 1.0}) {
            char text[16];
            std::snprintf(text, sizeof text, "%.2f -", share * displayMaximum_);
            labels.push_back({text, 0, at(1.0 - share)});
        }
    } else if (scaleMode_ == Decibel) {
        labels.push_back({"  -oo -", 0, at(1.0)});
        for (int tens = 9; tens >= 1; --tens) {
            char text[16];
            std::snprintf(text, sizeof text, "  -%d0 -", tens);
            labels.push_back({text, 0, at(tens / 10.0)});
        }
        labels.push_back({"     0 -", 0, at(0.0)});
    }
    return labels;
}

std::vector<SpectralCanvasModel::Label> SpectralCanvasModel::frequencyLabels(int charWidth, int charHeight) const
{
    std::vector<Label> labels;
    if (scaleMode_ != Linear && scaleMode_ != Decibel)
        return labels;
    const int H = graphHeight_;
    const double cw = charWidth;
    labels.push_back({"|", static_cast<int>(leftMargin_ - 0.1 * cw), H + 50 - 2 * charHeight});
    labels.push_back({"0", static_cast<int>(leftMargin_ - 0.25 * cw), H + 50 - charHeight});
    if (numBins_ <= 63)
        return labels;
    const int n = numBins_ / 64;
    const double low = log2Of(nyquist_ / numBins_) + 1.0, high = log2Of(nyquist_);
    // With a single segment (64 to 127 bins) there is no second label to step to, and the division
    // would be by zero.
    const double step = n > 1 ? (high - low) / (n - 1) : 0.0;
    for (int i = 1; i <= n; ++i) {
        char text[32];
        // The first label is twice the bin spacing and the last the Nyquist frequency: 512 bins up
        // to 25600 Hz run from 100.00 to 25600.00 in eight labels.
        std::snprintf(text, sizeof text, "%.2f", std::pow(2.0, low + (i - 1) * step));
        const double x = static_cast<double>(i) * graphWidth_ / n;
        labels.push_back({"|", static_cast<int>(leftMargin_ - 0.1 * cw + x), H + 50 - 2 * charHeight});
        const double length = static_cast<double>(std::string(text).size());
        labels.push_back({text, static_cast<int>(x + leftMargin_ - length * cw * 0.5), H + 50 - charHeight});
    }
    return labels;
}

std::string SpectralCanvasModel::readout(const SpectralUsingGraph& module, int x, int y) const
{
    const int a = positionOfX(x);
    if (y < kTop || y > graphHeight_ + kTop || a < 0 || a >= numBins_)
        return "";
    const int b = binAtPosition(a);
    const int n = b + 1;
    const double f = module.binFrequency(n);
    const double v = module.getBinValue(b);
    // 0.00001 is -100 dB, the foot of the scale. Zero, negative values and NaN fail the test too,
    // so log10 does not see them.
    if (scaleMode_ == Decibel)
        return v >= 0.00001 ? readoutText("(%d) %fHz: %fdB", n, f, 20.0 * std::log10(v))
                            : readoutText("(%d) %fHz: -oodB", n, f);
    return readoutText("(%d) %fHz: %f", n, f, v);
}

std::string SpectralCanvasModel::penStep(SpectralUsingGraph& module, int x, int y)
{
    // Leaving the bins sideways returns before lastX_ and lastY_ change, so the stroke resumes
    // from its last valid point. Leaving them vertically only clamps the row.
    const int a = positionOfX(x);
    if (a < 0 || a >= numBins_)
        return "";
    const int b = binAtPosition(a);
    const int bottom = graphHeight_ + kTop;
    const int yc = std::clamp(y, kTop, bottom);
    const int k = yc - kTop;
    const int n = b + 1;
    const double f = module.binFrequency(n);
    std::string text;
    const double level = (1.0 - 1.0 / graphHeight_ * k);
    if (scaleMode_ == Decibel)
        text = level * displayMaximum_ >= 0.0001 ? readoutText("(%d) %fHz: %fdB", n, f, -100.0 * k / graphHeight_)
                                                  : readoutText("(%d) %fHz: -oodB", n, f);
    else
        text = readoutText("(%d) %fHz: %f", n, f, level * displayMaximum_);
    // The canvas must have been made with at least one curve.
    std::vector<float>& curve = heights_[0];
    curve[static_cast<size_t>(b)] = heightOfRowOffset(k);
    auto write = [&](int j, int row) {
        row = std::clamp(row, kTop, bottom);
        curve[static_cast<size_t>(j)] = heightOfRowOffset(row - kTop);
        module.setBinValue(j, static_cast<float>(valueOfRow(row)));
    };
    if (lastX_ != -1 && lastY_ != -1) {
        const int pb = binAtPosition(positionOfX(lastX_));
        const int dx = x - lastX_;
        // Skipped bins are filled from the left end of the gap upwards. The slope is in whole rows
        // per pixel and applied once per bin: moving from (100, 50) to (110, 90) gives 4, so the
        // first skipped bin gets row 54 and the next 58.
        if (dx >= 2 && pb + 1 < b) {
            const int slope = (yc - lastY_) / dx;
            for (int j = pb + 1; j < b; ++j)
                write(j, lastY_ + slope * (j - pb));
        } else if (dx <= -2 && b + 1 < pb) {
            // Moving left, the new point is the left end, so the fill starts from yc.
            const int slope = (lastY_ - yc) / (lastX_ - x);
            for (int j = b + 1; j < pb; ++j)
                write(j, yc + slope * (j - b));
        } else if (dx >= -1 && dx <= 1) {
            for (int j = std::min(pb, b) + 1; j < std::max(pb, b); ++j)
                module.setBinValue(j, static_cast<float>(valueOfRow(yc)));
        }
    }
    module.setBinValue(b, static_cast<float>(valueOfRow(yc)));
    lastX_ = x;
    lastY_ = yc;
    return text;
}

} // namespace tarvik
