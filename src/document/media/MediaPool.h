#pragma once
#include "document/MediaPoolAccess.h"
#include "document/media/MediaPoolSnapshot.h"
#include "document/media/MediaPoolUser.h"
#include "model/context/GuiIdleListener.h"
#include "util/Singleton.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tarvik {

class MediaFile;

// The one store of media files of the process: every audio file, Standard
// MIDI File and phase-vocoder analysis that modules play is loaded once,
// kept under its full path with a unique display name ("kick.wav",
// "kick.wav_1", "kick.wav_2" ...), listed per kind in load order, counted
// while users hold it, and announced to the registered users of its kind.
//
// Threads: the pool changes only on the GUI thread (loadFile, removeFile,
// unloadAll, users, wildcards). Each change publishes a new immutable
// snapshot with an atomic pointer swap; other threads read through a
// Reader, which pins the snapshot it got without waiting, and the GUI
// thread frees replaced snapshots and removed files once no reader is
// inside. addRef and removeRef take no lock and may run on any thread,
// processing threads included. Each file added or removed, and each missing
// entry whose file is back, is told to MediaPoolAccess's watchers (the
// patch saves the pool's files).
class MediaPool : public Singleton<MediaPool>, public MediaPoolAccess, public GuiIdleListener {
    friend class Singleton<MediaPool>;

public:
    enum Kind : int32_t { Audio = 0, MIDI = 1, PVOC = 2 };
    // loadFile's results.
    enum Status : int32_t {
        Loaded = 0,
        Cancelled = 1,  // audio: cancelled, or no memory for the samples
        AlreadyPooled = 2,
        NotFound = 3,
        NotAudio = 4,   // audio: no back end opens the file
        LoadFailed = 5  // MIDI or PVOC file that cannot be read
    };
    // Audio files this long show their loading progress.
    static constexpr int64_t kProgressFromFrames = 196608;

    // A pinned view of the current snapshot; any thread, wait-free. Keep it
    // only for a short read: the GUI thread frees replaced snapshots (and
    // the files removed with them) only while no reader is inside. A file
    // used beyond the reader's life must be held with addRef.
    class Reader {
    public:
        explicit Reader(const MediaPool& pool);
        ~Reader();
        Reader(const Reader&) = delete;
        Reader& operator=(const Reader&) = delete;
        const MediaPoolSnapshot& operator*() const { return *snapshot_; }
        const MediaPoolSnapshot* operator->() const { return snapshot_; }

    private:
        const MediaPool& pool_;
        const MediaPoolSnapshot* snapshot_;
    };

    // GUI thread
    // Loads a file into the pool and tells the users of its kind: a Status.
    // A missing entry of the path is replaced in place (same name and
    // place) once the file can be read.
    int loadFile(const std::string& path) override;
    // Keeps a missing file as an entry without a file (told to the users
    // as added); nothing when the path is pooled already.
    void noteMissing(const std::string& path) override;
    // Whether the path is a missing entry.
    bool isMissing(const std::string& path) const;
    // Removes a file that no one holds: true when it left the pool (the
    // users were told); false when it is not pooled or is held.
    bool removeFile(const std::string& path);
    // The same as removeFile: the pool forgets the file completely.
    bool unloadFile(const std::string& path) { return removeFile(path); }
    // Removes every file that no one holds; held files stay (logged).
    void unloadAll() override;
    // Paths of all pooled files: audio, then MIDI, then PVOC, each in load
    // order.
    void getFileNames(std::vector<std::string>& out) override;
    // The unique name of a pooled path; for a path not pooled, the name it
    // would get if it were loaded now.
    std::string makeUniqueName(const std::string& path) const override;
    // The pooled file under a unique name, or null.
    MediaFile* findFileByName(const std::string& name) const;
    // The current snapshot, read on the GUI thread without a pin.
    const MediaPoolSnapshot& snapshot() const { return *current_.load(std::memory_order_relaxed); }

    // Users of a kind: appended (a user added twice is told twice) and
    // removed (every occurrence). Not owned.
    void addUser(int32_t kind, MediaPoolUser* user);
    void removeUser(int32_t kind, MediaPoolUser* user);

    // Frees replaced snapshots and removed files when no reader is inside;
    // every change tries it, and so does the GUI idle pass (the application
    // adds the pool to its idle list).
    void reclaim();
    void OnIdle(double) override { reclaim(); }
    size_t retiredCount() const { return retired_.size(); }

    // File-dialog filters, built once at start-up from what libsndfile
    // reads ("aif" is always offered).
    void buildWildcards();
    void getAudioWildcard(std::string& out, bool withAllFiles) const;
    void getMIDIWildcard(std::string& out, bool withAllFiles) const;
    void getPVOCWildcard(std::string& out, bool withAllFiles) const;
    void getMediaWildcard(std::string& out) const;
    // Whether buildWildcards ran (it always offers at least "aif").
    bool hasWildcards() const { return !audioWildcard_.empty(); }

    // Any thread
    // The kind a path's extension gives (lower-cased): "mid"/"midi" 1, "pv"
    // 2, anything else (known audio extensions, unknown ones, none) 0.
    int32_t getFileKind(const std::string& path) const;
    // One more holder of a pooled file: false when the path is not pooled
    // or the file is leaving the pool.
    bool addRef(const std::string& path);
    // One holder less (never below 0). False when the path is not pooled;
    // on the GUI thread that is logged as "MediaPool::removeRef - can't
    // find ref for: " and the path.
    bool removeRef(const std::string& path);
    // Holders of a pooled file, or -1 when it is not pooled.
    int32_t getRefCount(const std::string& path) const;
    // The unique name of a pooled path, or "" (allocates: not for
    // processing threads).
    std::string nameOf(const std::string& path) const;

private:
    MediaPool();
    ~MediaPool() override;

    std::unique_ptr<MediaFile> loadAudio(const std::string& path, int& status);
    std::unique_ptr<MediaFile> loadMIDI(const std::string& path, int& status);
    std::unique_ptr<MediaFile> loadPVOC(const std::string& path, int& status);
    std::string freeName(const std::string& path) const;
    void publish(std::vector<std::unique_ptr<MediaPoolRecord>> leaving);
    std::vector<MediaPoolUser*> usersOf(int32_t kind) const;

    // The GUI thread's own state: every record by path, the lists in load
    // order and the names in use.
    std::map<std::string, std::unique_ptr<MediaPoolRecord>> files_;
    std::vector<const MediaPoolRecord*> lists_[3];
    std::map<std::string, const MediaPoolRecord*> names_;
    std::vector<MediaPoolUser*> users_[3];

    struct Retired {
        std::unique_ptr<const MediaPoolSnapshot> snapshot;
        std::vector<std::unique_ptr<MediaPoolRecord>> records;
    };
    std::vector<Retired> retired_;
    // Published with release by the GUI thread, read by readers.
    std::atomic<const MediaPoolSnapshot*> current_;
    // Readers inside a pinned snapshot (sequentially consistent with the
    // swap, so a count of 0 read after a swap means no one holds an older
    // snapshot).
    mutable std::atomic<int32_t> readers_{0};
    std::thread::id guiThread_;

    std::vector<std::string> audioExtensions_;
    std::vector<std::string> midiExtensions_;
    std::vector<std::string> pvocExtensions_;
    std::string audioWildcard_;
    std::string midiWildcard_;
    std::string pvocWildcard_;

    class EngineSeam;
    std::unique_ptr<EngineSeam> engineSeam_;
};

} // namespace tarvik
