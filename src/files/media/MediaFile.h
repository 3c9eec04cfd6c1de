#pragma once
#include "files/media/MediaInfoRow.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tarvik {

// The base of every file the media pool holds: an audio file, a Standard
// MIDI File or a phase-vocoder analysis, held in memory. It tells its kind
// and gives the media pool window its information rows.
//
// getInfo runs on the GUI thread; a published file does not change, so
// processing threads may read its data without a lock.
class MediaFile {
public:
    enum Type : int32_t { Audio = 0, MIDI = 1, PVOC = 2 };

    virtual ~MediaFile();

    // Appends the file's rows (ids from 0 in order) and returns true.
    virtual bool getInfo(std::vector<MediaInfoRow>& rows) = 0;
    virtual int32_t getType() const = 0;

    // The media pool's unique display name of a path: the pool installs its
    // lookup when it is created (GUI thread); without one, the path's last
    // component. Any thread may ask.
    using NameLookup = std::string (*)(const std::string& path);
    static void installNameLookup(NameLookup lookup);
    static NameLookup installedNameLookup();
    static std::string poolName(const std::string& path);
};

} // namespace tarvik
