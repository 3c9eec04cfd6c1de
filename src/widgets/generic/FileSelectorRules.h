#pragma once
#include <string>

namespace tarvik {

// The choices of a file selector row: what its "..." button opens for the
// parameter's "fileOperation" ("save", "load"; default "save") and
// "fileType" ("audio", "MIDI", "PVOC"; default "audio"), and how a saved
// name gets the extension of the chosen filter. Pure rules, any thread.
class FileSelectorRules {
public:
    enum Type { Audio = 0, MIDI = 1, PVOC = 2, UnknownType = -1 };
    static Type typeOf(const std::string& fileType);
    // The folder setting of the type ("Application.audioDir" ...).
    static const char* folderSetting(Type type);
    // Save filters; the audio one leads with Wave when preferredFormat is 1.
    static std::string saveFilter(Type type, int preferredFormat);
    // The PVOC load filter (audio and MIDI load filters are the media pool's).
    static std::string pvocLoadFilter() { return "PVOC (*.pv)|*.pv"; }
    // The extension a saved file must have for the chosen filter entry.
    static std::string expectedExtension(Type type, int filterIndex, int preferredFormat);
    // The path with its extension replaced by the expected one unless it
    // already is that one (compared in lower case).
    static std::string withExtension(const std::string& path, const std::string& expected);
    // The name a save dialog's answer is saved under: a typed extension that
    // names a format of the type ("wav", "aif", "aiff", "flac", "w64" for
    // audio; "mid"/"midi", "pv") picks that format and stays; otherwise the
    // chosen filter's extension is put on.
    static std::string savedName(Type type, const std::string& path, int filterIndex, int preferredFormat);
    // The file-name part of a path (name and extension).
    static std::string fileName(const std::string& path);
};

} // namespace tarvik
