#pragma once
#include "document/media/MediaPoolRecord.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace tarvik {

// An immutable view of the media pool at one moment: the pooled files of
// each kind in load order, and lookups by path and by unique name. The pool
// builds a new snapshot on the GUI thread for every change and swaps it in;
// readers on any thread use the one they got (MediaPool::Reader) and never
// see it change. Lookups allocate nothing and take no lock.
class MediaPoolSnapshot {
public:
    MediaPoolSnapshot() = default;
    // The lists of the three kinds, in load order.
    MediaPoolSnapshot(std::vector<const MediaPoolRecord*> audio, std::vector<const MediaPoolRecord*> midi,
                      std::vector<const MediaPoolRecord*> pvoc);

    // The records of a kind (0 audio, 1 MIDI, 2 PVOC) in load order; empty
    // for any other kind.
    const std::vector<const MediaPoolRecord*>& list(int32_t kind) const;
    const MediaPoolRecord* findPath(std::string_view path) const;
    const MediaPoolRecord* findName(std::string_view name) const;
    size_t size() const { return byPath_.size(); }

private:
    std::vector<const MediaPoolRecord*> lists_[3];
    std::vector<const MediaPoolRecord*> byPath_;
    std::vector<const MediaPoolRecord*> byName_;
};

} // namespace tarvik
