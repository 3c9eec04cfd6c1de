#pragma once
#include "modules/osc/OSCCreatorBase.h"
#include "modules/osc/OSCModuleShape.h"
#include "model/module/TypeIdFor.h"

#include <atomic>
#include <cstdint>

namespace tarvik {

// "OSC Creator": each trigger sends the values of the connected value
// inputs as floats, or as ints (truncated) with "Force int parameters"; an
// input without a cable is left out. 1 to 128 values (sample form), 8
// (discrete form).
//
// Threads: as OSCCreatorBase.
class OSCCreator : public OSCCreatorBase {
public:
    static constexpr uint32_t kMaxSize = 128;
    static constexpr TypeIdFor<OSCModuleShape> kTypeIds[] = {
        {{8, 0}, "com.tarvik.OSCCreator"},
        {{1, 0}, "com.tarvik.OSCCreator_1"},
        {{2, 0}, "com.tarvik.OSCCreator_2"},
        {{4, 0}, "com.tarvik.OSCCreator_4"},
        {{16, 0}, "com.tarvik.OSCCreator_16"},
        {{32, 0}, "com.tarvik.OSCCreator_32"},
        {{64, 0}, "com.tarvik.OSCCreator_64"},
        {{128, 0}, "com.tarvik.OSCCreator_128"},
        {{8, 1}, "com.tarvik.discrete.OSCCreator"},
    };
    enum Param { ForceInt = 1 };

    explicit OSCCreator(uint32_t n = 8, int32_t discrete = 0);
    ~OSCCreator() override;


protected:
    bool makeArgument(uint32_t k, double x, bool hasValue, OSCSendArgument& out) override;

private:
};

} // namespace tarvik
