#pragma once
#include "files/media/MediaFile.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace tarvik {

class PxAudioFile;
class PVOCFile;
class MIDIFile;

// One pooled file: its path, unique name, kind and file object, and how
// many users hold it. Made by the pool on the GUI thread before it is
// published; path, name, kind and file never change afterwards, so any
// thread that reached the record through a snapshot reads them freely.
//
// users is the one field that changes: a count of holders (MediaPool::addRef
// and removeRef, any thread, compare-and-swap) or kLeaving once the GUI
// thread has claimed the record for removal, after which no one may count
// it again.
struct MediaPoolRecord {
    static constexpr int32_t kLeaving = -1;

    MediaPoolRecord(std::string p, std::string n, int32_t k, std::unique_ptr<MediaFile> f)
        : path(std::move(p)), name(std::move(n)), kind(k), file(std::move(f))
    {
    }

    // The file as its concrete type, or null when it is of another kind.
    PxAudioFile* audio() const;
    MIDIFile* midi() const;
    PVOCFile* pvoc() const;
    // A file a patch names that could not be found: no file object, kept so
    // that modules go on naming it and saves write it back.
    bool isMissing() const { return !file; }

    const std::string path;
    const std::string name;
    const int32_t kind;
    const std::unique_ptr<MediaFile> file;
    mutable std::atomic<int32_t> users{0};
};

} // namespace tarvik
