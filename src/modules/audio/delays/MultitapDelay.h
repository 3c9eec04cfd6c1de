#pragma once
#include "model/context/NonGuiIdleListener.h"
#include "model/module/DeclaredNodlet.h"
#include "util/MutexOLD.h"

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
// Threads: process and the step run on a processing thread, each only
// trying "NMTD" (busy: silent outputs, input dropped). Sizing
// (parameterChanged(-1), dspInfoChanged, the idle pass) and clearing outside
// processing take "NMTD" with a polite try-lock loop. Processing reads the
// interpolation and the clearing switch from the parameters at each block or
// step; parameterChanged and oscMessage otherwise only raise atomic flags.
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
    void parameterChanged(int id, Parameter* p) override;
    void getOSCMethods(std::vector<std::string>& methods) override;
    bool getOSCMethodHelp(const std::string& method, std::string& help) override;
    void oscMessage(const std::string& address, const std::vector<OSCArgument>& args) override;
    // Deferred resizing and clearing. GUI thread (non-GUI idle pass).
    void onNonGuiIdle() override;

    // The ring length for a size in ms at a sample rate: the smallest power
    // of two above the whole number of samples.
    static uint64_t lengthFor(int32_t sizeMs, uint32_t sampleRate);

    uint64_t bufferLength() const { return buffer_ ? length_ : 0; }
    int32_t acceptedSizeMs() const { return acceptedSizeMs_; }
    bool isClearPending() const { return clearPending_.load(std::memory_order_acquire); }
    MutexOLD& getMutex() { return bufferLock_; }

private:
    void resizeBuffer();
    void zeroBuffer();
    void clearFromOutside();
    // One instant: trigger, store, four taps.
    void step(Sample x, const Sample* delays, Sample trigger, Sample* taps, int32_t interpolation,
              bool immediateClear);
    int32_t interpolation() const;
    Sample readTap(uint32_t w, double delay, int32_t interpolation) const;

    std::unique_ptr<Sample[]> buffer_;
    int32_t acceptedSizeMs_ = 0;
    MutexOLD bufferLock_{"NMTD", false};
    uint32_t writePos_ = 0;
    uint32_t mask_ = 0;
    uint64_t length_ = 0;
    std::atomic<bool> resizePending_{false};
    std::atomic<bool> clearPending_{false};
    bool runLocked_ = false;
    bool registeredIdle_ = false;
};

} // namespace tarvik
