/*
 * Turns a file drop into path strings and passes them, with the looper and its AudioFile constant,
 * to the shared GraphFileDrop helper.
 */
#include "widgets/loopers/MediaPoolDropTargetAudioFileLooper2.h"

#include "modules/loopers/AudioFileLooper2.h"
#include "widgets/generic/MediaFileDialog.h"
#include "widgets/graphs/GraphFileDrop.h"

namespace tarvik {

// Static, so a caller holding just the module and paths gets the same handling as a mouse drop.
void MediaPoolDropTargetAudioFileLooper2::drop(AudioFileLooper2& module, const std::vector<std::string>& paths)
{
    GraphFileDrop::dropAudio(module, AudioFileLooper2::AudioFile, paths);
}

bool MediaPoolDropTargetAudioFileLooper2::OnDropFiles(wxCoord, wxCoord, const wxArrayString& names)
{
    drop(module_, MediaFileDialog::toPaths(names));
    return true;
}

} // namespace tarvik
