#pragma once
#include <cstdint>
#include <string>

namespace tarvik {

// What a module or window implements to follow the media pool's files of
// the kinds it registered for (0 audio, 1 MIDI, 2 PVOC): it adds or removes
// the file's unique name in its choices.
//
// Threads: both callbacks run on the GUI thread, without any pool lock, so
// they may count references (MediaPool::addRef, removeRef).
class MediaPoolUser {
public:
    virtual ~MediaPoolUser() = default;
    // A file of kind joined the pool under path with the unique name name;
    // it is already in the pool's snapshot, last in the list of its kind.
    virtual void fileAdded(const std::string& path, const std::string& name, int32_t kind) = 0;
    // The file of kind under path, named name, left the pool; its object
    // must not be used any more.
    virtual void fileRemoved(const std::string& path, const std::string& name, int32_t kind) = 0;
    // The missing entry under path is its file again, under the same name
    // and place in the list (its choices stay as they were).
    virtual void fileReplaced(const std::string& path, const std::string& name, int32_t kind)
    {
        (void)path;
        (void)name;
        (void)kind;
    }
};

} // namespace tarvik
