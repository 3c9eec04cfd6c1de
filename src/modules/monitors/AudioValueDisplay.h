#pragma once
#include "model/module/TypeIdFor.h"
#include "modules/monitors/ValueDisplay.h"

#include <atomic>
#include <cstdint>

namespace tarvik {

// Shows the first sample of every block as the module's name: "1.0" for 1,
// "0.250000" for 0.25, the exponent form for very small or large values.
// The value is formatted on the GUI idle tick; a NaN never replaces it.
class AudioValueDisplay : public ValueDisplay {
public:
    static constexpr TypeIdFor<int32_t> kTypeIds[] = {{0, "com.tarvik.AudioValueDisplay"},
                                                      {1, "com.tarvik.AudioValueDisplay.Terminal"}};
    enum Pin { Input };
    // 1: the terminal form (no output).
    explicit AudioValueDisplay(int32_t terminal = 0);

    void start() override {}

protected:
    void runBlock() override;
    bool takeName(std::string& name) override;

private:
    Sample last_;  // processing side: the value shown
    std::atomic<Sample> shown_;
    std::atomic<bool> changed_{false};
};

} // namespace tarvik
