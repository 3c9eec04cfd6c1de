/*
 * Draws an audio waveform as a timeline layer, with a selection, its two markers and up to two
 * cursors. Peak models come from the data provider; prepare asks columns for one value pair per
 * pixel, stores the scaled points in lines and works out where the markers fall, and draw paints
 * the result. Selection ends, focus and cursors are fractions of the content width, so zooming
 * leaves them on the same audio. Mouse and key handlers change this state and raise refreshFlag,
 * or activationRequest, instead of painting. Models are held between acquireModels and a release,
 * and hasData tells whether they may be used.
 */
#include "widgets/wave/TLLayerWave.h"

#include "files/provider/AudioContextProvider.h"
#include "files/provider/AudioDataProvider.h"
#include "files/provider/PeaksModel.h"
#include "widgets/wave/TLLayerWaveParent.h"

#include <wx/app.h>
#include <wx/cursor.h>
#include <wx/dc.h>
#include <wx/graphics.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace tarvik {

namespace {

// Samples can pass full scale; limiting them keeps the outline inside its channel at a gain of 1.
double clampUnit(double v)
{
    return std::clamp(v, -1.0, 1.0);
}

// The left-right resize cursor of marker drags; none without a running
// toolkit (no display to make it on).
wxCursor resizeCursor()
{
    return wxTheApp ? wxCursor(wxCURSOR_SIZEWE) : wxNullCursor;
}

double fraction01(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

} // namespace

// The owner is kept by reference and must outlive the layer.
TLLayerWave::TLLayerWave(TLLayerWaveParent& waveOwner, bool withSelection)
    : owner(waveOwner), selectionEnabled(withSelection)
{
    parent = &waveOwner;
}

// Models go back while the provider is still known, then the listeners are removed. A provider
// that was destroyed earlier has already set its pointer to null through its event and is not
// touched.
TLLayerWave::~TLLayerWave()
{
    if (data) {
        releaseModels();
        data->removeListener(this);
    }
    if (context)
        context->removeListener(this);
}

// Needs a provider and expects earlier models to be released already, because the fill overwrites
// their pointers. Channels beyond kMaxChannels are ignored. A channel may give no model, and
// hasData is left for the caller to set.
void TLLayerWave::acquireModels()
{
    channels = std::min<uint32_t>(data->getNumChannels(), kMaxChannels);
    frames = data->getNumFrames();
    models.fill(nullptr);
    for (uint32_t c = 0; c < channels; ++c)
        models[c] = data->getPeaksModel(c);
}

// Does nothing unless hasData is set, so a second call does not release twice. It relies on the
// channel count from the time of acquiring and must therefore run before acquireModels reads a new
// one.
void TLLayerWave::releaseModels()
{
    if (!hasData || !data)
        return;
    // Only the channels that gave a model hold a use.
    for (uint32_t c = 0; c < channels; ++c)
        if (models[c])
            data->releasePeaksModel(c);
    models.fill(nullptr);
    hasData = false;
}

// Width in pixels, with its fractional part, taken from channel 0 for the whole layer. 100 cells
// of 256 samples and a remainder of 128 cover 25728 samples; at 512 samples per pixel that is
// 50.25.
double TLLayerWave::computeContentWidth() const
{
    const PeaksModel* model = models[0];
    if (!model || samplesPerPixel == 0)
        return 0.0;
    const double covered = static_cast<double>(model->numCells) * model->cellSize + model->remainder;
    return covered / samplesPerPixel;
}

// Tells the owner just when the width really differs. prepare calls this during painting, so an
// unconditional notice would go out with every repaint.
void TLLayerWave::contentWidthMayHaveChanged()
{
    const double w = computeContentWidth();
    if (w != contentWidth) {
        contentWidth = w;
        owner.layersChanged();
    }
}

// Switches to another provider, or to none when given null. The old provider gets its models back
// and loses the listener before the pointer is replaced. Neither provider is deleted here.
void TLLayerWave::setDataProvider(AudioDataProvider* provider)
{
    if (data) {
        releaseModels();
        data->removeListener(this);
    }
    data = provider;
    hasData = false;
    if (!data) {
        models.fill(nullptr);
        channels = 0;
        frames = 0;
        return;
    }
    data->addListener(this);
    // Swapping with an empty vector gives the memory back, while clear would keep the capacity.
    for (auto& buffer : lines)
        std::vector<std::array<double, 2>>().swap(buffer);
    acquireModels();
    contentWidth = computeContentWidth();
    // hasData is still false during this call, so a draw made from inside it merely clears the
    // area.
    owner.layersChanged();
    // Without a model for channel 0 there is nothing to draw.
    hasData = models[0] != nullptr;
    if (!hasData)
        releaseModelsHeld();
}

// Releases without looking at hasData. It serves the case where channel 0 gave no model but
// another channel did, which releaseModels would pass over because hasData is false.
void TLLayerWave::releaseModelsHeld()
{
    for (uint32_t c = 0; c < channels; ++c)
        if (models[c])
            data->releasePeaksModel(c);
    models.fill(nullptr);
}

// Accepts null to detach. The old provider loses the listener before the pointer is replaced.
void TLLayerWave::setContextProvider(AudioContextProvider* provider)
{
    if (context)
        context->removeListener(this);
    context = provider;
    if (context)
        context->addListener(this);
}

// Follows the provider through a change of its data: models are given back at WillChange and
// fetched anew at Changed, where channel and frame counts are read again.
void TLLayerWave::dataProviderChanged(const AudioDataEvent& event)
{
    switch (event.kind) {
    case AudioDataEvent::WillChange:
        releaseModels();
        break;
    case AudioDataEvent::Changed:
        if (!data)
            break;
        // Has no effect after a WillChange, which already cleared hasData; it covers a Changed
        // that comes alone.
        releaseModels();
        acquireModels();
        contentWidth = computeContentWidth();
        owner.layersChanged();
        hasData = models[0] != nullptr;
        if (!hasData)
            releaseModelsHeld();
        owner.refresh();
        break;
    case AudioDataEvent::Destroyed:
        // The models go with the provider: nothing to release.
        hasData = false;
        models.fill(nullptr);
        // With the pointer cleared, neither the destructor nor setDataProvider calls into the
        // destroyed provider.
        data = nullptr;
        break;
    default:
        break;
    }
}

void TLLayerWave::contextProviderChanged(const AudioContextEvent& event)
{
    if (event.kind == AudioContextEvent::Destroyed)
        context = nullptr;
    else if (event.kind == AudioContextEvent::CursorsMoved)
        owner.refresh();
}

void TLLayerWave::getExtent(int& width, int& height)
{
    width = static_cast<int>(contentWidth) + 10;
    height = 0;
}

// Gives the focus in content pixels, past the left margin: a focus of 0.5 in a width of 400 is
// 205.
void TLLayerWave::getFocusPoint(int& x, int& y)
{
    x = static_cast<int>(contentWidth * focus) + 5;
    y = 0;
}

// Halves the samples per pixel, down to 1, which doubles the content width. The selection needs no
// change, being stored as fractions.
void TLLayerWave::zoomIn()
{
    if (!hasData || samplesPerPixel < 2)
        return;
    samplesPerPixel /= 2;
    contentWidthMayHaveChanged();
    refreshFlag = true;
}

void TLLayerWave::zoomOut()
{
    if (!hasData || samplesPerPixel >= kMaxSamplesPerPixel)
        return;
    samplesPerPixel *= 2;
    contentWidthMayHaveChanged();
    refreshFlag = true;
}

void TLLayerWave::keyDown(long keyCode)
{
    switch (keyCode) {
    // '=' shares a key with '+' on US keyboards, and '_' with '-', so zooming works there with or
    // without Shift.
    case '+':
    case '=':
    case WXK_ADD:
    case WXK_NUMPAD_ADD:
        zoomIn();
        break;
    case '-':
    case '_':
    case WXK_SUBTRACT:
    case WXK_NUMPAD_SUBTRACT:
        zoomOut();
        break;
    default:
        break;
    }
}

void TLLayerWave::wheelUp(int, int)
{
    if (modifiers & Command) {
        // The gain goes from 31 to 32 and stays there; wheelDown stops in the same way at 1.
        if (verticalGain <= 31) {
            ++verticalGain;
            refreshFlag = true;
        }
    } else {
        zoomIn();
    }
}

void TLLayerWave::wheelDown(int, int)
{
    if (modifiers & Command) {
        if (verticalGain >= 2) {
            --verticalGain;
            refreshFlag = true;
        }
    } else {
        zoomOut();
    }
}

// The content width times the samples per pixel is the number of samples covered, so a start of
// 0.25 in 25728 samples is frame 6432.
int64_t TLLayerWave::firstFrame() const
{
    return static_cast<int64_t>(selectionStart * contentWidth * samplesPerPixel);
}

// The last frame is included in the selection, hence the minus one: an end of 0.5 in 25728 samples
// gives 12863. An empty selection reports a last frame one below the first.
int64_t TLLayerWave::lastFrame() const
{
    return static_cast<int64_t>(selectionEnd * contentWidth * samplesPerPixel) - 1;
}

void TLLayerWave::report()
{
    owner.selectionChanged(firstFrame(), lastFrame());
}

// Divides by contentWidth; the mouse handlers return early while that is not positive.
double TLLayerWave::fractionAt(int x) const
{
    // A Shift selection never reaches past the data: its frames are reported
    // and used as in and out points.
    return fraction01((x + scroll) / contentWidth);
}

// Called when a dragged marker has passed the other one. It restores start before end and hands
// the drag to the opposite marker: with the end at 0.5 and the start dragged to 0.6, the selection
// becomes 0.5 to 0.6 and the drag goes on with the end. The focus stays on the marker under the
// mouse.
void TLLayerWave::swapAfterPass(bool startWasDragged)
{
    const double dragged = startWasDragged ? selectionStart : selectionEnd;
    const double other = startWasDragged ? selectionEnd : selectionStart;
    selectionStart = startWasDragged ? other : dragged;
    selectionEnd = startWasDragged ? dragged : other;
    // The drag code limits a start from below and an end from above, so after the exchange the
    // opposite limits are applied here. An end at or below 0 is moved to two samples from the
    // beginning, which keeps the selection from collapsing there.
    if (selectionEnd <= 0.0)
        selectionEnd = 2.0 / (samplesPerPixel * contentWidth);
    else if (selectionEnd > 1.0)
        selectionEnd = 1.0;
    if (selectionStart < 0.0)
        selectionStart = 0.0;
    draggingStart = !startWasDragged;
    draggingEnd = startWasDragged;
    focus = startWasDragged ? selectionEnd : selectionStart;
}

// Ends a Shift selection and gives back the mouse capture taken in mouseDown. Marker drags have
// their own ending in mouseUp.
void TLLayerWave::endDrag()
{
    selecting = false;
    movingStart = false;
    owner.releaseMouse();
    owner.setCursor(wxNullCursor);
}

void TLLayerWave::mouseDown(int x, int)
{
    if (contentWidth <= 0.0)
        return;
    if (modifiers & Shift) {
        // Both ends start at the pointer, so the selection is empty until the mouse moves.
        selectionStart = selectionEnd = fractionAt(x);
        refreshFlag = true;
        activationRequest = true;
        owner.setCursor(resizeCursor());
        owner.captureMouse();
        selecting = true;
        movingStart = false;
        return;
    }
    if (nearMarker(startX, x)) {
        // Stores the marker's pixel and not the pointer's, so the first move brings the marker
        // right under the pointer even if the press was slightly beside it.
        grabX = startX;
        draggingStart = true;
        activationRequest = true;
        focus = (startX + scroll) / contentWidth;
        owner.setCursor(resizeCursor());
        owner.captureMouse();
    }
    if (nearMarker(endX, x)) {
        grabX = endX;
        draggingEnd = true;
        activationRequest = true;
        focus = (endX + scroll) / contentWidth;
        owner.setCursor(resizeCursor());
        owner.captureMouse();
    }
}

// Continues a Shift selection or a marker drag; with neither going on, it just shows the resize
// cursor near a marker.
void TLLayerWave::mouseMovedTo(int x, int)
{
    if (contentWidth <= 0.0)
        return;
    if (selecting) {
        if (modifiers & Shift) {
            (movingStart ? selectionStart : selectionEnd) = fractionAt(x);
            // Keeps start before end while the pointer crosses the fixed end. With that end at 0.4
            // and the pointer at 0.3, the selection becomes 0.3 to 0.4 and movingStart turns true,
            // so further moves change the start.
            if (selectionStart > selectionEnd) {
                std::swap(selectionStart, selectionEnd);
                movingStart = !movingStart;
            }
            if (notifyWhileDragging)
                report();
            refreshFlag = true;
            return;
        }
        endDrag();
    }
    if (draggingStart) {
        // Pixels become a fraction of the content: 8 pixels in a width of 400 move the marker by
        // 0.02. grabX then takes the pointer's place, so the next event adds just the new
        // distance.
        selectionStart = std::max(0.0, selectionStart + (x - grabX) / contentWidth);
        if (selectionStart > selectionEnd)
            swapAfterPass(true);
        else
            focus = selectionStart;
        refreshFlag = true;
        if (notifyWhileDragging)
            report();
        activationRequest = true;
        grabX = x;
    } else if (draggingEnd) {
        selectionEnd = std::min(1.0, selectionEnd + (x - grabX) / contentWidth);
        grabX = x;
        if (selectionEnd < selectionStart)
            swapAfterPass(false);
        else
            focus = selectionEnd;
        refreshFlag = true;
        activationRequest = true;
        if (notifyWhileDragging)
            report();
    } else {
        const bool near = nearMarker(startX, x) || nearMarker(endX, x);
        owner.setCursor(near ? resizeCursor() : wxNullCursor);
    }
}

void TLLayerWave::mouseUp(int x, int)
{
    if (contentWidth <= 0.0)
        return;
    if (selecting) {
        if (modifiers & Shift) {
            selectionEnd = fractionAt(x);
            if (selectionEnd < selectionStart)
                std::swap(selectionStart, selectionEnd);
            report();
            refreshFlag = true;
        }
        endDrag();
        return;
    }
    if (!draggingStart && !draggingEnd)
        return;
    if (draggingStart) {
        // Adds the distance covered since the last move event, with the same limits as in
        // mouseMovedTo.
        selectionStart = std::max(0.0, selectionStart + (x - grabX) / contentWidth);
        if (selectionStart > selectionEnd)
            swapAfterPass(true);
        else
            focus = selectionStart;
    } else {
        selectionEnd = std::min(1.0, selectionEnd + (x - grabX) / contentWidth);
        if (selectionEnd < selectionStart)
            swapAfterPass(false);
        else
            focus = selectionEnd;
    }
    grabX = -1;
    // The final selection is reported whatever notifyWhileDragging says. The drag flags are
    // cleared afterwards, because swapAfterPass may have just set one of them.
    report();
    draggingStart = draggingEnd = false;
    owner.releaseMouse();
    owner.setCursor(wxNullCursor);
    refreshFlag = true;
}

// Fills out with one pair of values from -1 to 1 per pixel column, beginning at the scroll
// position. The source depends on the zoom: one stored cell per column, several cells merged, or
// the samples themselves when a column is finer than a cell. The result may be shorter than count
// when the data ends, and it is empty without a model.
void TLLayerWave::columns(int channel, int count, std::vector<std::array<double, 2>>& out) const
{
    out.clear();
    const PeaksModel* model = models[static_cast<size_t>(channel)];
    if (!model || count <= 0)
        return;
    const int64_t S = scroll;
    const int64_t cells = model->numCells;
    const auto& pairs = model->pairs;
    if (samplesPerPixel == model->cellSize) {
        for (int64_t j = 0; j < count && S + j < cells; ++j) {
            const size_t cell = static_cast<size_t>(S + j);
            out.push_back({pairs[2 * cell] / 127.0, pairs[2 * cell + 1] / 127.0});
        }
    } else if (samplesPerPixel > model->cellSize) {
        // With cells of 256 samples and 1024 samples per pixel, r is 4, and column 10 without
        // scrolling merges cells 40 to 43. For a ratio that is not whole, span is rounded up so
        // that no cell between two columns is missed.
        const double r = static_cast<double>(samplesPerPixel) / model->cellSize;
        const int64_t span = static_cast<int64_t>(std::ceil(r));
        for (int64_t j = 0; j < count; ++j) {
            const int64_t k = std::llround((j + S) * r);
            if (k + r >= cells)
                break;
            // The bounds start at the opposite extremes so that the first cell replaces them. Both
            // values of a pair are tested against both bounds, so their order within the pair does
            // not matter.
            int lo = 127;
            int hi = -127;
            for (int64_t c = k; c < k + span && c < cells; ++c) {
                for (int m = 0; m < 2; ++m) {
                    const int v = pairs[static_cast<size_t>(2 * c + m)];
                    lo = std::min(lo, v);
                    hi = std::max(hi, v);
                }
            }
            out.push_back({clampUnit(lo / 127.0), clampUnit(hi / 127.0)});
        }
    } else {
        const Sample* samples = data ? data->getChannelData(static_cast<uint32_t>(channel)) : nullptr;
        if (!samples)
            return;
        const int64_t spp = samplesPerPixel;
        for (int64_t j = 0; j < count; ++j) {
            const int64_t base = (j + S) * spp;
            if (base + spp >= static_cast<int64_t>(frames))
                break;
            // The positions of the extremes are tracked, not just their values, so that the
            // earlier one can be put first and the line follows the signal in time. At 4 samples
            // per pixel, column 3 reads samples 12 to 15; a low at 13 and a high at 15 give the
            // pair low, high.
            int64_t lowAt = base;
            int64_t highAt = base;
            for (int64_t i = base; i < base + spp; ++i) {
                if (samples[i] < samples[lowAt])
                    lowAt = i;
                if (samples[i] > samples[highAt])
                    highAt = i;
            }
            const double lo = clampUnit(static_cast<double>(samples[lowAt]));
            const double hi = clampUnit(static_cast<double>(samples[highAt]));
            if (lowAt < highAt)
                out.push_back({lo, hi});
            else
                out.push_back({hi, lo});
        }
    }
}

// Computes what draw needs for this size and scroll position. It must run before startX, endX,
// covering or the view fractions are read, since zooming and scrolling make them stale.
void TLLayerWave::prepare(int width, int height, int scrollOffset)
{
    scroll = scrollOffset;
    // Columns left between the two 5-pixel margins; a narrow window can make this negative, which
    // columns treats as nothing to show.
    const int C = width - 10;
    const int n = static_cast<int>(channels);
    std::vector<std::array<double, 2>> values;
    for (int i = 0; i < n; ++i) {
        const int h = height / n;
        const double half = static_cast<double>(height) / (2.0 * n);
        // The origin is the channel's middle line: two channels in a height of 200 are centred on
        // 50 and 150. Screen y grows downwards, so values are subtracted from it below.
        setOrigin(0, static_cast<int>(h * i + half));
        auto& buffer = lines[static_cast<size_t>(i)];
        buffer.clear();
        if (C > 0)
            buffer.reserve(static_cast<size_t>(2 * C));
        columns(i, C, values);
        for (size_t j = 0; j < values.size(); ++j) {
            const double x = originX + 5 + static_cast<double>(j);
            for (double v : values[j])
                buffer.push_back({x, originY - v * half * verticalGain});
        }
    }
    contentWidthMayHaveChanged();
    const float W = static_cast<float>(contentWidth);
    // The visible part as fractions of the content: a scroll of 100 with 200 columns in a width of
    // 400 shows 0.25 to 0.75. The test for W avoids dividing by zero.
    viewStart = W > 0 ? static_cast<float>(scroll) / W : 0.0f;
    viewEnd = W > 0 ? viewStart + static_cast<float>(C) / W : 0.0f;
    visibleStart = viewStart;
    // -1 stands for a marker outside the view, and draw tests for it.
    startX = endX = -1;
    covering = false;
    if (selectionEnabled && W > 0) {
        if (viewStart <= selectionStart && selectionStart <= viewEnd) {
            startLineX = static_cast<float>(selectionStart * W - scroll) + 5.0f;
            startX = static_cast<int>(selectionStart * W - scroll) + 5;
        }
        if (viewStart <= selectionEnd && selectionEnd <= viewEnd) {
            endLineX = static_cast<float>(selectionEnd * W - scroll) + 5.0f;
            endX = static_cast<int>(selectionEnd * W - scroll) + 5;
        }
        // With both markers out of view, this tells a selection that spans the whole view, such as
        // 0.1 to 0.9 around 0.25 to 0.75, from one lying off to the side.
        covering = startX < 0 && endX < 0 && selectionStart < viewStart && selectionEnd > viewEnd;
    }
}

void TLLayerWave::draw(wxDC& dc, int, int, int width, int height, int scrollOffset, int)
{
    scroll = scrollOffset;
    if (!hasData) {
        dc.Clear();
        return;
    }
    prepare(width, height, scrollOffset);
    const int n = static_cast<int>(channels);
    const float W = static_cast<float>(contentWidth);
    const float vs = viewStart;
    const float ve = viewEnd;
    const float x0 = startLineX;
    const float x1 = endLineX;
    std::vector<wxPoint> points;
    dc.SetPen(*wxBLACK_PEN);
    for (int i = 0; i < n; ++i) {
        const auto& buffer = lines[static_cast<size_t>(i)];
        // A line needs at least two points.
        if (buffer.size() < 2)
            continue;
        points.clear();
        for (const auto& p : buffer)
            points.emplace_back(static_cast<int>(std::lround(p[0])), static_cast<int>(std::lround(p[1])));
        dc.DrawLines(static_cast<int>(points.size()), points.data());
    }

    if (selectionEnabled) {
        // The translucent fill needs a graphics context, as alpha is not dependable on a plain
        // wxDC. If none can be made, the fill is left out and the red marker lines still appear.
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::CreateFromUnknownDC(dc));
        auto fill = [&](double from, double to) {
            const wxColour blue(0, 0, 191, 77);
            if (gc) {
                gc->SetPen(*wxTRANSPARENT_PEN);
                gc->SetBrush(wxBrush(blue));
                gc->DrawRectangle(from, 0, to - from, height);
            }
        };
        dc.SetPen(wxPen(*wxRED));
        if (startX >= 0)
            dc.DrawLine(static_cast<int>(x0), 0, static_cast<int>(x0), height);
        if (endX >= 0)
            dc.DrawLine(static_cast<int>(x1), 0, static_cast<int>(x1), height);
        // A marker out of view is replaced by the edge of the view on its side, so the visible
        // part of the selection stays shaded.
        if (startX >= 0 && endX >= 0)
            fill(x0, x1);
        else if (startX >= 0)
            fill(x0, width - 5);
        else if (endX >= 0)
            fill(0, x1);
        else if (covering)
            fill(5, width - 5);
    }

    dc.SetPen(wxPen(*wxBLUE));
    // Odd k gives the middle line of a channel and even k the border between two channels: two
    // channels in a height of 200 get lines at 50, 100 and 150.
    for (int k = 1; k < 2 * n; ++k) {
        const int y = (height * k) / (2 * n);
        dc.DrawLine(5, y, width - 10, y);
    }

    if (context && context->getNumCursors() != 0 && W > 0) {
        // At most two cursors are drawn, the first green and the second yellow; one outside the
        // view is skipped.
        const int count = std::min(2, static_cast<int>(context->getNumCursors()));
        for (int i = 0; i < count; ++i) {
            const float p = context->getCursorPosition(i);
            if (p < vs || p > ve)
                continue;
            const int x = static_cast<int>(p * W - scroll) + 5;
            dc.SetPen(wxPen(i == 0 ? *wxGREEN : wxColour(255, 255, 0)));
            dc.DrawLine(x, 0, x, height);
        }
    }
    // The picture is now up to date, so a pending refresh request is settled.
    refreshFlag = false;
}

} // namespace tarvik
