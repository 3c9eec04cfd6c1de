#pragma once
#include "model/context/FFTSync.h"
#include "model/module/DeclaredNodlet.h"

#include <atomic>
#include <cstdint>

namespace tarvik {

// Combines two spectral streams of one type bin by bin with "+", "-", "*",
// "/", "Min" or "Max". A new "Operator" is held pending until the
// instance's FFT frame synchronizer next ticks, so the change lands on a
// frame boundary; applying all parameters (initialisation, a loaded patch)
// takes effect at once. Choosing an operator renames the module to its
// symbol (queued for the GUI thread).
class SpectralBinaryOperator : public DeclaredNodlet, public FFTSyncListener {
public:
    enum Param : int32_t { ParamOperator = 0 };
    enum Operator : int32_t { Add, Subtract, Multiply, Divide, Min, Max, OperatorCount };

    ~SpectralBinaryOperator() override;

    void dspInfoChanged() override;
    void process() override;
    void preDSPInfoChanged() override;
    void initialize() override;
    void parameterChanged(int id, Parameter* p) override;
    void fftTick(uint64_t stamp) override;
    // The tick adopts the pending operator, an atomic the steps of an edit
    // never touch.
    bool ticksBesideEdits() const override { return true; }

    int32_t activeOperator() const { return active_; }
    int32_t pendingOperator() const { return pending_; }

protected:
    SpectralBinaryOperator(const char* typeId, const char* name, SignalType type);

private:
    void join(bool on);

    SignalType type_;
    std::atomic<int32_t> pending_{0};
    std::atomic<int32_t> active_{0};
    bool joined_ = false;
};

class FrequencyBinaryOperator : public SpectralBinaryOperator {
public:
    static constexpr const char* kTypeId = "com.tarvik.FrequencyBinaryOperator";
    FrequencyBinaryOperator() : SpectralBinaryOperator(kTypeId, "Frequency Binary Operator", SignalFrequency) {}
};

class MagBinaryOperator : public SpectralBinaryOperator {
public:
    static constexpr const char* kTypeId = "com.tarvik.MagBinaryOperator";
    MagBinaryOperator() : SpectralBinaryOperator(kTypeId, "Magnitude Binary Operator", SignalMagnitude) {}
};

} // namespace tarvik
