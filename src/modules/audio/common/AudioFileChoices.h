#pragma once
#include "document/media/MediaPoolUser.h"

#include <functional>
#include <string>

namespace tarvik {

class Parameter;

// A module's side of the media pool for its "Audio File" choice: fills the
// choices with the pool's audio files when made, stands once in the pool's
// list of audio users while it lives, and hands the pool's notices on to
// the module (which adds or removes the choice).
//
// Threads: made, told and destroyed on the GUI thread.
class AudioFileChoices : public MediaPoolUser {
public:
    using Notice = std::function<void(const std::string& path, const std::string& name, int kind)>;

    AudioFileChoices(Parameter& fileParameter, Notice added, Notice removed);
    ~AudioFileChoices() override;
    AudioFileChoices(const AudioFileChoices&) = delete;
    AudioFileChoices& operator=(const AudioFileChoices&) = delete;

    void fileAdded(const std::string& path, const std::string& name, int32_t kind) override { added_(path, name, kind); }
    void fileRemoved(const std::string& path, const std::string& name, int32_t kind) override
    {
        removed_(path, name, kind);
    }

private:
    Notice added_;
    Notice removed_;
};

} // namespace tarvik
