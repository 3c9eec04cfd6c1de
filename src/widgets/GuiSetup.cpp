#include "widgets/GuiSetup.h"

#include <wx/image.h>

namespace tarvik {

void GuiSetup::init()
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxInitAllImageHandlers();
}

} // namespace tarvik
