#pragma once
#include <wx/image.h>
#include <wx/panel.h>

#include <string>

namespace tarvik {

// A vertical level bar composed row by row from a lit and an unlit image of
// the same size, with a one-row peak-hold marker, on the cube-root scale of
// PeakMeterScale. The images are "peakOn.gif" and "peakOff.gif" from the
// images folder; where the folder has neither, the meter draws its own pair
// (a green-yellow-red bar over a dark one). An image file that exists but
// cannot be read logs an error and leaves the meter empty. Owners write
// level and hold (linear amplitude) on their GUI tick and refresh without
// erasing. GUI thread only.
class PeakMeter : public wxPanel {
public:
    // Paths as getImagePath gives them; empty paths use the drawn images.
    PeakMeter(wxWindow* parent, const std::string& litPath, const std::string& unlitPath);
    // The meter with the images of the images folder (or the drawn pair).
    explicit PeakMeter(wxWindow* parent);

    // The picture a paint shows now (rows of the two images); an invalid
    // image when the meter is empty.
    wxImage compose() const;
    bool isOk() const { return ok; }

    float level = 0.0f;
    float hold = 0.0f;

    static constexpr int kDrawnWidth = 10;
    static constexpr int kDrawnHeight = 120;

private:
    void load(const std::string& litPath, const std::string& unlitPath);
    void onPaint(wxPaintEvent& event);

    wxImage litImage;
    wxImage unlitImage;
    bool ok = false;
};

} // namespace tarvik
