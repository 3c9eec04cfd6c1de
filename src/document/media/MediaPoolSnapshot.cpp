/*
 * Keeps the three lists in the order given and adds two pointer arrays, sorted by path and by
 * name, which the lookups search by halves. No record is owned here, so the pool must keep each
 * one alive while a snapshot that lists it can be read.
 */
#include "document/media/MediaPoolSnapshot.h"

#include "files/media/PxAudioFile.h"
#include "files/midi/MIDIFile.h"
#include "files/pvoc/PVOCFile.h"

#include <algorithm>

namespace tarvik {

PxAudioFile* MediaPoolRecord::audio() const
{
    // A dynamic_cast of null gives null, so a missing entry answers null here too.
    return dynamic_cast<PxAudioFile*>(file.get());
}

MIDIFile* MediaPoolRecord::midi() const
{
    return dynamic_cast<MIDIFile*>(file.get());
}

PVOCFile* MediaPoolRecord::pvoc() const
{
    return dynamic_cast<PVOCFile*>(file.get());
}

MediaPoolSnapshot::MediaPoolSnapshot(std::vector<const MediaPoolRecord*> audio,
                                     std::vector<const MediaPoolRecord*> midi,
                                     std::vector<const MediaPoolRecord*> pvoc)
{
    lists_[0] = std::move(audio);
    lists_[1] = std::move(midi);
    lists_[2] = std::move(pvoc);
    for (const auto& list : lists_)
        byPath_.insert(byPath_.end(), list.begin(), list.end());
    byName_ = byPath_;
    std::sort(byPath_.begin(), byPath_.end(), [](auto* a, auto* b) { return a->path < b->path; });
    std::sort(byName_.begin(), byName_.end(), [](auto* a, auto* b) { return a->name < b->name; });
}

const std::vector<const MediaPoolRecord*>& MediaPoolSnapshot::list(int32_t kind) const
{
    // Static, so that the reference returned for an unknown kind outlives the call.
    static const std::vector<const MediaPoolRecord*> none;
    return kind >= 0 && kind < 3 ? lists_[kind] : none;
}

const MediaPoolRecord* MediaPoolSnapshot::findPath(std::string_view path) const
{
    // Stops at the first path not less than the key. With "a.wav" and "c.wav" pooled, "b.wav"
    // lands on "c.wav", so the equality test below decides.
    auto it = std::lower_bound(byPath_.begin(), byPath_.end(), path,
                               [](const MediaPoolRecord* r, std::string_view key) { return r->path < key; });
    return it != byPath_.end() && (*it)->path == path ? *it : nullptr;
}

const MediaPoolRecord* MediaPoolSnapshot::findName(std::string_view name) const
{
    auto it = std::lower_bound(byName_.begin(), byName_.end(), name,
                               [](const MediaPoolRecord* r, std::string_view key) { return r->name < key; });
    return it != byName_.end() && (*it)->name == name ? *it : nullptr;
}

} // namespace tarvik
