/*
 * Hands files dropped on the lookup-table editor to the shared graph drop code, asking the module
 * itself for its audio parameter id.
 */
#include "widgets/graphs/MediaPoolDropTargetLookupTable.h"

#include "modules/audio/shaping/LookupTable.h"
#include "widgets/generic/MediaFileDialog.h"
#include "widgets/graphs/GraphFileDrop.h"

namespace tarvik {

bool MediaPoolDropTargetLookupTable::OnDropFiles(wxCoord, wxCoord, const wxArrayString& names)
{
    GraphFileDrop::dropAudio(module_, module_.audioFileId(), MediaFileDialog::toPaths(names));
    return true;
}

} // namespace tarvik
