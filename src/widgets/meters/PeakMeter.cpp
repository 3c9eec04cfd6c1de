/*
 * Prepares a lit and an unlit picture of equal size at construction and mixes them by rows on each
 * paint. Both constructors end in load(), which sets ok; while it is false, compose() gives an
 * invalid image and onPaint() just clears the background. Level and hold are plain fields read at
 * paint time, so whoever changes them must also call Refresh().
 */
#include "widgets/meters/PeakMeter.h"

#include "util/Log.h"
#include "widgets/WindowHelpers.h"
#include "widgets/meters/PeakMeterScale.h"

#include <wx/dcbuffer.h>
#include <wx/log.h>
#include <wx/wfstream.h>

#include <cstring>

namespace tarvik {

namespace {

// Needs wxWidgets' GIF handler to be registered before the first meter is made; otherwise the load
// fails.
bool readGif(const std::string& path, wxImage& image)
{
    wxFileInputStream file(wxString::FromUTF8(path));
    wxBufferedInputStream in(file);
    // Mutes wxWidgets' own messages while the image is decoded; a failure is reported through Log
    // below.
    wxLogNull quiet;
    if (file.IsOk() && image.LoadFile(in, wxBITMAP_TYPE_GIF) && image.IsOk())
        return true;
    Log::error("loading through stream failed! for: %s", path.c_str());
    return false;
}

// The drawn pair: the lit bar runs red at the top (0 dB), through yellow, to
// green at the bottom; the unlit bar is the same, darkened. A one-pixel frame
// keeps the bar readable on light and dark backgrounds.
void drawnPair(wxImage& lit, wxImage& unlit)
{
    const int w = PeakMeter::kDrawnWidth;
    const int h = PeakMeter::kDrawnHeight;
    lit.Create(w, h);
    unlit.Create(w, h);
    for (int y = 0; y < h; ++y) {
        // Position on the scale: 1 at the top row, 0 at the bottom.
        const double t = 1.0 - static_cast<double>(y) / (h - 1);
        unsigned char r, g, b = 0;
        // With 120 rows, rows 0 to 11 are red, 12 to 35 yellow and 36 to 119 green.
        if (t > 0.9) {
            r = 230, g = 30;
        } else if (t > 0.7) {
            r = 230, g = 200;
        } else {
            r = 40, g = 200;
        }
        for (int x = 0; x < w; ++x) {
            const bool edge = x == 0 || x == w - 1;
            if (edge) {
                lit.SetRGB(x, y, 40, 40, 40);
                unlit.SetRGB(x, y, 40, 40, 40);
            } else {
                lit.SetRGB(x, y, r, g, b);
                // A fifth of the lit colour: red 230 becomes 46.
                unlit.SetRGB(x, y, r / 5, g / 5, b / 5);
            }
        }
    }
}

} // namespace

PeakMeter::PeakMeter(wxWindow* parent, const std::string& litPath, const std::string& unlitPath)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel")
{
    load(litPath, unlitPath);
}

PeakMeter::PeakMeter(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel")
{
    std::string lit;
    std::string unlit;
    getImagePath("peakOn.gif", lit);
    getImagePath("peakOff.gif", unlit);
    load(lit, unlit);
}

void PeakMeter::load(const std::string& litPath, const std::string& unlitPath)
{
    // Only two empty paths select the drawn pair; a single one is treated as a file that fails to
    // load.
    if (litPath.empty() && unlitPath.empty()) {
        drawnPair(litImage, unlitImage);
        ok = true;
    } else {
        // Sizes must match because compose() copies rows from both images at the same offsets.
        ok = readGif(litPath, litImage) && readGif(unlitPath, unlitImage) &&
             litImage.GetSize() == unlitImage.GetSize();
        if (!ok) {
            litImage.Destroy();
            unlitImage.Destroy();
        }
    }
    if (ok) {
        SetSize(unlitImage.GetSize());
        SetMinSize(unlitImage.GetSize());
    }
    if (GetParent())
        SetBackgroundColour(GetParent()->GetBackgroundColour());
    // wxAutoBufferedPaintDC needs this style; the system then does not erase the background, and
    // onPaint() must fill the whole window.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &PeakMeter::onPaint, this);
}

wxImage PeakMeter::compose() const
{
    if (!ok)
        return wxImage();
    const int w = unlitImage.GetWidth();
    const int h = unlitImage.GetHeight();
    // wxImage stores packed RGB, three bytes a pixel without row padding, so a width of 10 makes
    // 30 bytes.
    const size_t row = static_cast<size_t>(w) * 3;
    // The new image is left uncleared, as the loop below writes every row.
    wxImage out(w, h, false);
    unsigned char* dst = out.GetData();
    const unsigned char* on = litImage.GetData();
    const unsigned char* off = unlitImage.GetData();
    // Rows above m are unlit, the rest lit: with m 40 and 120 rows, 0 to 39 stay dark.
    const int m = PeakMeterScale::firstLitRow(level, h);
    for (int y = 0; y < h; ++y)
        std::memcpy(dst + y * row, (y < m ? off : on) + y * row, row);
    const int r = PeakMeterScale::holdRow(hold, h);
    // Over the dark part this shows as a single lit line; within the lit part it changes nothing.
    // A negative row means no marker.
    if (r >= 0)
        std::memcpy(dst + r * row, on + r * row, row);
    return out;
}

void PeakMeter::onPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    if (!ok)
        return;
    // A sizer may stretch the window; the bar keeps its image size.
    dc.DrawBitmap(wxBitmap(compose()), 0, 0, false);
}

} // namespace tarvik
