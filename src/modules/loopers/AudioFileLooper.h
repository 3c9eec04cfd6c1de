#pragma once
#include "model/context/NonGuiIdleListener.h"
#include "model/module/DeclaredNodlet.h"
#include "modules/players/PooledFileSlot.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace tarvik {

class AudioFileChoices;

// "Tamboro Looper": plays a pooled audio file in an endless loop on two
// outputs, at a speed of -2..2 (negative: backwards) with one of six
// interpolation kernels and a per-block amplitude ramp. Following a sync
// source it ignores "Speed", stretches the whole file over one bar of four
// quarter notes at the source's tempo, restarts at every bar and is silent
// while the source does not play. The relative place in the loop is kept
// when the file changes.
//
// Threads: a chosen file is held and handed over through a
// PendingPooledFile; the block start takes it over, or the non-GUI idle
// pass while the module is not processed (an AdoptionGate keeps them
// apart), so the samples read never change during a block.
class AudioFileLooper : public DeclaredNodlet, public NonGuiIdleListener {
public:
    static constexpr const char* kTypeId = "com.tarvik.AudioFileLooper";
    enum Param : int32_t { AudioFile = 0, Shortcut = 1, Speed = 2, Amplitude = 3, Interpolation = 4 };

    AudioFileLooper();
    ~AudioFileLooper() override;

    void initialize() override;
    void dspInfoChanged() override;
    void process() override;
    void onNonGuiIdle() override;

    // Makes a held file (or an empty hold: no file) the pending choice; the
    // module owns its reference from now on. Any thread.
    void setPendingFile(const HeldAudioFile& held) { pending_.offer(held); }

    // Processing thread (or the idle pass inside the gate).
    const PxAudioFile* currentFile() const { return current_.file; }
    double position() const { return position_; }
    double phase() const { return phase_; }

private:
    void adoptPendingFile();
    void silence(uint32_t n);

    std::unique_ptr<AudioFileChoices> choices_;
    PendingPooledFile pending_;
    AdoptionGate gate_;
    bool idleRegistered_ = false;
    std::atomic<double> speed_{1.0};

    HeldAudioFile current_;
    const Sample* channelData_[2] = {nullptr, nullptr};
    double gain_ = 0.0;
    double loopStart_ = 0.0;
    double loopEnd_ = 0.0;
    double inverseLength_ = 0.0;
    double rateRatio_ = 1.0;
    double position_ = 0.0;
    double phase_ = 0.0;
};

} // namespace tarvik
