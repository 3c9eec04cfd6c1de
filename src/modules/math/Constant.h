#pragma once
#include "document/media/MediaPoolUser.h"
#include "modules/math/MathNodlet.h"
#include "model/module/TypeIdFor.h"

#include <atomic>
#include <cstdint>

namespace tarvik {

// "Constant": puts out one value, typed by the user ("Value") or taken from
// the running system by "Value Type" (DSP settings, mathematical constants,
// media-pool file counts). The audio variant ("com.tarvik.Constant") fills
// its sample output; the discrete variant ("com.tarvik.discrete.Constant",
// 64-bit build only) sends one event whenever the value changes. The module
// renames itself after its value or its type.
//
// Threads: parameterChanged, dspInfoChanged and the media-pool callbacks on
// the GUI thread (parameterChanged also on the OSC receive thread through
// the two module methods); process, processSample and stop on the
// processing thread. The value and the output value are atomics (relaxed:
// each is one number on its own) that processing reads at each block or
// step.
class Constant : public MathNodlet, public MediaPoolUser {
public:
    // By whether it is the discrete form.
    static constexpr TypeIdFor<bool> kTypeIds[] = {{false, "com.tarvik.Constant"},
                                                   {true, "com.tarvik.discrete.Constant"}};
    enum OutPin { Output };
    enum Param { ValueType, Value };
    enum Type {
        Typed = 0, SampleRate = 1, SamplePeriod = 2, Nyquist = 3, BufferSize = 4, InverseBufferSize = 5,
        Pi = 6, HalfPi = 7, QuarterPi = 8, TwoPi = 9, SemitoneUp = 10, SemitoneDown = 11, E = 12,
        FFTDelay = 13, AudioFiles = 14, MIDIFiles = 15, PVOCFiles = 16, FFTSize = 17, FFTOverlap = 18,
    };
    static constexpr int kTypeCount = 19;

    explicit Constant(int discrete = 0);
    ~Constant() override;

    void dspInfoChanged() override;
    void parameterChanged(int32_t id, Parameter* p) override;
    void process() override;
    void processSample() override;
    void stop() override;
    void connectionStateChanged(int32_t direction, int32_t channel, bool disconnected) override;

    void getOSCMethods(std::vector<std::string>& methods) override;
    bool getOSCMethodHelp(const std::string& method, std::string& help) override;
    void oscMessage(const std::string& address, const std::vector<OSCArgument>& args) override;

    void fileAdded(const std::string& path, const std::string& name, int32_t kind) override;
    void fileRemoved(const std::string& path, const std::string& name, int32_t kind) override;

    double value() const { return value_.load(std::memory_order_relaxed); }
    double outputValue() const { return outputValue_.load(std::memory_order_relaxed); }
    // The FFT delay in samples of an FFT size and overlap (0 for others).
    static double fftDelay(uint32_t size, uint32_t overlap);

private:
    // The value of a type from the DSP settings and file counts.
    double valueOf(int type) const;
    // The name the module takes for its type (type 0: the value as text).
    std::string nameOf(int type) const;
    void fileCountChanged(int32_t kind, int delta);

    std::atomic<double> value_{0.0};
    double lastSentValue_;
    std::atomic<double> outputValue_{0.0};
    int valueType_ = 0;
    int fileCounts_[3] = {0, 0, 0};
    int discrete_;
};

} // namespace tarvik
