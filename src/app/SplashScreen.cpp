/*
 * Draws a line of text into the start-up picture and shows the result in a centred frame without a
 * title bar. prepareSplashBitmap() makes the bitmap; the frame hands it to a child window, which
 * paints it and turns a click or a key into a Close of the frame.
 */
#include "app/SplashScreen.h"

#include "app/StartupTexts.h"
#include "util/Log.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/stream.h>
#include <wx/wfstream.h>

#include <unistd.h>

namespace tarvik {

wxBitmap prepareSplashBitmap(const std::string& path, const std::string& text, double screenScale)
{
    // An empty path or unreadable file gives an invalid bitmap without a log entry; only a file
    // that fails to open or decode after this is logged.
    if (path.empty() || access(path.c_str(), R_OK) != 0)
        return wxBitmap();
    wxFileInputStream file(wxString::FromUTF8(path));
    wxBufferedInputStream buffered(file, 1024);
    wxImage image;
    if (!file.IsOk() || !image.LoadFile(buffered, wxBITMAP_TYPE_ANY)) {
        Log::error("loading through stream failed! for: %s", path.c_str());
        return wxBitmap();
    }
    wxBitmap bitmap(image);
    wxMemoryDC dc(bitmap);
    // A scale of 0 or below counts as 1.0.
    dc.SetFont(wxFont(StartupTexts::splashPointSize(screenScale > 0 ? screenScale : 1.0), wxFONTFAMILY_SWISS,
                      wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));
    dc.SetTextForeground(*wxWHITE);
    const wxString label = wxString::FromUTF8(text);
    wxCoord width = 0, height = 0;
    dc.GetTextExtent(label, &width, &height);
    dc.DrawText(label, StartupTexts::splashTextX(bitmap.GetWidth(), width),
                StartupTexts::splashTextY(bitmap.GetHeight(), height));
    // Releases the bitmap from the DC, so that the drawing is complete and the caller can select
    // it elsewhere.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

} // namespace tarvik

wxIMPLEMENT_DYNAMIC_CLASS(wxwxSplashScreen, wxFrame);

wxBEGIN_EVENT_TABLE(wxwxSplashScreen, wxFrame)
    EVT_CLOSE(wxwxSplashScreen::onClose)
wxEND_EVENT_TABLE()

wxBEGIN_EVENT_TABLE(wxwxSplashScreenWindow, wxWindow)
    EVT_PAINT(wxwxSplashScreenWindow::onPaint)
    EVT_ERASE_BACKGROUND(wxwxSplashScreenWindow::onEraseBackground)
    EVT_MOUSE_EVENTS(wxwxSplashScreenWindow::onMouse)
    EVT_CHAR(wxwxSplashScreenWindow::onChar)
wxEND_EVENT_TABLE()

wxwxSplashScreen::wxwxSplashScreen() = default;

wxwxSplashScreen::wxwxSplashScreen(const wxBitmap& bitmap)
    : wxFrame(nullptr, wxID_ANY, wxEmptyString, wxPoint(0, 0), wxSize(100, 100), wxSIMPLE_BORDER,
              wxString("frame"))
{
    SetExtraStyle(GetExtraStyle() | wxWS_EX_TRANSIENT);
    scale_ = GetContentScaleFactor();
    if (scale_ <= 0)
        scale_ = 1.0;
    window_ = new wxwxSplashScreenWindow(this, bitmap);
    // Bitmap sizes are in pixels, window sizes in scaled units: 800 pixels at scale 2 give a width
    // of 400.
    SetClientSize(int(bitmap.GetWidth() / scale_), int(bitmap.GetHeight() / scale_));
    window_->SetSize(GetClientSize());
    Centre(wxBOTH);
    Show(true);
    window_->SetFocus();
    Refresh();
    // Paints at once instead of waiting for the event loop.
    Update();
}

void wxwxSplashScreen::onClose(wxCloseEvent&)
{
    // The frame is deleted later, not inside this call, so the child's handler that asked for the
    // close can still return.
    Destroy();
}

wxwxSplashScreenWindow::wxwxSplashScreenWindow(wxWindow* parent, const wxBitmap& bitmap)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNO_BORDER, wxString("panel")), bitmap_(bitmap)
{
    scale_ = GetContentScaleFactor();
    if (scale_ <= 0)
        scale_ = 1.0;
    // The paint handler covers the window itself; erasing the background first would flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
}

void wxwxSplashScreenWindow::draw(wxDC& dc)
{
    if (!bitmap_.IsOk())
        return;
    if (scale_ != 1.0) {
        // The picture keeps its pixels: drawn at 1/scale in window units.
        wxBitmap scaled(bitmap_.ConvertToImage(), -1, scale_);
        dc.DrawBitmap(scaled, 0, 0, true);
    } else {
        dc.DrawBitmap(bitmap_, 0, 0, true);
    }
}

void wxwxSplashScreenWindow::onPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    draw(dc);
}

void wxwxSplashScreenWindow::onEraseBackground(wxEraseEvent& event)
{
    if (wxDC* dc = event.GetDC())
        draw(*dc);
}

void wxwxSplashScreenWindow::onMouse(wxMouseEvent& event)
{
    // The forced close cannot be vetoed. Other mouse events, such as moves, are passed on.
    if (event.LeftDown() || event.RightDown())
        GetParent()->Close(true);
    else
        event.Skip();
}

void wxwxSplashScreenWindow::onChar(wxKeyEvent&)
{
    GetParent()->Close(true);
}
