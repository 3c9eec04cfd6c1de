/*
 * Loads a button bitmap from a GIF file and falls back to drawing a 20 by 20 black-on-white glyph.
 */
#include "widgets/buttons/TransportImages.h"

#include "util/Log.h"
#include "widgets/WindowHelpers.h"

#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/wfstream.h>

#include <filesystem>
#include <string>

namespace tarvik {

wxBitmap transportButtonImage(const char* file, TransportGlyph which)
{
    std::string path;
    getImagePath(file, path);
    // An empty path or one that names no regular file goes straight to the drawing without a log
    // line; the log is for a file that exists but fails to load.
    if (!path.empty() && std::filesystem::is_regular_file(path)) {
        wxImage image;
        wxFileInputStream in(wxString::FromUTF8(path));
        if (in.IsOk() && image.LoadFile(in, wxBITMAP_TYPE_GIF))
            return wxBitmap(image);
        Log::error("loading through stream failed! for: %s", path.c_str());
    }
    wxBitmap bitmap(20, 20);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetBrush(*wxBLACK_BRUSH);
    dc.SetPen(*wxBLACK_PEN);
    // Both triangles are 7 wide and 12 high: right(6) has its tip at (13, 10), and right(3) and
    // right(10) meet at x 10.
    auto right = [&](int x) { wxPoint p[] = {{x, 4}, {x + 7, 10}, {x, 16}}; dc.DrawPolygon(3, p); };
    auto left = [&](int x) { wxPoint p[] = {{x + 7, 4}, {x, 10}, {x + 7, 16}}; dc.DrawPolygon(3, p); };
    switch (static_cast<int>(which)) {
    case 0: right(6); break;
    case 1: dc.DrawRectangle(5, 4, 4, 12); dc.DrawRectangle(11, 4, 4, 12); break;
    case 2: dc.DrawRectangle(5, 5, 10, 10); break;
    case 3: dc.DrawRectangle(4, 4, 2, 12); left(7); break;
    case 4: left(3); left(10); break;
    case 5: right(3); right(10); break;
    default: right(6); dc.DrawRectangle(14, 4, 2, 12); break;
    }
    // The bitmap has to be out of the device context before it is used elsewhere.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}
} // namespace tarvik
