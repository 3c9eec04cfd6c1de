/*
 * Loads one picture and scales it into a bundle of window icons, giving an empty bundle when the
 * picture cannot be found or read.
 */
#include "app/mainwindow/ProgramIcon.h"

#include "widgets/WindowHelpers.h"

#include <wx/bitmap.h>
#include <wx/image.h>

#include <string>

namespace tarvik {

wxIconBundle ProgramIcon::icons()
{
    std::string path;
    getImagePath("nodlet128.png", path);
    if (path.empty())
        return {};
    // LoadFile needs the PNG handler registered. wxImage takes ownership of it, and the lookup
    // keeps a second one from being added.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxImage image;
    if (!image.LoadFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG) || !image.IsOk())
        return {};
    wxIconBundle bundle;
    for (const int size : {16, 24, 32, 48, 64, 128}) {
        // A 128 by 128 picture goes in as it is for 128 and is resampled for the other sizes.
        const wxImage sized = image.GetWidth() == size && image.GetHeight() == size
                                  ? image
                                  : image.Scale(size, size, wxIMAGE_QUALITY_HIGH);
        wxIcon icon;
        icon.CopyFromBitmap(wxBitmap(sized));
        if (icon.IsOk())
            bundle.AddIcon(icon);
    }
    return bundle;
}

} // namespace tarvik
