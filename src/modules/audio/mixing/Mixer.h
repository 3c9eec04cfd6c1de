#pragma once
#include "model/module/DeclaredNodlet.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tarvik {

// The base of the channel-strip mixers: N strips of C inputs each (C = 1
// mono, 2 stereo), each strip with "Pan Channel n", "Mute Channel n", "Solo
// Channel n" and "Volume Channel n" (ids 4i .. 4i + 3) and a "Master Volume"
// (id 4N). It owns the parameter caches, the solo and mute rule, the gain
// ramp shared by every strip gain, pan gain and the master (256 samples at
// 44.1 kHz; a new mixer fades in from silence), the strip names (properties
// "StripName<i>", the command "MIXER_setStripName_<i>", the OSC method
// "strip_name_set"), the pan value texts and the output meters. Variants
// give the outputs, the pan law (P pan gains per strip) and the processing.
//
// Threads: parameterChanged and formatValue on any thread (they only write
// the pan targets and then mark the ramp's change flag); process on the
// processing thread, which owns the ramp state and reads the parameters at
// the start of a ramp; strip names,
// properties, presets, commands on the GUI thread; oscMessage on the OSC
// receive thread (it only queues module commands). Meters are written by the
// processing thread and read and reset by the GUI thread, field by field
// through relaxed atomics. No lock.
class Mixer : public DeclaredNodlet {
public:
    // Parameter ids: strip i has kPan + 4i .. kVolume + 4i; the master is 4N.
    enum StripParam { Pan = 0, Mute = 1, Solo = 2, Volume = 3 };
    // The id of parameter p of strip i, and of the master volume.
    static constexpr int stripParameter(int strip, StripParam p) { return 4 * strip + p; }
    static constexpr int masterVolume(int strips) { return 4 * strips; }
    static constexpr double kHalfPi = 1.5707963267948966;
    static constexpr double kQuarterPi = 0.7853981633974483;
    static constexpr double kMaxVolume = 3.1622776601683795;

    // The level record of one output, read and reset by the mixer panel.
    struct OutputMeter {
        std::atomic<bool> clipped{false};
        std::atomic<float> level{0.0f};
        std::atomic<float> maxLevel{0.0f};
        std::atomic<float> peakHold{0.0f};
        std::atomic<double> holdTime{0.0};
        std::atomic<bool> updated{false};
        std::atomic<float> peakSample{0.0f};
    };

    Mixer(uint32_t strips, uint32_t channelsPerStrip, bool hasSolo, bool hasPan, bool hasMaster,
          uint32_t panGainsPerStrip);

    void preSave() override;
    void postLoad() override;
    void storeCurrentPreset() override;
    void recallPreset(int32_t index) override;
    void dspInfoChanged() override;
    void initialize() override;
    void parameterChanged(int32_t id, Parameter* p) override;
    bool executeCommand(const std::string& command, const std::string& argument) override;
    void getOSCMethods(std::vector<std::string>& methods) override;
    bool getOSCMethodHelp(const std::string& method, std::string& help) override;
    void oscMessage(const std::string& address, const std::vector<OSCArgument>& args) override;
    void formatValue(Parameter* parameter, std::string& out) override;

    // GUI thread: names strip `strip` and its input connectors; out of range
    // is ignored.
    virtual void setStripName(int32_t strip, const std::string& name);
    virtual bool hasOutputPerStrip() const { return false; }
    // The stored name or "Strip n" (reads the properties once after a load).
    void getStripName(int32_t strip, std::string& out);

    uint32_t numStrips() const { return numStrips_; }
    uint32_t channelsPerStrip() const { return channels_; }
    uint32_t rampLength() const { return rampLength_; }
    size_t meterCount() const { return meters_ ? meterCount_ : 0; }
    OutputMeter& meter(size_t output) { return meters_[output]; }
    // One block of one output into its meter (block size B, rate R).
    static void measure(OutputMeter& meter, const Sample* block, uint32_t B, double R);

protected:
    // Computes the pan targets of one strip from its pan angle (setPanTargets).
    virtual void updatePanGains(uint32_t strip) = 0;
    virtual void formatPan(std::string& out, double pan) = 0;
    // The gain a strip ramps to: the solo and mute rule.
    virtual double stripTarget(uint32_t strip) const;

    // A parameter's value as the single-precision gain or integer flag the
    // mixing uses. Any thread.
    float cachedFloat(uint32_t id) const { return static_cast<float>(param(static_cast<int>(id)).value()); }
    int32_t cachedInt(uint32_t id) const { return param(static_cast<int>(id)).integer(); }
    double panAngle(uint32_t strip) const { return panAngle_[strip].load(std::memory_order_relaxed); }
    void setPanTargets(uint32_t strip, const double* gains);

    // Processing thread. beginBlock starts a ramp when a change is waiting
    // and answers how many leading samples of a block of B use ramping
    // values; after them endBlock lands a finished ramp on its targets.
    uint32_t beginBlock(uint32_t B);
    void endBlock();
    void stepStrip(uint32_t strip)
    {
        stripGain_[strip] += stripStep_[strip];
        for (uint32_t j = 0; j < panGains_; ++j)
            panCurrent_[strip * panGains_ + j] += panStep_[strip * panGains_ + j];
    }
    void stepMaster() { masterGain_ += masterStep_; }
    // True when the block may use constant gains over whole buffers.
    bool steady() const;
    // The steady blocks' loops, y[s] += g * x[s] and y[s] *= g, in their
    // AVX2 forms where the settings choose them.
    void addScaled(Sample* y, const Sample* x, double g, uint32_t B) const;
    void scale(Sample* y, double g, uint32_t B) const;
    // The meters of every sample output, when the window is shown.
    void updateMeters();
    void renameStripPins(int32_t strip, const std::string& name);

    uint32_t numStrips_;
    uint32_t channels_;
    uint32_t panGains_;
    bool hasSolo_;
    bool hasPan_;
    bool hasMaster_;
    std::vector<double> stripGain_;
    std::vector<double> panCurrent_;  // [strip * panGains_ + j]
    double masterGain_ = 0.0;
    std::vector<Sample> scratch_;
    std::map<int32_t, std::string> stripNames_;

private:
    void startRamp();
    void finishRamp();
    // Queues a module command; an argument longer than the event's field is
    // cut at a character boundary.
    void queueStripCommand(const std::string& command, const std::string& argument);

    bool namesLoaded_ = false;
    uint32_t numParameters_;
    uint32_t masterId_;
    std::unique_ptr<std::atomic<double>[]> panAngle_;
    std::unique_ptr<std::atomic<double>[]> panTarget_;
    ChangeFlags changed_;

    // Owned by the processing thread.
    std::vector<double> stripStep_;
    std::vector<double> stripGoal_;
    std::vector<double> panStep_;
    std::vector<double> panGoal_;
    double masterStep_ = 0.0;
    double masterGoal_ = 0.0;
    bool rampPending_ = false;
    uint32_t rampLength_ = 256;
    int32_t rampRemaining_ = 0;

    std::unique_ptr<OutputMeter[]> meters_;
    size_t meterCount_ = 0;
};

} // namespace tarvik
