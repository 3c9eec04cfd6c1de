#pragma once
#include "model/context/NonGuiIdleListener.h"
#include "modules/granulators/GrainEngine.h"
#include "modules/granulators/GrainNodlet.h"
#include "modules/players/PooledFileSlot.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace tarvik {

class AudioFileChoices;

// "Granulator": one pooled audio file turned into an endless stereo texture
// of long, overlapping grains (GrainEngine). Output 1 plays the file's
// first channel, output 2 its second (a mono file feeds both); no inputs.
//
// Threads: a choice of "Audio File" takes a pool reference and waits in a
// PendingPooledFile; the processing thread adopts it at the start of its
// next block, or the idle pass does while the module is not processed (one
// adoption gate keeps the two apart), and only then gives the old file's
// reference back. A change of "Fade" is noted in an atomic and the window
// rebuilt by whichever of the two owns the engine next, so the engine is
// never changed in the middle of a block.
class SEGranYouL8 : public GrainNodlet, public NonGuiIdleListener {
public:
    static constexpr const char* kTypeId = "com.tarvik.AudioFileGranulator";
    // The longest crossfade, in samples.
    static constexpr int32_t kMaxFade = 4000;
    enum Param : int32_t {
        AudioFile = 0,
        Shortcut = 1,
        MinStatic = 2,
        MaxStatic = 3,
        ZeroPercent = 4,
        MinPitch = 5,
        MaxPitch = 6,
        ChangePitch = 7,
        Stretch1 = 8,
        Stretch2 = 9,
        Fade = 10
    };

    SEGranYouL8();
    ~SEGranYouL8() override;

    void initialize() override;
    void process() override;
    void onNonGuiIdle() override;

    const GrainEngine& engine() const { return engine_; }

private:
    void chooseFile();
    // Owner of the engine only (inside the gate).
    void adoptPending();
    void applyWindow();

    std::unique_ptr<AudioFileChoices> choices_;
    PendingPooledFile pending_;
    AdoptionGate gate_;
    std::atomic<int32_t> windowWanted_{-1};
    bool idleRegistered_ = false;

    // Inside the gate.
    HeldAudioFile current_;
    GrainEngine engine_{kMaxFade};
};

} // namespace tarvik
