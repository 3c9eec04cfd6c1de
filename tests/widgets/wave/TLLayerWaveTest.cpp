#include "widgets/wave/TLLayerWave.h"
#include "widgets/wave/TLLayerWaveParent.h"

#include "files/provider/AudioDataProvider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tarvik {
namespace {

class Provider : public AudioDataProvider {
public:
    Provider(uint32_t frames, uint32_t channels) : data(channels, std::vector<Sample>(frames, Sample(0))) {}
    ~Provider() override { notifyListeners(AudioDataEvent::Destroyed); }
    uint32_t getNumFrames() override { return data.empty() ? 0 : static_cast<uint32_t>(data[0].size()); }
    uint32_t getNumChannels() override { return static_cast<uint32_t>(data.size()); }
    Sample* getChannelData(uint32_t c) override { return c < data.size() ? data[c].data() : nullptr; }
    void change(int32_t kind) { notifyListeners(kind); }
    std::vector<std::vector<Sample>> data;
};

class LayerOwner : public TLLayerWaveParent {
public:
    void layersChanged() override { ++changes; }
    void captureMouse() override { captured = true; }
    void releaseMouse() override { captured = false; }
    void setCursor(const wxCursor&) override {}
    void selectionChanged(int64_t first, int64_t last) override { reports.push_back({first, last}); }
    void refresh() override { ++refreshes; }
    int changes = 0;
    int refreshes = 0;
    bool captured = false;
    std::vector<std::pair<int64_t, int64_t>> reports;
};

TEST(TLLayerWave, ZoomRangeExtentAndGainLimits)
{
    LayerOwner owner;
    Provider provider(48000, 1);
    TLLayerWave layer(owner, true);
    layer.setDataProvider(&provider);
    EXPECT_EQ(provider.getUseCount(0), 1);
    EXPECT_DOUBLE_EQ(layer.contentWidth, 1500.0);
    int w = 0, h = 0;
    layer.getExtent(w, h);
    EXPECT_EQ(w, 1510);
    for (int i = 0; i < 12; ++i)
        layer.keyDown('-');
    EXPECT_EQ(layer.samplesPerPixel, 131072u);
    layer.keyDown('_');
    EXPECT_EQ(layer.samplesPerPixel, 131072u);
    layer.samplesPerPixel = 32;
    for (int i = 0; i < 5; ++i)
        layer.keyDown('+');
    EXPECT_EQ(layer.samplesPerPixel, 1u);
    int before = owner.changes;
    layer.keyDown('=');
    EXPECT_EQ(layer.samplesPerPixel, 1u);
    EXPECT_EQ(owner.changes, before);

    layer.setModifiers(TLLayer::Command);
    for (int i = 0; i < 40; ++i)
        layer.wheelUp(0, 0);
    EXPECT_EQ(layer.verticalGain, 32u);
    for (int i = 0; i < 40; ++i)
        layer.wheelDown(0, 0);
    EXPECT_EQ(layer.verticalGain, 1u);

    // About to change gives the model back; changed takes it again.
    provider.change(AudioDataEvent::WillChange);
    EXPECT_FALSE(layer.hasData);
    EXPECT_EQ(provider.getUseCount(0), 0);
    layer.keyDown('-');
    EXPECT_EQ(layer.samplesPerPixel, 1u);  // no data: keys ignored
    provider.change(AudioDataEvent::Changed);
    EXPECT_TRUE(layer.hasData);
    EXPECT_EQ(provider.getUseCount(0), 1);
    layer.setDataProvider(nullptr);
    EXPECT_EQ(provider.getUseCount(0), 0);
    EXPECT_EQ(provider.listenerCount(), 0u);
}

TEST(TLLayerWave, ColumnsAtCellRawAndReducedZoom)
{
    LayerOwner owner;
    Provider provider(32 * 8 + 5, 3);
    for (size_t i = 0; i < provider.data[0].size(); ++i)
        provider.data[0][i] = Sample(i % 32 == 3 ? 0.5 : i % 32 == 9 ? -1.5 : 0.0);
    TLLayerWave layer(owner, false);
    layer.setDataProvider(&provider);
    // Cell zoom: one column per cell, the pair in stored order (max first here).
    layer.prepare(110, 300, 0);
    const auto& line = layer.line(0);
    ASSERT_EQ(line.size(), 16u);
    const double half = 300.0 / 6.0;
    const double origin = static_cast<int>(0 + half);
    EXPECT_NEAR(line[0][1], origin - 0.5 * half, 0.5);
    EXPECT_NEAR(line[1][1], origin + half, 1e-9);
    EXPECT_DOUBLE_EQ(line[0][0], 5.0);

    // Raw samples at 8 per pixel: the columns stop before the last frames.
    layer.samplesPerPixel = 8;
    layer.prepare(200, 300, 0);
    EXPECT_EQ(layer.line(0).size(), 2u * 32);
    // Reduced at 64 per pixel: 2 cells per column, min first, clamped.
    layer.samplesPerPixel = 64;
    layer.prepare(200, 300, 0);
    ASSERT_EQ(layer.line(0).size(), 2u * 3);
    EXPECT_NEAR(layer.line(0)[0][1], origin + half, 1e-9);

    // An area 10 pixels wide draws nothing; a scroll past the cells neither.
    layer.samplesPerPixel = 32;
    layer.prepare(10, 300, 0);
    EXPECT_TRUE(layer.line(0).empty());
    layer.prepare(200, 300, 9);
    EXPECT_TRUE(layer.line(0).empty());
}

TEST(TLLayerWave, ShiftSelectionStaysInsideTheData)
{
    LayerOwner owner;
    Provider provider(48000, 1);
    TLLayerWave layer(owner, false);
    layer.setDataProvider(&provider);
    layer.prepare(800, 200, 0);
    layer.setModifiers(TLLayer::Shift);
    // A click without movement: an empty selection, still reported.
    layer.mouseDown(150, 10);
    layer.mouseUp(150, 10);
    ASSERT_EQ(owner.reports.size(), 1u);
    EXPECT_EQ(owner.reports[0].first, 4800);
    EXPECT_EQ(owner.reports[0].second, 4799);
    // Dragged far past both ends: the frames stay within 0 .. frames - 1.
    layer.mouseDown(300, 10);
    layer.mouseMovedTo(-5000, 10);
    layer.mouseUp(99999, 10);
    ASSERT_EQ(owner.reports.size(), 2u);
    EXPECT_EQ(owner.reports[1].first, 0);
    EXPECT_EQ(owner.reports[1].second, 47999);
    // Shift released mid-way: the selection is abandoned, nothing reported.
    layer.mouseDown(300, 10);
    layer.setModifiers(0);
    layer.mouseMovedTo(320, 10);
    layer.mouseUp(320, 10);
    EXPECT_EQ(owner.reports.size(), 2u);
    EXPECT_FALSE(owner.captured);
}

TEST(TLLayerWave, MarkerDragsSwapWhenOnePassesTheOther)
{
    LayerOwner owner;
    Provider provider(48000, 1);
    TLLayerWave layer(owner, true);
    layer.setDataProvider(&provider);
    layer.selectionStart = 0.1;  // x 155
    layer.selectionEnd = 0.2;    // x 305
    layer.prepare(1000, 200, 0);
    EXPECT_EQ(layer.startMarkerX(), 155);
    EXPECT_EQ(layer.endMarkerX(), 305);
    layer.mouseDown(157, 10);
    layer.mouseMovedTo(400, 10);  // passes the end marker: now the end is dragged
    EXPECT_DOUBLE_EQ(layer.selectionStart, 0.2);
    layer.mouseUp(410, 10);
    EXPECT_FALSE(layer.isDragging());
    EXPECT_LE(layer.selectionStart, layer.selectionEnd);
    EXPECT_NEAR(layer.selectionEnd, (157.0 - 155 + 400 - 157 + 10 + 150) / 1500.0, 1e-9);

    // Start at 0: dragging the end before it leaves two frames, never none.
    layer.selectionStart = 0.0;
    layer.selectionEnd = 0.1;
    layer.prepare(1000, 200, 0);
    layer.mouseDown(layer.endMarkerX(), 10);
    layer.mouseUp(-500, 10);
    EXPECT_DOUBLE_EQ(layer.selectionStart, 0.0);
    EXPECT_DOUBLE_EQ(layer.selectionEnd, 2.0 / (32 * 1500.0));
    EXPECT_EQ(owner.reports.back(), std::make_pair(int64_t(0), int64_t(1)));

    // A selection entirely left of the view shows no marker.
    layer.prepare(1000, 200, 900);
    EXPECT_EQ(layer.startMarkerX(), -1);
    EXPECT_EQ(layer.endMarkerX(), -1);
}

} // namespace
} // namespace tarvik
