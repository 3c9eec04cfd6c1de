#pragma once
#include <wx/dnd.h>

#include <string>
#include <vector>

namespace tarvik {

class AudioFileLooper2;

// The file drop target of the looper's panel. Every dropped file that is not
// pooled yet enters the media pool; the first audio file this drop loaded
// becomes the looper's "Audio File", announced at once. Files already in the
// pool, other media and files that fail to load leave the looper's file as
// it was. Always accepts the drop. GUI thread only.
class MediaPoolDropTargetAudioFileLooper2 : public wxFileDropTarget {
public:
    explicit MediaPoolDropTargetAudioFileLooper2(AudioFileLooper2& module) : module_(module) {}
    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& names) override;

    static void drop(AudioFileLooper2& module, const std::vector<std::string>& paths);

private:
    AudioFileLooper2& module_;
};

} // namespace tarvik
