#pragma once
#include <string>
#include <vector>

namespace tarvik {

// What patches need of the media pool: the names a saved patch lists, and
// loading an entry when a patch opens. The media pool implements it and
// installs itself when it is created; without one, patches keep no media
// list and opening one loads no media.
//
// Threads: GUI thread.
class MediaPoolAccess {
public:
    enum LoadResult { Loaded = 0, NotFound = 3, Failed = 4, FailedFormat = 5 };

    virtual ~MediaPoolAccess() = default;
    // Every file of the pool, audio, then MIDI, then phase-vocoder files,
    // each kind in load order: the names a patch stores (full paths).
    virtual void getFileNames(std::vector<std::string>& out) = 0;
    // Loads a file by path: NotFound, Failed or FailedFormat, or any other
    // value for success (also: already loaded, cancelled by the user).
    virtual int loadFile(const std::string& path) = 0;
    // A file a patch refers to that cannot be found: kept as a missing
    // entry under its unique name, so that modules keep naming it and a save
    // writes it back. Nothing by default.
    virtual void noteMissing(const std::string& path) { (void)path; }
    // The unique name of a pooled path; for a path not pooled, the name it
    // would get if it were loaded now. "" when the pool names no files.
    virtual std::string makeUniqueName(const std::string& path) const
    {
        (void)path;
        return std::string();
    }

    // Unloads every file and empties the pool (a new patch opens with
    // "Application.clearMediapoolOnFileLoading" at 1).
    virtual void unloadAll() = 0;

    // Not owned; null while no pool exists.
    static void install(MediaPoolAccess* pool);
    static MediaPoolAccess* installed();

    // What follows the list of files a patch saves: told after each file
    // that joins or leaves the pool, and each missing entry whose file is
    // back, on the thread that changed the pool, under a lock of the list
    // (a watcher must not add or remove watchers). Not owned; they stay
    // registered whichever pool is installed.
    class Watcher {
    public:
        virtual ~Watcher() = default;
        virtual void mediaPoolChanged() = 0;
    };
    static void addWatcher(Watcher* watcher);
    static void removeWatcher(Watcher* watcher);
    // Called by the pool after a change.
    static void tellWatchers();
};

} // namespace tarvik
