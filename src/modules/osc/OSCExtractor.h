#pragma once
#include "modules/osc/OSCExtractorBase.h"
#include "modules/osc/OSCModuleShape.h"
#include "model/module/TypeIdFor.h"

#include <cstdint>
#include <vector>

namespace tarvik {

// "OSC Extractor": the int and float arguments of each message at its
// address, in order, become its values; string arguments are skipped and
// take no place. 1 to 128 values (sample form), 8 (discrete form).
//
// Threads: as OSCExtractorBase.
class OSCExtractor : public OSCExtractorBase {
public:
    static constexpr uint32_t kMaxSize = 128;
    static constexpr TypeIdFor<OSCModuleShape> kTypeIds[] = {
        {{8, 0}, "com.tarvik.OSCExtractor"},
        {{1, 0}, "com.tarvik.OSCExtractor_1"},
        {{2, 0}, "com.tarvik.OSCExtractor_2"},
        {{4, 0}, "com.tarvik.OSCExtractor_4"},
        {{16, 0}, "com.tarvik.OSCExtractor_16"},
        {{32, 0}, "com.tarvik.OSCExtractor_32"},
        {{64, 0}, "com.tarvik.OSCExtractor_64"},
        {{128, 0}, "com.tarvik.OSCExtractor_128"},
        {{8, 1}, "com.tarvik.discrete.OSCExtractor"},
    };

    explicit OSCExtractor(uint32_t n = 8, int32_t discrete = 0);
    ~OSCExtractor() override;

protected:
    void readRecord(const std::vector<OSCArgument>& args, double* values, int32_t& count) override;
};

} // namespace tarvik
