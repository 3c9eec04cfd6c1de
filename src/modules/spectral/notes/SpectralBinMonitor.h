#pragma once
#include "model/module/TypeIdFor.h"
#include "modules/monitors/ValueDisplay.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace tarvik {

// The base of the modules that read one bin of a spectral stream: the bin
// number arrives on sample input 0 (truncated, clamped to 0 .. bins - 1; not
// a number reads bin 0), the value is bin `binIndex` of frame 0. The
// pass-through form forwards its spectral input unchanged; the terminal form
// has no outputs and pulls its inputs once per block as a post-clock
// listener while its processing mode is 0 and its spectral input has a
// cable.
//
// A changed value (a value that is not a number never counts as changed) is
// kept in lastValue by the processing thread and handed to the GUI idle
// tick, so nothing that allocates, locks or renames runs while processing.
//
// Threads: process and clockTick on the processing thread; OnIdle and the
// rest on the GUI thread.
class SpectralBinMonitor : public ValueDisplay {
public:
    enum Pin { BinNumber = 0 };  // sample input; the spectral pins are pin 0 of their type
    enum OutPin { Value = 0 };   // sample output of the pass-through extractors

    void nameConnectors() override;
    void clockTick(uint64_t stamp, int preClock) override;

    // Processing thread (or while stopped).
    int32_t binIndex() const { return binIndex_; }
    double lastValue() const { return lastValue_; }

    // The bin that a bin-number input selects among `bins`.
    static int32_t binFor(double number, uint32_t bins);

protected:
    // withValueOutput: the extractors, whose pass-through form also has a
    // sample output repeating the value.
    SpectralBinMonitor(const char* typeId, const char* name, SignalType spectral, bool terminal,
                       bool withValueOutput);

    void runBlock() override;
    // GUI thread: the value taken last, when it was not handed on yet.
    bool takeValue(double& value);
    // Processing thread: the value changed to `value`.
    virtual void took(double value) { (void)value; }

private:
    SignalType spectral_;
    bool valueOutput_;
    int32_t binIndex_ = 0;
    double lastValue_ = 0.0;
    // Handed from the processing thread to the GUI idle tick.
    std::atomic<double> published_{0.0};
    std::atomic<bool> pending_{false};
};

// Shows the value as the module's name, through a rename queued on the GUI
// thread.
class SpectralValueDisplay : public SpectralBinMonitor {
protected:
    using SpectralBinMonitor::SpectralBinMonitor;
    bool takeName(std::string& name) override;
};

// Puts the value into parameter 0 (any value, the range is not enforced)
// and, in the pass-through form, onto its sample output. Processing stores
// the parameter's number lock-free; its listeners, links and OSC are told on
// the GUI thread.
class SpectralValueExtractor : public SpectralBinMonitor {
public:
    enum Param { ValueParam = 0 };

    void OnIdle(double elapsedMs) override;

protected:
    SpectralValueExtractor(const char* typeId, const char* name, SignalType spectral, bool terminal,
                           const char* parameterName);
    void took(double value) override;
    bool takeName(std::string& name) override { (void)name; return false; }

private:
    Parameter* valueParameter_ = nullptr;
};

class FrequencyValueDisplay : public SpectralValueDisplay {
public:
    static constexpr TypeIdFor<int32_t> kTypeIds[] = {{0, "com.tarvik.FrequencyValueDisplay"},
                                                      {1, "com.tarvik.FrequencyValueDisplay.Terminal"}};
    explicit FrequencyValueDisplay(int32_t terminal = 0)
        : SpectralValueDisplay(typeIdFor(kTypeIds, terminal ? 1 : 0), "Frequency Value Display", SignalFrequency,
                               terminal != 0, false)
    {
    }
};

class MagnitudeValueDisplay : public SpectralValueDisplay {
public:
    static constexpr TypeIdFor<int32_t> kTypeIds[] = {{0, "com.tarvik.MagnitudeValueDisplay"},
                                                      {1, "com.tarvik.MagnitudeValueDisplay.Terminal"}};
    explicit MagnitudeValueDisplay(int32_t terminal = 0)
        : SpectralValueDisplay(typeIdFor(kTypeIds, terminal ? 1 : 0), "Magnitude Value Display", SignalMagnitude,
                               terminal != 0, false)
    {
    }
};

class FrequencyValueExtractor : public SpectralValueExtractor {
public:
    static constexpr TypeIdFor<int32_t> kTypeIds[] = {{0, "com.tarvik.FrequencyValueExtractor"},
                                                      {1, "com.tarvik.FrequencyValueExtractor.Terminal"}};
    explicit FrequencyValueExtractor(int32_t terminal = 0)
        : SpectralValueExtractor(typeIdFor(kTypeIds, terminal ? 1 : 0), "Frequency Value Extractor",
                                 SignalFrequency, terminal != 0, "Frequency Value")
    {
    }
};

class MagnitudeValueExtractor : public SpectralValueExtractor {
public:
    static constexpr TypeIdFor<int32_t> kTypeIds[] = {{0, "com.tarvik.MagnitudeValueExtractor"},
                                                      {1, "com.tarvik.MagnitudeValueExtractor.Terminal"}};
    explicit MagnitudeValueExtractor(int32_t terminal = 0)
        : SpectralValueExtractor(typeIdFor(kTypeIds, terminal ? 1 : 0), "Magnitude Value Extractor",
                                 SignalMagnitude, terminal != 0, "Magnitude Value")
    {
    }
};

} // namespace tarvik
