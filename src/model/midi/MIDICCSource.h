#pragma once
#include "model/events/MIDIEvent.h"
#include "model/midi/MIDIParamsSource.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace tarvik {

// The learnable source of control change messages: 2048 controller
// parameters (16 channels x 128 controllers, ids base + channel * 128 +
// controller) plus "Assume Channel 1" (id base + 2048), each controller read
// by one of five CC types. Absolute types set the controller parameter and
// announce it; relative types step the parameters linked from it.
//
// A derived module calls createCCParameters(0) in its constructor, hands
// every block's incoming events to handleCCEvents, and calls preSave and
// postLoad from its own overrides of those hooks.
//
// Threads: handleCCEvents on the processing thread; learning setup, saving
// and loading on the GUI thread. The CC types and the assume-channel-1 copy
// are relaxed atomics shared by both.
class MIDICCSource : public MIDIParamsSource {
public:
    enum CCType : int32_t {
        Absolute7Bit = 0,
        RelativeTwosComplement = 1,
        RelativeBinaryOffset = 2,
        RelativeMSB = 3,
        Absolute14Bit = 4,
    };
    static constexpr int32_t kControllerCount = 2048;
    static constexpr int32_t kCCTypeCount = 5;

    MIDICCSource();

    // Stores the CC types other than 0 as the property "CCTypes"
    // ("index,type,index,type..."); erases the property when none is left.
    void preSave() override;
    // The base step, then reads "CCTypes" back; bad pairs are skipped.
    void postLoad() override;
    // The base reaction, then the copy of "Assume Channel 1".
    void parameterChanged(int id, Parameter* parameter) override;
    bool offersParameters() override { return parametersCreated_; }

    // The CC type that learning must recognise (0..4). GUI thread.
    virtual void setLearnCCType(int32_t type);
    virtual int32_t getBaseParameterId() const { return baseId_; }
    // Applies or learns the control changes of one block, in time order.
    virtual void handleCCEvents(const std::vector<MIDIEvent>& events);
    // Creates the controller parameters and "Assume Channel 1". Constructor.
    virtual void createCCParameters(int32_t base);

    int32_t getCCType(int32_t index) const;
    void setCCType(int32_t index, int32_t type);
    int32_t getAssumeChannel1ParameterId() const { return assumeChannel1Id_; }

    // "Channel Volume" for 7 (the name of a controller number 0..127).
    static const char* controllerName(int32_t controller);
    // The CC type choosers' label of a type ("Absolute (7 bit)" ...); empty
    // outside 0..4.
    static const char* ccTypeLabel(int32_t type);

private:
    void applyAbsolute7(Parameter* p, int d);
    void applyType(Parameter* p, int32_t type, const std::vector<MIDIEvent>& events, size_t i);
    bool learns(int32_t type, const std::vector<MIDIEvent>& events, size_t i) const;

    int32_t baseId_ = 0;
    int32_t assumeChannel1Id_ = 0;
    bool parametersCreated_ = false;
    std::atomic<bool> assumeChannel1_{false};
    std::atomic<int32_t> learnCCType_{0};
    std::array<std::atomic<int32_t>, kControllerCount> ccTypes_{};
};

} // namespace tarvik
