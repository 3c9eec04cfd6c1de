#pragma once

namespace tarvik {

// A module that records what it receives (to a file or to memory); the
// canvas marks its box while it records. GUI thread.
class DataRecorder {
public:
    virtual ~DataRecorder() = default;
    virtual bool isRecording() const = 0;
};

} // namespace tarvik
