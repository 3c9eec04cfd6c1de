/*
 * Hands dropped files to the panel as UTF-8 paths and accepts the drop whatever comes of loading
 * them.
 */
#include "widgets/generic/MediaPoolDropTargetGUIGeneric.h"

#include "widgets/generic/GUIGeneric.h"
#include "widgets/generic/MediaFileDialog.h"

namespace tarvik {

bool MediaPoolDropTargetGUIGeneric::OnDropFiles(wxCoord, wxCoord, const wxArrayString& names)
{
    panel_.dropFiles(MediaFileDialog::toPaths(names));
    return true;
}

} // namespace tarvik
