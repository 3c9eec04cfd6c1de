#pragma once
#include "model/context/NonGuiIdleListener.h"
#include "model/module/DeclaredNodlet.h"
#include "model/module/params/ParameterPath.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace tarvik {

// "Multi-tap Delay": writes one signal into a power-of-two ring sized by
// "Size in ms" and reads it back at four delays (in samples, fractional,
// from inputs 1 to 4, every sample) with one of six interpolations. A
// trigger of exactly 1.0 on input 5 clears the ring, at once or (the
// default) through the idle pass, the taps being silent until then.
//
// Threads: process and the step run on a processing thread and never wait;
// they take the newest ring at the start of a block or step run. Rings are
// made (sizing: parameterChanged(-1), dspInfoChanged, the idle pass; the
// silent ring of a deferred clearing: the idle pass) and freed on the GUI
// thread and pass to processing through a HandOver. Processing reads the
// interpolation and the clearing switch from the parameters at each block or
// step; parameterChanged and oscMessage otherwise only raise atomic flags
// (an immediate clearing from outside is done by the next block).
class MultitapDelay : public DeclaredNodlet, public NonGuiIdleListener {
public:
    static constexpr const char* kTypeId = "com.tarvik.MultitapDelay";
    enum Pin { AudioInput, Tap1, Tap2, Tap3, Tap4, ClearTrigger };
    enum Param { SizeMs, InterpolationType, ImmediateClearing };

    enum Interpolation : int32_t {
        Truncation = 0,
        Rounding = 1,
        Linear = 2,
        Spline4 = 3,
        Hermite4 = 4,
        Spline6 = 5,
    };
    static constexpr int32_t kMinSizeMs = 1;
    static constexpr int32_t kMaxSizeMs = 120000;

    MultitapDelay();
    ~MultitapDelay() override;

    void dspInfoChanged() override;
    void process() override;
    void beginSampleRun() override;
    void processSample() override;
    void endSampleRun() override;
    void initialize() override;
    void getOSCMethods(std::vector<std::string>& methods) override;
    bool getOSCMethodHelp(const std::string& method, std::string& help) override;
    void oscMessage(const std::string& address, const std::vector<OSCArgument>& args) override;
    // Deferred resizing and clearing. GUI thread (non-GUI idle pass).
    void onNonGuiIdle() override;

    // The ring length for a size in ms at a sample rate: the smallest power
    // of two above the whole number of samples.
    static uint64_t lengthFor(int32_t sizeMs, uint32_t sampleRate);

    // The newest ring made (GUI thread).
    uint64_t bufferLength() const { return offeredLength_; }
    int32_t acceptedSizeMs() const { return acceptedSizeMs_; }
    bool isClearPending() const { return clearPending_.load(std::memory_order_acquire); }

private:
    struct Ring {
        explicit Ring(Sample* samples, uint64_t length);
        std::unique_ptr<Sample[]> samples;
        uint32_t writePos;
        uint32_t mask;
        uint64_t length;
    };

    // Both hand over a new silent ring (GUI thread); false when none was
    // made. resizeBuffer: of the "Size in ms" length.
    bool resizeBuffer();
    bool offerSilentRing();
    static void zeroRing(Ring& ring);
    void clearFromOutside();
    // The ring of this block or step run; the deferred-clearing state is
    // read first (see clearPending_).
    Ring* takeRing(bool& silent);
    // One instant: trigger, store, four taps. silent: a deferred clearing
    // waits for its ring.
    void step(Ring& ring, Sample x, const Sample* delays, Sample trigger, Sample* taps, int32_t interpolation,
              bool immediateClear, bool& silent);
    int32_t interpolation() const;
    static Sample readTap(const Ring& ring, uint32_t w, double delay, int32_t interpolation);

    HandOver<Ring> ring_;
    // GUI thread: the newest ring made.
    int32_t acceptedSizeMs_ = 0;
    uint64_t offeredLength_ = 0;
    std::atomic<bool> resizePending_{false};
    // Set by processing (release) for a deferred clearing, cleared by the
    // idle pass (release) after it handed over the silent ring: a block that
    // reads it false (acquire) before taking a ring takes that one.
    std::atomic<bool> clearPending_{false};
    // An immediate clearing asked from outside processing.
    std::atomic<bool> zeroRequested_{false};
    // The step run's ring and state.
    Ring* stepRing_ = nullptr;
    bool stepSilent_ = false;
    bool registeredIdle_ = false;
};

} // namespace tarvik
