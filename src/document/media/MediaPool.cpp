/*
 * Keeps three GUI-thread containers in step: files_ owns each record by path, while lists_ and
 * names_ point into it. Loading, noting a missing file and removing first edit those containers,
 * then call publish, which swaps in a snapshot built from the lists, and then tell the users. What
 * a change replaces waits in retired_ until reclaim can free it. Reference counting takes another
 * route: it pins the current snapshot with a Reader and works on the record's atomic count, which
 * removeFile must claim before it touches a container.
 */
#include "document/media/MediaPool.h"

#include "document/ProgressListener.h"
#include "engine/services/MediaFiles.h"
#include "files/media/PxAudioFile.h"
#include "files/midi/MIDIFile.h"
#include "files/midi/Pmds_midifile_reader.h"
#include "files/pvoc/PVOCFile.h"
#include "platform/folders/Folders.h"
#include "util/Log.h"

#include <algorithm>

namespace tarvik {

namespace {

// Put into current_ by the destructor, so that it still points at a valid view. Static: never
// delete it through current_.
const MediaPoolSnapshot emptySnapshot;

// MediaFile's name lookup: the pool's name of a path, or its file name.
std::string poolNameOf(const std::string& path)
{
    if (MediaPool* pool = MediaPool::existing()) {
        std::string name = pool->nameOf(path);
        if (!name.empty())
            return name;
    }
    std::string name;
    wrap_FilenameFilename(path, name, false);
    return name;
}

} // namespace

// The engine's side: the dispatch queue and instance events load by path
// and remove by unique name (a path is taken too).
class MediaPool::EngineSeam : public MediaFiles {
public:
    explicit EngineSeam(MediaPool& pool) : pool_(pool) {}
    int loadFile(const std::string& path) override { return pool_.loadFile(path); }
    void removeFile(const std::string& name) override
    {
        const MediaPoolRecord* record = pool_.snapshot().findName(name);
        pool_.removeFile(record ? record->path : name);
    }

private:
    MediaPool& pool_;
};

MediaPool::Reader::Reader(const MediaPool& pool) : pool_(pool)
{
    // The count goes up before the pointer is read. In the other order the GUI thread could swap,
    // see no readers and free the snapshot between the two steps.
    pool_.readers_.fetch_add(1, std::memory_order_seq_cst);
    snapshot_ = pool_.current_.load(std::memory_order_seq_cst);
}

MediaPool::Reader::~Reader()
{
    pool_.readers_.fetch_sub(1, std::memory_order_seq_cst);
}

// current_ starts with an empty snapshot on the heap, which the first publish retires like any
// other. The constructing thread is recorded as the GUI thread.
MediaPool::MediaPool() : current_(new MediaPoolSnapshot()), guiThread_(std::this_thread::get_id())
{
    engineSeam_ = std::make_unique<EngineSeam>(*this);
    MediaPoolAccess::install(this);
    MediaFiles::install(engineSeam_.get());
    MediaFile::installNameLookup(&poolNameOf);
}

MediaPool::~MediaPool()
{
    if (MediaPoolAccess::installed() == this)
        MediaPoolAccess::install(nullptr);
    if (MediaFiles::installed() == engineSeam_.get())
        MediaFiles::install(nullptr);
    MediaFile::installNameLookup(nullptr);
    // Exit: processing has stopped, so nothing reads the snapshots any more.
    delete current_.exchange(&emptySnapshot, std::memory_order_acq_rel);
    retired_.clear();
    files_.clear();
}

// Decided from the path alone, without opening the file, so noteMissing can use it for a file that
// is not there.
int32_t MediaPool::getFileKind(const std::string& path) const
{
    std::string extension;
    wrap_FilenameExtension(path, extension);
    if (extension == "mid" || extension == "midi")
        return MIDI;
    if (extension == "pv")
        return PVOC;
    return Audio;
}

// Counts up from 1 until a name is free, so a number given up by a removal is used again: with
// "kick.wav" and "kick.wav_2" pooled, the next kick.wav becomes "kick.wav_1".
std::string MediaPool::freeName(const std::string& path) const
{
    std::string base;
    wrap_FilenameFilename(path, base, false);
    if (!names_.count(base))
        return base;
    // Each later file of the same file name takes the next free number.
    for (int n = 1;; ++n) {
        std::string name = base + "_" + std::to_string(n);
        if (!names_.count(name))
            return name;
    }
}

std::string MediaPool::makeUniqueName(const std::string& path) const
{
    auto it = files_.find(path);
    return it != files_.end() ? it->second->name : freeName(path);
}

std::string MediaPool::nameOf(const std::string& path) const
{
    Reader reader(*this);
    const MediaPoolRecord* record = reader->findPath(path);
    return record ? record->name : std::string();
}

MediaFile* MediaPool::findFileByName(const std::string& name) const
{
    const MediaPoolRecord* record = snapshot().findName(name);
    // Null also for a missing entry, which has a name but no file.
    return record ? record->file.get() : nullptr;
}

int MediaPool::loadFile(const std::string& path)
{
    Log::info("Mediapool load %s", path.c_str());
    // Checked before the pool is, so a pooled file since deleted from disk gives NotFound, not
    // AlreadyPooled.
    if (!wrap_FileExists(path))
        return NotFound;
    auto pooled = files_.find(path);
    const bool replacesMissing = pooled != files_.end() && pooled->second->isMissing();
    if (pooled != files_.end() && !replacesMissing)
        return AlreadyPooled;
    const int32_t kind = getFileKind(path);
    int status = Loaded;
    std::unique_ptr<MediaFile> file = kind == MIDI   ? loadMIDI(path, status)
                                      : kind == PVOC ? loadPVOC(path, status)
                                                     : loadAudio(path, status);
    if (!file)
        return status;
    if (replacesMissing) {
        // The file is back: it takes the missing entry's name and place, so
        // modules that name it find it and the saved order stays.
        std::unique_ptr<MediaPoolRecord> missing = std::move(pooled->second);
        // The record's fields are const and readers may be using it, so a new record is made and
        // the old one retired.
        auto record = std::make_unique<MediaPoolRecord>(path, missing->name, missing->kind, std::move(file));
        auto& list = lists_[missing->kind];
        *std::find(list.begin(), list.end(), missing.get()) = record.get();
        names_[record->name] = record.get();
        pooled->second = std::move(record);
        std::vector<std::unique_ptr<MediaPoolRecord>> leaving;
        leaving.push_back(std::move(missing));
        publish(std::move(leaving));
        const std::string name = pooled->second->name;
        const int32_t kind = pooled->second->kind;
        for (MediaPoolUser* user : usersOf(kind))
            user->fileReplaced(path, name, kind);
        MediaPoolAccess::tellWatchers();
        return Loaded;
    }

    const std::string name = freeName(path);
    auto record = std::make_unique<MediaPoolRecord>(path, name, kind, std::move(file));
    lists_[kind].push_back(record.get());
    names_[name] = record.get();
    files_[path] = std::move(record);
    publish({});
    // Told after publish, because addRef looks in the published snapshot and a callback may want
    // to count the new file.
    for (MediaPoolUser* user : usersOf(kind))
        user->fileAdded(path, name, kind);
    MediaPoolAccess::tellWatchers();
    return Loaded;
}

std::unique_ptr<MediaFile> MediaPool::loadAudio(const std::string& path, int& status)
{
    auto file = std::make_unique<PxAudioFile>(path);
    ProgressListener* shown = nullptr;
    bool cancelled = false;
    const int32_t result = file->load([&](int64_t done, int64_t frames) {
        if (frames < kProgressFromFrames)
            return true;
        // Asked for again on each call while there is none. shown is set only along with begin,
        // which pairs it with the end call below.
        if (!shown) {
            shown = ProgressListener::shown();
            if (!shown)
                return true;
            shown->begin("MediaPool loading...", path, frames, ProgressListener::Look::Cancellable);
        }
        cancelled = !shown->update(done, std::string());
        return !cancelled;
    });
    if (shown)
        shown->end();
    // status is written only on failure, and loadFile reads it only when it gets no file.
    if (result != PxAudioFile::Loaded) {
        status = result == PxAudioFile::CannotOpen ? NotAudio : Cancelled;
        return nullptr;
    }
    return file;
}

std::unique_ptr<MediaFile> MediaPool::loadPVOC(const std::string& path, int& status)
{
    auto file = std::make_unique<PVOCFile>(path);
    if (file->load() != PVOCFile::Loaded) {
        status = LoadFailed;
        return nullptr;
    }
    return file;
}

std::unique_ptr<MediaFile> MediaPool::loadMIDI(const std::string& path, int& status)
{
    // A parse error keeps what was read before it: only a file that cannot
    // be opened fails.
    auto file = std::make_unique<MIDIFile>(path);
    if (!Pmds_midifile_reader::readFile(path, *file)) {
        status = LoadFailed;
        return nullptr;
    }
    return file;
}

// Does the same bookkeeping as a load, but with a null file, which is what marks the entry as
// missing. MediaPoolAccess's watchers are not told.
void MediaPool::noteMissing(const std::string& path)
{
    if (path.empty() || files_.count(path))
        return;
    Log::error("Mediapool: %s is missing, kept as a missing entry", path.c_str());
    const int32_t kind = getFileKind(path);
    const std::string name = freeName(path);
    auto record = std::make_unique<MediaPoolRecord>(path, name, kind, nullptr);
    lists_[kind].push_back(record.get());
    names_[name] = record.get();
    files_[path] = std::move(record);
    publish({});
    for (MediaPoolUser* user : usersOf(kind))
        user->fileAdded(path, name, kind);
}

bool MediaPool::isMissing(const std::string& path) const
{
    auto it = files_.find(path);
    return it != files_.end() && it->second->isMissing();
}

bool MediaPool::removeFile(const std::string& path)
{
    auto it = files_.find(path);
    if (it == files_.end())
        return false;
    MediaPoolRecord& record = *it->second;
    int32_t expected = 0;
    // One step both checks for 0 holders and bars new ones. A count of 2 makes it fail and stays
    // 2; a 0 becomes -1, and an addRef that reaches the record through an older snapshot is then
    // refused.
    if (!record.users.compare_exchange_strong(expected, MediaPoolRecord::kLeaving, std::memory_order_acq_rel))
        return false;
    // Copied now, since publish may free the record.
    const std::string name = record.name;
    const int32_t kind = record.kind;
    auto& list = lists_[kind];
    list.erase(std::find(list.begin(), list.end(), &record));
    names_.erase(name);
    std::vector<std::unique_ptr<MediaPoolRecord>> leaving;
    // Moved out before the erase, which would otherwise destroy the record while a reader may
    // still be using it.
    leaving.push_back(std::move(it->second));
    files_.erase(it);
    publish(std::move(leaving));
    for (MediaPoolUser* user : usersOf(kind))
        user->fileRemoved(path, name, kind);
    MediaPoolAccess::tellWatchers();
    return true;
}

void MediaPool::unloadAll()
{
    // Collected first, because removeFile changes the lists.
    std::vector<std::string> paths;
    getFileNames(paths);
    for (const std::string& path : paths) {
        if (!removeFile(path))
            Log::error("MediaPool: %s is still in use and stays loaded", path.c_str());
    }
}

// Appends without clearing out first, and missing entries are included.
void MediaPool::getFileNames(std::vector<std::string>& out)
{
    for (const auto& list : lists_)
        for (const MediaPoolRecord* record : list)
            out.push_back(record->path);
}

void MediaPool::publish(std::vector<std::unique_ptr<MediaPoolRecord>> leaving)
{
    auto next = std::make_unique<MediaPoolSnapshot>(lists_[0], lists_[1], lists_[2]);
    const MediaPoolSnapshot* previous = current_.exchange(next.release(), std::memory_order_seq_cst);
    // The old snapshot still points at the leaving records, so both are kept in one entry and
    // freed together.
    retired_.push_back({std::unique_ptr<const MediaPoolSnapshot>(previous), std::move(leaving)});
    reclaim();
}

void MediaPool::reclaim()
{
    // Everything in retired_ was swapped out before this count is read, so a reader that enters
    // just after a 0 gets the current snapshot. One busy reader puts off the whole batch.
    if (retired_.empty() || readers_.load(std::memory_order_seq_cst) != 0)
        return;
    retired_.clear();
}

std::vector<MediaPoolUser*> MediaPool::usersOf(int32_t kind) const
{
    // A copy: a user's callback may register or leave.
    return kind >= 0 && kind < 3 ? users_[kind] : std::vector<MediaPoolUser*>();
}

void MediaPool::addUser(int32_t kind, MediaPoolUser* user)
{
    if (kind >= 0 && kind < 3 && user)
        users_[kind].push_back(user);
}

// A round of callbacks under way walks its copy from usersOf and still calls a user removed
// meanwhile.
void MediaPool::removeUser(int32_t kind, MediaPoolUser* user)
{
    if (kind >= 0 && kind < 3)
        std::erase(users_[kind], user);
}

bool MediaPool::addRef(const std::string& path)
{
    Reader reader(*this);
    const MediaPoolRecord* record = reader->findPath(path);
    if (!record)
        return false;
    auto& users = record->users;
    int32_t count = users.load(std::memory_order_acquire);
    do {
        // A failed exchange reloads count, so this test sees each new value. A plain add would
        // turn kLeaving, -1, into 0. If two threads both read 1, one stores 2 and the other
        // retries and stores 3.
        if (count < 0)
            return false;
    } while (!users.compare_exchange_weak(count, count + 1, std::memory_order_acq_rel));
    return true;
}

bool MediaPool::removeRef(const std::string& path)
{
    Reader reader(*this);
    const MediaPoolRecord* record = reader->findPath(path);
    if (!record) {
        if (std::this_thread::get_id() == guiThread_)
            Log::error("MediaPool::removeRef - can't find ref for: %s", path.c_str());
        return false;
    }
    auto& users = record->users;
    int32_t count = users.load(std::memory_order_acquire);
    do {
        // A plain subtraction would turn 0 into -1, which is kLeaving, and bar addRef. True
        // therefore means that the path is pooled, not that a holder was counted off.
        if (count <= 0)
            return true;
    } while (!users.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel));
    return true;
}

int32_t MediaPool::getRefCount(const std::string& path) const
{
    Reader reader(*this);
    const MediaPoolRecord* record = reader->findPath(path);
    // A leaving record, whose count is -1, reports 0, because -1 is the answer for a path not
    // pooled.
    return record ? std::max(record->users.load(std::memory_order_acquire), 0) : -1;
}

} // namespace tarvik
