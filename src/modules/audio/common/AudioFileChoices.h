#pragma once
#include "document/media/MediaPoolUser.h"
#include "model/module/Sample.h"

#include <cstddef>
#include <functional>
#include <string>

namespace tarvik {

class Parameter;

// A module's side of the media pool for a file choice ("Audio File", or
// "PVOC File" with kind 2): fills the choices with the pool's files of the
// kind when made, stands once in the pool's list of users of the kind while
// it lives, and hands the pool's notices on to the module (which adds or
// removes the choice).
//
// Threads: made, told and destroyed on the GUI thread.
class AudioFileChoices : public MediaPoolUser {
public:
    using Notice = std::function<void(const std::string& path, const std::string& name, int kind)>;

    // kind: 0 audio, 1 MIDI, 2 PVOC (MediaPool::Kind).
    AudioFileChoices(Parameter& fileParameter, Notice added, Notice removed, int32_t kind = 0);
    ~AudioFileChoices() override;
    AudioFileChoices(const AudioFileChoices&) = delete;
    AudioFileChoices& operator=(const AudioFileChoices&) = delete;

    // The first channel of the pooled audio file of a unique name, handed to
    // use while the pool cannot free it; false (use not called) when the pool
    // does not exist, holds no file of that name, or the file is not audio
    // in memory. Any thread but processing threads (it calls use there).
    using ChannelUse = std::function<void(const Sample* samples, size_t frames)>;
    static bool withFirstChannel(const std::string& name, const ChannelUse& use);

    void fileAdded(const std::string& path, const std::string& name, int32_t kind) override { added_(path, name, kind); }
    void fileRemoved(const std::string& path, const std::string& name, int32_t kind) override
    {
        removed_(path, name, kind);
    }

private:
    Notice added_;
    Notice removed_;
    int32_t kind_;
};

} // namespace tarvik
