#pragma once
#include "files/provider/AudioContextProviderListener.h"
#include "files/provider/AudioDataProviderListener.h"
#include "widgets/timeline/TLLayer.h"

#include <array>
#include <cstdint>
#include <vector>

namespace tarvik {

class AudioContextProvider;
class AudioDataProvider;
struct PeaksModel;
class TLLayerWaveParent;

// The timeline layer that draws the audio of a data provider as one band per
// channel (at most 32) from the provider's shared peaks models (32 frames a
// cell), reduced further when zoomed out and read from the raw samples when
// zoomed in closer than a cell. The user zooms with '+'/'-' and the wheel
// (1 to 131072 samples per pixel; with Command the wheel sets the vertical
// gain, 1 to 32), drags the selection's start and end markers, or draws a
// selection with Shift held; the selection is kept as fractions of the
// content and reported to the owner in frames. Up to two playback cursors
// of a context provider are marked. Every peaks model obtained is released
// once (not after the provider's destroyed notice). GUI thread only.
class TLLayerWave : public TLLayer, public AudioDataProviderListener, public AudioContextProviderListener {
public:
    static constexpr int kMaxChannels = 32;
    static constexpr uint32_t kMaxSamplesPerPixel = 131072;

    TLLayerWave(TLLayerWaveParent& owner, bool selectionEnabled);
    ~TLLayerWave() override;

    void setDataProvider(AudioDataProvider* provider);
    void setContextProvider(AudioContextProvider* provider);
    void dataProviderChanged(const AudioDataEvent& event) override;
    void contextProviderChanged(const AudioContextEvent& event) override;

    void draw(wxDC& dc, int x, int y, int width, int height, int scrollOffset, int extra) override;
    void keyDown(long keyCode) override;
    void mouseDown(int x, int y) override;
    void mouseDoubleClick(int, int) override {}
    void mouseUp(int x, int y) override;
    void mouseMovedTo(int x, int y) override;
    void wheelUp(int x, int y) override;
    void wheelDown(int x, int y) override;
    void getExtent(int& width, int& height) override;
    void getFocusPoint(int& x, int& y) override;
    void setSize(int, int) override {}
    void idle(double) override {}

    // Everything a paint computes before it draws: the channels' polylines,
    // the content width, the visible range and the markers' x.
    void prepare(int width, int height, int scrollOffset);
    void zoomIn();
    void zoomOut();
    // The first and last frame of the selection as reported to the owner.
    int64_t firstFrame() const;
    int64_t lastFrame() const;
    // The polyline of a channel as last drawn (two points per column).
    const std::vector<std::array<double, 2>>& line(int channel) const { return lines[channel]; }
    int startMarkerX() const { return startX; }
    int endMarkerX() const { return endX; }
    bool isDragging() const { return draggingStart || draggingEnd || selecting; }
    uint32_t channelCount() const { return channels; }

    // Owners read and write these directly (a module's in and out points,
    // the zoom of a restored view).
    double selectionStart = 0.0;
    double selectionEnd = 1.0;
    bool hasData = false;
    uint32_t samplesPerPixel = 32;
    double contentWidth = 0.0;
    bool notifyWhileDragging = false;
    uint32_t verticalGain = 1;
    double focus = 0.0;
    double visibleStart = 0.0;

private:
    void acquireModels();
    void releaseModels();
    // Gives back what acquireModels obtained when channel 0 had no model.
    void releaseModelsHeld();
    double computeContentWidth() const;
    void contentWidthMayHaveChanged();
    void report();
    // Places the markers after the dragged one passed the other.
    void swapAfterPass(bool startWasDragged);
    void endDrag();
    bool nearMarker(int markerX, int x) const { return markerX >= 0 && x >= markerX - 5 && x <= markerX + 5; }
    double fractionAt(int x) const;
    void columns(int channel, int count, std::vector<std::array<double, 2>>& out) const;

    TLLayerWaveParent& owner;
    bool selectionEnabled;
    AudioDataProvider* data = nullptr;
    AudioContextProvider* context = nullptr;
    std::array<PeaksModel*, kMaxChannels> models{};
    std::array<std::vector<std::array<double, 2>>, kMaxChannels> lines;
    uint32_t channels = 0;
    uint32_t frames = 0;
    int scroll = 0;
    int startX = -1;
    int endX = -1;
    int grabX = 0;
    bool draggingStart = false;
    bool draggingEnd = false;
    bool selecting = false;
    bool movingStart = false;
    bool covering = false;
    float viewStart = 0.0f;
    float viewEnd = 0.0f;
    float startLineX = 0.0f;
    float endLineX = 0.0f;
};

} // namespace tarvik
