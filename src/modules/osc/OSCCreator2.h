#pragma once
#include "modules/osc/OSCCreatorBase.h"
#include "modules/osc/OSCModuleShape.h"
#include "modules/osc/ValueFormat.h"
#include "model/module/TypeIdFor.h"
#include "util/threads/MutexOLD.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tarvik {

// "OSC Creator 2": each argument has a type of its own, "OSC Parameter k
// Type": a float or an int from the input, the fixed text of "OSC
// Parameter k Value" (sent even without a cable), that text as a print
// format of the input (float or int), or the entry of its ";"-separated
// list that the input picks. 1 to 32 values (sample form), 8 (discrete).
//
// Threads: as OSCCreatorBase. The types are atomics; the texts, formats
// and lists are one immutable snapshot, rebuilt under "OSCCreatorTexts" on
// the thread that changed a text and read by the send step without a lock.
class OSCCreator2 : public OSCCreatorBase {
public:
    static constexpr uint32_t kMaxSize = 32;
    static constexpr size_t kTextBytes = 512;
    static constexpr TypeIdFor<OSCModuleShape> kTypeIds[] = {
        {{8, 0}, "com.tarvik.OSCCreator2"},
        {{1, 0}, "com.tarvik.OSCCreator2_1"},
        {{2, 0}, "com.tarvik.OSCCreator2_2"},
        {{4, 0}, "com.tarvik.OSCCreator2_4"},
        {{16, 0}, "com.tarvik.OSCCreator2_16"},
        {{32, 0}, "com.tarvik.OSCCreator2_32"},
        {{8, 1}, "com.tarvik.discrete.OSCCreator2"},
    };
    enum Type : int32_t {
        FloatInput = 0,
        IntInput = 1,
        FixedText = 2,
        FloatFormat = 3,
        IntFormat = 4,
        IndexedText = 5,
    };
    static constexpr const char* kParameterMethod = "osc_parameter_set";

    explicit OSCCreator2(uint32_t n = 8, int32_t discrete = 0);
    ~OSCCreator2() override;

    void initialize() override;
    void parameterChanged(int id, Parameter* p) override;
    void getOSCMethods(std::vector<std::string>& methods) override;
    bool getOSCMethodHelp(const std::string& method, std::string& help) override;

    // The parameter ids of argument k (1 .. N).
    static int typeParamId(uint32_t k) { return static_cast<int>(2 * k - 1); }
    static int valueParamId(uint32_t k) { return static_cast<int>(2 * k); }

protected:
    void beginSend() override;
    void endSend() override;
    bool makeArgument(uint32_t k, double x, bool hasValue, OSCSendArgument& out) override;
    bool takesAnyEventKind() const override { return true; }
    bool subclassMethod(const std::string& method, const std::vector<OSCArgument>& args) override;

private:
    struct Texts {
        std::vector<std::string> values;
        std::vector<ValueFormat> formats;
        std::vector<std::vector<std::string>> lists;
    };
    // Rebuilds the snapshot from the Value texts of the arguments in [first, last].
    void readValueTexts(uint32_t first, uint32_t last);

    std::unique_ptr<std::atomic<int32_t>[]> types_;
    MutexOLD textsLock_{"OSCCreatorTexts"};
    AtomicSnapshot<Texts> texts_;
    AtomicSnapshot<Texts>::Ptr sending_;  // clock thread, during one send step
    std::vector<std::array<char, kTextBytes>> buffers_;  // clock thread
};

} // namespace tarvik
