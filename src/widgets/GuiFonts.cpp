/*
 * Derives the control fonts and their scale, with fallbacks for small or missing values.
 */
#include "widgets/GuiFonts.h"

#include <wx/settings.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include <algorithm>

namespace tarvik {

wxFont GuiFonts::smallSystemFont()
{
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    // 11 points gives 10, while 8 stays 8 because the floor wins over 7.
    font.SetPointSize(std::max(8, font.GetPointSize() - 1));
    return font;
}

wxFont GuiFonts::controlFont(double scale)
{
    // The cast truncates: scale 1.25 gives 11.25, so 11 points.
    return wxFont(wxFontInfo(static_cast<int>(9.0 * scale)).Family(wxFONTFAMILY_SWISS).FaceName(kControlFace));
}

double GuiFonts::backingScale(const wxWindow* window)
{
    const wxWindow* top = window ? wxGetTopLevelParent(const_cast<wxWindow*>(window)) : nullptr;
    const double scale = top ? top->GetContentScaleFactor() : 1.0;
    return scale > 0.0 ? scale : 1.0;
}

} // namespace tarvik
