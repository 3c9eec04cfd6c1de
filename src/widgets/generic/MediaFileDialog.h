#pragma once
#include <string>
#include <vector>

class wxArrayString;
class wxWindow;

namespace tarvik {

// The media-file open dialog of module panels: the user picks one or more
// files of a kind and each is loaded into the media pool; every file that
// fails is reported in a message of its own and the others still load.
// Kinds: 0 audio, 1 MIDI, 2 phase-vocoder analysis, 3 any media; each
// remembers its folder ("Application.audioDir", "Application.midiDir",
// "Application.pvocDir", "Application.mediaDir"). GUI thread only.
class MediaFileDialog {
public:
    enum Kind : unsigned { Audio = 0, MIDI = 1, PVOC = 2, AnyMedia = 3 };

    // The dialog's filter for the kind: the media pool's filters of what
    // the pool reads, "All Files" first.
    static std::string wildcard(unsigned kind);
    static std::string message(unsigned kind);
    static const char* folderSetting(unsigned kind);
    // The error text for a media pool load result above 2 ("File not found :
    // <path>" ...); empty for results that are no failure.
    static std::string failureText(int result, const std::string& path);
    // Loads each path into the installed media pool and reports failures;
    // nothing without a media pool.
    static void loadAll(const std::vector<std::string>& paths);
    // The paths of a file drop or a dialog, as UTF-8.
    static std::vector<std::string> toPaths(const wxArrayString& names);
};

// Shows the dialog for the kind; on OK stores the folder and loads the files.
void openMediaFileDialog(wxWindow* parent, unsigned kind);

} // namespace tarvik
