/*
 * Maps a parameter's file type to a folder setting, a save filter and a file extension, and works
 * out the final name of a saved file. savedName keeps a path whose extension already fits the
 * type; otherwise it asks expectedExtension for the filter's extension and lets withExtension
 * apply it. The functions work on text alone, keep no state and treat only '/' as a separator.
 */
#include "widgets/generic/FileSelectorRules.h"

#include <algorithm>
#include <cctype>

namespace tarvik {

// The comparison is case-sensitive: "midi" gives UnknownType.
FileSelectorRules::Type FileSelectorRules::typeOf(const std::string& fileType)
{
    if (fileType == "audio")
        return Audio;
    if (fileType == "MIDI")
        return MIDI;
    if (fileType == "PVOC")
        return PVOC;
    return UnknownType;
}

const char* FileSelectorRules::folderSetting(Type type)
{
    switch (type) {
    case MIDI:
        return "Application.midiDir";
    case PVOC:
        return "Application.pvocDir";
    // Audio shares this branch with UnknownType, so callers sort out unknown types beforehand.
    default:
        return "Application.audioDir";
    }
}

// The order of the audio entries must agree with expectedExtension, which turns the chosen
// position back into an extension.
std::string FileSelectorRules::saveFilter(Type type, int preferredFormat)
{
    switch (type) {
    case MIDI:
        return "MIDI (*.mid)|*.mid";
    case PVOC:
        return "pvoc (*.pv)|*.pv";
    default:
        if (preferredFormat == 1)
            return "Wave (*.wav)|*.wav|AIFF (*.aiff)|*.aiff|FLAC (*.flac)|*.flac|Wave64 (*.w64)|*.w64";
        return "AIFF (*.aiff)|*.aiff|Wave (*.wav)|*.wav|FLAC (*.flac)|*.flac|Wave64 (*.w64)|*.w64";
    }
}

std::string FileSelectorRules::expectedExtension(Type type, int filterIndex, int preferredFormat)
{
    if (type == MIDI)
        return "mid";
    if (type == PVOC)
        return "pv";
    // Format 1 swaps the first two entries: filter 0 is "wav" with it and "aiff" with any other
    // value. An index outside 0 to 2 gives "w64".
    switch (filterIndex) {
    case 0:
        return preferredFormat == 1 ? "wav" : "aiff";
    case 1:
        return preferredFormat == 1 ? "aiff" : "wav";
    case 2:
        return "flac";
    default:
        return "w64";
    }
}

std::string FileSelectorRules::withExtension(const std::string& path, const std::string& expected)
{
    const size_t slash = path.find_last_of('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    // The last dot can lie in a folder name. In "/a.b/take" it is at 2 and the name starts at 5,
    // so the file has no extension.
    const size_t dot = path.find_last_of('.');
    // A leading dot (a hidden name) is no extension.
    const bool hasExtension = dot != std::string::npos && dot > nameStart;
    std::string stem = hasExtension ? path.substr(0, dot) : path;
    std::string extension = hasExtension ? path.substr(dot + 1) : std::string();
    // tolower needs a non-negative value, hence the unsigned char for bytes beyond ASCII.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Returns the path as typed, so "Take.WAV" keeps its capitals.
    if (hasExtension && extension == expected)
        return path;
    // "take.mp3" with "flac" becomes "take.flac", and "take" simply gains the ending.
    return stem + "." + expected;
}

std::string FileSelectorRules::savedName(Type type, const std::string& path, int filterIndex, int preferredFormat)
{
    const size_t slash = path.find_last_of('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = path.find_last_of('.');
    if (dot != std::string::npos && dot > nameStart) {
        std::string typed = path.substr(dot + 1);
        std::transform(typed.begin(), typed.end(), typed.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        static const char* const kAudio[] = {"wav", "aif", "aiff", "flac", "w64"};
        static const char* const kMIDI[] = {"mid", "midi"};
        // Generic because the two arrays differ in length and therefore in type.
        auto names = [&](const auto& list) { return std::find(std::begin(list), std::end(list), typed) != std::end(list); };
        const bool known = type == MIDI ? names(kMIDI) : type == PVOC ? typed == "pv" : names(kAudio);
        // A known ending outranks the filter: "take.wav" stays so even with the FLAC entry chosen.
        if (known)
            return path;
    }
    return withExtension(path, expectedExtension(type, filterIndex, preferredFormat));
}

std::string FileSelectorRules::fileName(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    // A path that ends in a slash gives an empty name.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace tarvik
