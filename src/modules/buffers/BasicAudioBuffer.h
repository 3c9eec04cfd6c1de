#pragma once
#include "model/context/NonGuiIdleListener.h"
#include "model/module/DeclaredNodlet.h"
#include "modules/buffers/RecordBuffer.h"

#include <atomic>
#include <cstdint>

namespace tarvik {

// A one-channel recording and playback buffer whose play and record
// positions both come from sample inputs (in samples). While "Play Gate" is
// exactly 1.0 it plays the buffer at the play position in one of six
// interpolations; while "Record Gate" is exactly 1.0 it records its input at
// the record position; a clear trigger empties it, at once or on the next
// idle pass. Its window is the generic parameter panel.
//
// Threads: process on a processing thread, holding the buffer's mutex for
// the block (tried once: a busy mutex gives a silent block). Sizing and
// pending clears run on the GUI thread's non-GUI idle pass.
class BasicAudioBuffer : public DeclaredNodlet, public NonGuiIdleListener {
public:
    static constexpr const char* kTypeId = "com.tarvik.BasicAudioBuffer";
    enum Pin { AudioInput, PlayPosition, PlayGate, RecordGate, RecordPosition, ClearTrigger };
    enum OutPin { AudioOutput, SampleCountOut };
    enum Param : int32_t { SizeMs = 0, InterpolationType = 1, ImmediateClearing = 2 };

    BasicAudioBuffer();
    ~BasicAudioBuffer() override;

    void initialize() override;
    void dspInfoChanged() override;
    void process() override;
    void onNonGuiIdle() override;

    // GUI thread: sizes the buffer from "Size in ms"; a size out of range, or
    // one that cannot be allocated, sets the parameter back to the allocated
    // size and the buffer to that size.
    void resizeBuffer();

    const RecordBuffer& buffer() const { return buffer_; }
    uint32_t sampleCount() const { return buffer_.count(); }
    bool isClearPending() const { return clearPending_.load(std::memory_order_acquire); }

private:
    RecordBuffer buffer_{1};
    bool registered_ = false;
    std::atomic<bool> resizePending_{false};
    std::atomic<bool> clearPending_{false};
};

} // namespace tarvik
