#pragma once
#include "model/module/DeclaredNodlet.h"
#include "modules/midi/core/MIDIModuleCore.h"
#include "modules/midi/remappers/MultiRemappers.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace tarvik {

// "CC Transposer": the controller number and the value of every control
// change are shifted by "Offset for Number" and "Offset for Value", each
// wrapping into 0..127 when its "Wrap Around" is on; a control change whose
// shifted byte does not fit is dropped. Other messages pass unchanged.
class MIDICCTransposer : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.MIDICCTransposer";
    enum Param { NumberOffset, WrapNumber, ValueOffset, WrapValue };
    MIDICCTransposer();
    void process() override;
};

// "CC Transposer" of the building blocks: as above, the two offsets read
// for each control change from the sample inputs at its own position.
class BasicMIDICCTransposer : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.BasicMIDICCTransposer";
    enum Pin { NumberPin, ValuePin };
    enum Param { WrapNumber, WrapValue };
    BasicMIDICCTransposer();
    void process() override;
};

// "CC Value Filter": control changes whose value lies within the bounds
// (inclusive; "Min Value" and "Max Value" in either order) leave on
// "Filtered Output", all else on "Rejected Output".
class MIDICCValueFilter : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.MIDICCValueFilter";
    enum Param { MinValue, MaxValue };
    enum OutPin { Filtered, Rejected };
    MIDICCValueFilter();
    void parameterChanged(int id, Parameter* p) override;
    void process() override;

private:
    std::atomic<int32_t> low_{0};
    std::atomic<int32_t> high_{127};
};

// "CC Value Remapper": the value of every control change is replaced by its
// entry of a 128-entry table (parameter v holds the target of value v).
class MIDICCValueRemapper : public TableRemapper {
public:
    static constexpr const char* kTypeId = "com.tarvik.MIDICCValueRemapper";
    MIDICCValueRemapper();
    void process() override;
};

} // namespace tarvik
