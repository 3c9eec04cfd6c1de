#pragma once
#include "model/module/TypeIdFor.h"
#include "modules/monitors/TextHandOver.h"
#include "modules/monitors/ValueDisplay.h"

#include <cstdint>

namespace tarvik {

// Shows the last MIDI message as the module's name: the three bytes in
// lower-case hexadecimal ("90 - 3c - 64"), or, with "User-friendly
// display" on, the words of the second MIDI monitor. A message equal to the
// one shown, or a first message of three zeros, changes nothing; the last
// differing message of a block wins. The through form hands every message on.
class MIDIValueDisplay : public ValueDisplay {
public:
    // By the constructor's argument: 1 terminal, 0 through.
    static constexpr TypeIdFor<int32_t> kTypeIds[] = {{0, "com.tarvik.MIDI.ValueDisplay"},
                                                      {1, "com.tarvik.MIDI.ValueDisplay.Terminal"}};
    enum Pin { Events };
    enum Param { UserFriendly };

    explicit MIDIValueDisplay(int32_t terminal = 0);


protected:
    void runBlock() override;
    bool takeName(std::string& name) override;

private:
    uint8_t lastStatus_ = 0;
    uint8_t lastData1_ = 0;
    uint8_t lastData2_ = 0;
    char valueText_[512] = {};
    TextHandOver<512> name_;
};

} // namespace tarvik
