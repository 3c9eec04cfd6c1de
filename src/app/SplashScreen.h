#pragma once
#include <wx/bitmap.h>
#include <wx/frame.h>
#include <wx/window.h>

#include <string>

namespace tarvik {

// Prepares the splash picture: reads the file (no splash when it is missing;
// an "E:" line when it cannot be decoded) and draws the version text into its
// lower right corner, white, at 10 points times the screen's backing scale.
// Returns an invalid bitmap when there is nothing to show. GUI thread.
wxBitmap prepareSplashBitmap(const std::string& path, const std::string& text, double screenScale);

} // namespace tarvik

class wxwxSplashScreenWindow;

// The splash frame: no title bar, centred on the screen, never closed by a
// time-out; a click (left or right) or a key closes it. GUI thread.
class wxwxSplashScreen : public wxFrame {
public:
    wxwxSplashScreen();
    explicit wxwxSplashScreen(const wxBitmap& bitmap);

    wxwxSplashScreenWindow* getWindow() const { return window_; }
    double getScale() const { return scale_; }

private:
    void onClose(wxCloseEvent& event);

    wxwxSplashScreenWindow* window_ = nullptr;
    double scale_ = 1.0;

    wxDECLARE_DYNAMIC_CLASS(wxwxSplashScreen);
    wxDECLARE_EVENT_TABLE();
};

// The splash frame's child: paints the bitmap at the screen's pixel density.
class wxwxSplashScreenWindow : public wxWindow {
public:
    wxwxSplashScreenWindow(wxWindow* parent, const wxBitmap& bitmap);

private:
    void draw(wxDC& dc);
    void onPaint(wxPaintEvent& event);
    void onEraseBackground(wxEraseEvent& event);
    void onMouse(wxMouseEvent& event);
    void onChar(wxKeyEvent& event);

    wxBitmap bitmap_;
    double scale_ = 1.0;

    wxDECLARE_EVENT_TABLE();
};
