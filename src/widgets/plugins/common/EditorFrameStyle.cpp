/*
 * Starts from the toolkit's default frame bits, then adds or clears flags by request; floating
 * without a parent is ignored.
 */
#include "widgets/plugins/common/EditorFrameStyle.h"

#include <wx/frame.h>

namespace tarvik {

long EditorFrameStyle::of(bool floatOnParent, bool resizable, const wxWindow* parent)
{
    long style = wxDEFAULT_FRAME_STYLE | wxFRAME_NO_TASKBAR;
    if (floatOnParent && parent)
        style |= wxFRAME_FLOAT_ON_PARENT;
    if (!resizable)
        style &= ~(wxRESIZE_BORDER | wxMAXIMIZE_BOX);
    return style;
}

} // namespace tarvik
