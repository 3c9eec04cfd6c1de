#include "modules/spectral/SpectralRig.h"
#include "support/LogCapture.h"

#include "model/context/DSPInfo.h"
#include "modules/spectral/graph/SpectralBinDelay.h"
#include "modules/spectral/graph/SpectralCanvasModel.h"
#include "modules/spectral/graph/SpectralGraph.h"
#include "modules/spectral/graph/SpectrumText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tarvik::test {
namespace graph_canvas_test {

// A graph source of 512 bins at 44.1 kHz and a decibel canvas for it.
struct CanvasRig {
    CanvasRig() : bench(512, 1024, 2), canvas(512, 22050.0, SpectralCanvasModel::Decibel, 1.0f, 1.0f, 1) {}
    SpectralGraph& module() { return bench.module; }
    FrameBench<SpectralGraph> bench;
    SpectralCanvasModel canvas;
};

// The logarithmic axis, its rounding included, and the bins it can show:
// always one of the module's.
TEST(GraphCanvas, BinAtPosition)
{
    const SpectralCanvasModel canvas(512, 22050.0, SpectralCanvasModel::Decibel, 1.0f, 1.0f, 1);
    const std::vector<std::pair<int, int>> cases = {{0, 0},  {1, 0},    {10, 1},   {64, 1},   {65, 2},
                                                    {128, 4}, {256, 21}, {511, 505}, {-5, 0}, {600, 511}};
    for (const auto& [position, bin] : cases)
        EXPECT_EQ(canvas.binAtPosition(position), bin) << position;
    for (int bins : {16, 32, 64, 128}) {
        const SpectralCanvasModel small(bins, 22050.0, SpectralCanvasModel::Decibel, 1.0f, 1.0f, 1);
        for (int position = -2; position < bins + 4; ++position) {
            const int bin = small.binAtPosition(position);
            ASSERT_GE(bin, 0) << bins << " " << position;
            ASSERT_LT(bin, bins) << bins << " " << position;
        }
    }
}

// Heights on the reference scale: 0 dB on top, -100 dB and less at the
// bottom; the equalizer's product read back from two stored heights.
TEST(GraphCanvas, ReferenceScaleAndProduct)
{
    SpectralCanvasModel canvas(512, 22050.0, SpectralCanvasModel::Decibel, 1.0f, 1.0f, 3);
    EXPECT_EQ(canvas.heightOfValue(1.0), 20.0f);
    EXPECT_EQ(canvas.heightOfValue(0.00001), 260.0f);
    EXPECT_EQ(canvas.heightOfValue(0.0), 260.0f);
    canvas.setEditorValue(0, 7, 0.1);
    canvas.setEditorValue(1, 7, 0.01);
    EXPECT_EQ(canvas.heights(2)[7], canvas.heightOfValue(0.001));
    canvas.resize(900, 500);  // stretched: heights stay, rows follow
    EXPECT_EQ(canvas.graphHeight(), 430);
    EXPECT_EQ(canvas.rowOfHeight(260.0f), 450);
    canvas.resize(100, 100);
    EXPECT_EQ(canvas.graphWidth(), 512);
    EXPECT_EQ(canvas.graphHeight(), 240);
    SpectralCanvasModel linear(512, 22050.0, SpectralCanvasModel::Linear, 5000.0f, 5000.0f, 1);
    std::vector<std::string> texts;
    for (const auto& label : linear.valueLabels(10))
        texts.push_back(label.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"0.0 -", "1250.00 -", "2500.00 -", "3750.00 -", "5000.00 -"}));
    const auto frequencies = canvas.frequencyLabels(6, 10);
    EXPECT_EQ(frequencies.back().text, "22050.00");
    EXPECT_EQ(frequencies[3].text, "86.13");
}

// Hovering shows the number and frequency of the bin after the one whose
// value it reads; nothing outside the graph.
TEST(GraphCanvas, Readout)
{
    CanvasRig rig;
    rig.module().setBinValue(10, 0.1f);
    int at = 0;  // the first position showing bin 10
    while (rig.canvas.binAtPosition(at) < 10)
        ++at;
    ASSERT_EQ(rig.canvas.binAtPosition(at), 10);
    EXPECT_EQ(rig.canvas.readout(rig.module(), 30 + at, 100), "(11) 473.730469Hz: -20.000000dB");
    rig.module().setBinValue(10, 0.0f);
    EXPECT_EQ(rig.canvas.readout(rig.module(), 30 + at, 100), "(11) 473.730469Hz: -oodB");
    EXPECT_EQ(rig.canvas.readout(rig.module(), 30 + at, 10), "");
    EXPECT_EQ(rig.canvas.readout(rig.module(), 20, 100), "");
}

// A stroke writes the bin under the pointer and fills every bin it skipped;
// above the graph it writes the top value; outside the bins nothing.
TEST(GraphCanvas, PenStrokeFillsTheSkippedBins)
{
    CanvasRig rig;
    SpectralCanvasModel& pen = rig.canvas;
    const int from = pen.binAtPosition(300), to = pen.binAtPosition(340);
    ASSERT_GT(to - from, 5);
    pen.penStep(rig.module(), 30 + 300, 20);
    EXPECT_FLOAT_EQ(rig.module().getBinValue(from), 1.0f);
    EXPECT_EQ(pen.penStep(rig.module(), 30 + 340, 20).substr(0, 1), "(");
    for (int b = from; b <= to; ++b)
        EXPECT_FLOAT_EQ(rig.module().getBinValue(b), 1.0f) << b;
    float p = 0;
    rig.module().getParameter(to - 1)->getValue(p);
    EXPECT_FLOAT_EQ(p, 1.0f);
    // A step of one pixel across several bins gives them all its value.
    pen.penUp();
    pen.penStep(rig.module(), 30 + 500, 10);
    pen.penStep(rig.module(), 30 + 501, 500);  // below the graph: the bottom value
    EXPECT_NEAR(rig.module().getBinValue(pen.binAtPosition(501)), 0.00001f, 1e-9);
    for (int b = pen.binAtPosition(500) + 1; b < pen.binAtPosition(501); ++b)
        EXPECT_NEAR(rig.module().getBinValue(b), 0.00001f, 1e-9) << b;
    EXPECT_EQ(pen.penStep(rig.module(), 10, 100), "");
}

// Linear scale (bin delay): the pen writes up to the value maximum.
TEST(GraphCanvas, LinearPenReachesTheValueMaximum)
{
    FrameBench<SpectralBinDelay> bench(512, 1024, 2);
    SpectralCanvasModel canvas(512, 22050.0, SpectralCanvasModel::Linear, 5000.0f, 5000.0f, 1);
    const std::string shown = "(" + std::to_string(canvas.binAtPosition(200) + 1) + ")";
    EXPECT_EQ(canvas.penStep(bench.module, 30 + 200, 0).substr(0, shown.size()), shown);
    EXPECT_FLOAT_EQ(bench.module.getBinValue(canvas.binAtPosition(200)), 5000.0f);
    canvas.penStep(bench.module, 30 + 200, 140);
    EXPECT_FLOAT_EQ(bench.module.getBinValue(canvas.binAtPosition(200)), 2500.0f);
}

// A dropped spectrum: entries up to the last ";", unreadable ones logged
// and read as far as they go, bins past the text kept, entries past the
// bins ignored.
TEST(GraphCanvas, DropText)
{
    CanvasRig rig;
    for (int b = 0; b < 512; ++b)
        rig.module().setBinValue(b, 0.75f);
    struct Case {
        std::string text;
        int applied;
        std::vector<float> first4;
        size_t errors;
    };
    const std::vector<Case> cases = {
        {"0.5;0.25;abc;", 3, {0.5f, 0.25f, 0.0f, 0.75f}, 1},
        {"0.5;0.25", 1, {0.5f, 0.75f, 0.75f, 0.75f}, 0},
        {"0.1;;-2;", 3, {0.1f, 0.0f, 0.0f, 0.75f}, 1},
        {"", 0, {0.75f, 0.75f, 0.75f, 0.75f}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        for (int b = 0; b < 4; ++b)
            rig.module().setBinValue(b, 0.75f);
        test::LogCapture log;
        EXPECT_EQ(spectrumtext::apply(rig.module(), c.text), c.applied);
        for (int b = 0; b < 4; ++b)
            EXPECT_FLOAT_EQ(rig.module().getBinValue(b), c.first4[static_cast<size_t>(b)]) << b;
        EXPECT_EQ(log.errors().size(), c.errors);
        if (c.errors) {
            EXPECT_EQ(log.errors().front(), "GraphCanvas::OnDropText");
        }
    }
    // A held spectrum's text of 512 entries sets all 512 bins of another
    // module; a longer one stops at the bins.
    CanvasRig other;
    rig.module().setBinValue(511, 0.125f);
    const std::string held = spectrumtext::format(rig.module(), 512);
    EXPECT_EQ(std::count(held.begin(), held.end(), ';'), 512);
    EXPECT_EQ(spectrumtext::apply(other.module(), held + held), 512);
    EXPECT_FLOAT_EQ(other.module().getBinValue(511), 0.125f);
    float p = 0;
    other.module().getParameter(511)->getValue(p);
    EXPECT_FLOAT_EQ(p, 0.125f);
}

} // namespace graph_canvas_test
} // namespace tarvik::test
