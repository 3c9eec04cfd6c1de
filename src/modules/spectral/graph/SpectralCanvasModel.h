#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tarvik {

class SpectralUsingGraph;

// What a spectral graph window draws and how the pointer maps onto bins,
// without the toolkit: a logarithmic frequency axis (every 64 bin units of
// the axis multiply the frequency by the same factor, from twice the bin
// spacing at unit 64 to the Nyquist frequency at unit numBins), a value
// axis linear or in decibels (0 .. -100 dB), and per curve the heights of
// the bins on a fixed reference scale of 240 rows offset by 20 (20 the top,
// 260 the bottom), so the curves stretch with the window unchanged.
// The pen writes values into the module under the pointer and fills the
// bins it skipped between two events.
//
// GUI thread only.
class SpectralCanvasModel {
public:
    enum Scale { Linear = 0, Decibel = 1 };
    static constexpr int kTop = 20;
    static constexpr int kReferenceRows = 240;

    // curves: how many height arrays (zero-filled) the canvas keeps.
    SpectralCanvasModel(int numBins, double nyquist, int scaleMode, float displayMaximum, float valueMaximum,
                        int curves);

    int numBins() const { return numBins_; }
    int scaleMode() const { return scaleMode_; }
    void setScaleMode(int mode) { scaleMode_ = mode; }
    float displayMaximum() const { return displayMaximum_; }
    int leftMargin() const { return leftMargin_; }
    void setLeftMargin(int margin) { leftMargin_ = margin; }
    int graphWidth() const { return graphWidth_; }
    int graphHeight() const { return graphHeight_; }
    // The graph area for a client size: never narrower than numBins, never
    // lower than 240 rows.
    void resize(int clientWidth, int clientHeight);

    // The bin shown at a position in bin units; always in 0 .. numBins - 1.
    int binAtPosition(int position) const;
    // A horizontal pixel (drawing coordinates) in bin units.
    int positionOfX(int x) const;
    // The x pixel of axis position i.
    int xOfPosition(int i) const;

    // A value on the canvas's scale as a reference height.
    float heightOfValue(double value) const;
    // The pixel row of a reference height.
    int rowOfHeight(float height) const;
    // The decibel-scale value a reference height stands for.
    double valueOfHeight(float height) const;
    // The value the pen draws at a clamped pixel row.
    double valueOfRow(int row) const;

    std::vector<float>& heights(int curve) { return heights_[static_cast<size_t>(curve)]; }
    const std::vector<float>& heights(int curve) const { return heights_[static_cast<size_t>(curve)]; }
    int curveCount() const { return static_cast<int>(heights_.size()); }
    // Curve's bin from a module value (ignored outside the curves or bins).
    void setCurveValue(int curve, int bin, double value);
    // The equalizer's canvas: a gain (curve 0) or input peak (curve 1) of a
    // bin, then the bin's product (curve 2) from the two stored heights.
    void setEditorValue(int curve, int bin, double value);

    // Axis labels: text and top-left corner, for a font of the given
    // character size. Nothing for a scale that is neither linear nor dB.
    struct Label {
        std::string text;
        int x;
        int y;
    };
    std::vector<Label> valueLabels(int charHeight) const;
    std::vector<Label> frequencyLabels(int charWidth, int charHeight) const;

    // The status-line readout for a pointer at (x, y) in drawing
    // coordinates, or "" where there is none.
    std::string readout(const SpectralUsingGraph& module, int x, int y) const;

    // One pen step at (x, y) with a button held: writes the bin under the
    // pointer and the bins skipped since the last step into module and the
    // heights of curve 0; returns the readout ("" when outside the bins).
    std::string penStep(SpectralUsingGraph& module, int x, int y);
    // Button released: the next step starts a new stroke.
    void penUp() { lastX_ = lastY_ = -1; }

private:
    float heightOfRowOffset(double offset) const;

    int numBins_;
    double nyquist_;
    int scaleMode_;
    float displayMaximum_;
    float valueMaximum_;
    int leftMargin_ = 30;
    int graphWidth_;
    int graphHeight_ = kReferenceRows;
    int lastX_ = -1;
    int lastY_ = -1;
    std::vector<std::vector<float>> heights_;
};

} // namespace tarvik
