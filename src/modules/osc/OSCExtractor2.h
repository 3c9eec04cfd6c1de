#pragma once
#include "modules/osc/OSCExtractorBase.h"
#include "modules/osc/OSCModuleShape.h"
#include "modules/osc/ValueFormat.h"
#include "model/module/TypeIdFor.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tarvik {

// "OSC Extractor 2": argument k of each message at its address becomes
// value k, converted by the mode of "OSC Parameter k Type": as is (int and
// float arguments), a number scanned from a string argument with the scan
// format of "OSC Parameter k Value" (float or int output), or the position
// of a string argument in the ";"-separated list of that text (-1 when it is
// not listed). An argument the mode does not read, and a scan that stores
// nothing, give 0. 1 to 32 values (sample form), 8 (discrete form).
//
// Threads: as OSCExtractorBase; the modes are atomics (a link may move them
// on a processing thread), the formats and lists are built on the thread
// that changed the text and swapped in under "OSCE".
class OSCExtractor2 : public OSCExtractorBase {
public:
    static constexpr uint32_t kMaxSize = 32;
    static constexpr TypeIdFor<OSCModuleShape> kTypeIds[] = {
        {{8, 0}, "com.tarvik.OSCExtractor2"},
        {{1, 0}, "com.tarvik.OSCExtractor2_1"},
        {{2, 0}, "com.tarvik.OSCExtractor2_2"},
        {{4, 0}, "com.tarvik.OSCExtractor2_4"},
        {{16, 0}, "com.tarvik.OSCExtractor2_16"},
        {{32, 0}, "com.tarvik.OSCExtractor2_32"},
        {{8, 1}, "com.tarvik.discrete.OSCExtractor2"},
    };
    enum Mode : int32_t { AsIs = 0, ScanFloat = 1, ScanInt = 2, ListIndex = 3 };

    explicit OSCExtractor2(uint32_t n = 8, int32_t discrete = 0);
    ~OSCExtractor2() override;

    void initialize() override;

    // The parameter ids of argument k (1 .. N).
    static int typeParamId(uint32_t k) { return static_cast<int>(2 * k); }
    static int valueParamId(uint32_t k) { return static_cast<int>(2 * k + 1); }

protected:
    void readRecord(const std::vector<OSCArgument>& args, double* values, int32_t& count) override;

private:
    struct Conversion {
        ValueFormat format;
        std::vector<std::string> list;
    };
    // Rebuilds argument k's format and list from its Value text.
    void readValueText(uint32_t k);
    double convert(uint32_t index, const OSCArgument& argument) const;

    std::unique_ptr<std::atomic<int32_t>[]> modes_;
    std::vector<Conversion> conversions_;  // under "OSCE"
};

} // namespace tarvik
