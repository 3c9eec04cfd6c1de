#pragma once
#include "files/backend/AudioFileFormat.h"
#include "files/backend/AudioFileHandle.h"
#include "files/backend/RUVOEntryPoints.h"
#include "util/Singleton.h"

#include <memory>
#include <string>

namespace tarvik {

class PBundleCode;

namespace RUVO {

// The one door through which audio files are opened and closed. Behind it
// stand two back ends: libsndfile (Sndfile), which reads and writes, and the
// read-only library "RUVO.bundle", tried for reading when libsndfile cannot
// open a file (compressed formats). Readers and writers then use the
// handle's helpers, which pick the back end by the handle's kind.
//
// Start-up and exit (GUI thread): instance, loadBundle, attachSndfile, or
// startUp for all three; destroy. open_read and close may be called from any
// non-real-time thread (GUI, disk, offline processing): they take no lock
// and touch only the new handle and the caller's record.
class Factory : public Singleton<Factory> {
public:
    static constexpr const char* kBundleName = "RUVO.bundle";
    // Open modes.
    enum : int32_t { Read = 1, Write = 2, Append = 3, StreamRead = kModeStreamRead };

    // Loads "RUVO.bundle" from the main bundle's resources (or the given
    // path) and binds its nine entry points; true when all were found.
    bool loadBundle();
    bool loadBundle(const std::string& path);
    // Binds libsndfile (Sndfile::attach); true on success.
    bool attachSndfile();
    bool attachSndfile(const std::string& library);

    bool isBundleLoaded() const { return bundleLoaded; }
    bool isSndfileLoaded() const { return sndfileLoaded; }

    // Opens path (file-system form) with mode Read, StreamRead, Write or
    // Append. record is the caller's cleared format; for a write it holds
    // samplerate, channels and format. libsndfile is tried first; the
    // read-only library only for Read and StreamRead (as StreamRead). On
    // success the record describes the file (with the instrument chunk's
    // fields and loops for libsndfile files) and a new handle is returned;
    // null (with log lines) when no back end opens the file.
    AudioFileHandle* open_read(const std::string& path, AudioFileFormat& record, int32_t mode);
    // Closes the file with its back end and frees the handle; null is
    // ignored. False (with an error line) when libsndfile reports a failure
    // on closing, such as a header that could not be written.
    bool close(AudioFileHandle* handle);

    // Where the read-only library reports: level 3 an error line, level 0 an
    // information line, both "RUVO:" and the text; other levels are dropped.
    static void logCallback(const char* text, int32_t level);

    // The library's bound entry points (null members until bound); any
    // thread once start-up is over.
    static const EntryPoints& entryPoints() { return entries; }

    // libsndfile's loop mode (800 none .. 803 alternating) as stored in
    // AudioFileLoop (0 .. 3); any other value gives previous.
    static uint8_t loopModeFromSndfile(int32_t mode, uint8_t previous);

    // The start-up step: builds the factory, loads the library and
    // libsndfile. When neither is available shows "RUVO nor libsndfile
    // found!, Please Reinstall Nodlet!" and returns false: the caller ends
    // the start in order, with a failure status.
    static bool startUp();

protected:
    Factory();
    // Deletes the Sndfile binding, unloads the library and clears its entry
    // points; files still open are not closed.
    ~Factory() override;

private:
    friend class Singleton<Factory>;

    void openWithSndfile(AudioFileHandle& handle, const std::string& path,
                         AudioFileFormat& record, int32_t mode);
    void copyInstrument(AudioFileHandle& handle, AudioFileFormat& record);

    static inline EntryPoints entries;

    std::unique_ptr<PBundleCode> bundle;
    bool bundleLoaded = false;
    bool sndfileLoaded = false;
};

} // namespace RUVO
} // namespace tarvik
