/*
 * Hands files dropped on the FIR-table editor to the shared graph drop code under the class's
 * constant audio parameter id, ignoring the position.
 */
#include "widgets/graphs/MediaPoolDropTargetFIRTable.h"

#include "modules/audio/filters/FIRTable.h"
#include "widgets/generic/MediaFileDialog.h"
#include "widgets/graphs/GraphFileDrop.h"

namespace tarvik {

bool MediaPoolDropTargetFIRTable::OnDropFiles(wxCoord, wxCoord, const wxArrayString& names)
{
    GraphFileDrop::dropAudio(module_, FIRTable::kAudioFileId, MediaFileDialog::toPaths(names));
    return true;
}

} // namespace tarvik
