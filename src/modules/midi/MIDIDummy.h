#pragma once
#include "model/module/TypeIdFor.h"
#include "modules/common/EventDummy.h"

namespace tarvik {

// A junction of one MIDI port, pass-through or terminal (EventDummy).
// Threads: as EventDummy.
class MIDIDummy : public EventDummy {
public:
    // By whether it is the terminal form.
    static constexpr TypeIdFor<bool> kTypeIds[] = {{false, "com.tarvik.MIDIDummy"},
                                                   {true, "com.tarvik.MIDIDummyTerminal"}};
    explicit MIDIDummy(bool terminal = false);
};

} // namespace tarvik
