#pragma once
#include "model/module/TypeIdFor.h"
#include "modules/monitors/ValueDisplay.h"

#include <atomic>
#include <cstdint>

#ifdef NODLET_DISCRETE

namespace tarvik {

// Shows the last value event of its discrete input as the module's name
// ("2.0", "0.500000", the exponent form for very small or large values);
// nothing until a value differs from 0, and a NaN never. The through form
// copies every event, of any kind, to its output in order.
class DiscreteValueDisplay : public ValueDisplay {
public:
    // By the constructor's argument: 1 terminal, 0 through.
    static constexpr TypeIdFor<int32_t> kTypeIds[] = {{0, "com.tarvik.discrete.ValueDisplay"},
                                                      {1, "com.tarvik.discrete.ValueDisplay.Terminal"}};
    enum Pin { Events };

    explicit DiscreteValueDisplay(int32_t terminal = 0);

protected:
    void runBlock() override;
    bool takeName(std::string& name) override;

private:
    double last_ = 0.0;  // processing side: the value shown
    std::atomic<double> shown_{0.0};
    std::atomic<bool> changed_{false};
};

} // namespace tarvik

#endif
