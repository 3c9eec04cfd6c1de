#pragma once
#include "model/module/TypeIdFor.h"
#include "modules/common/EventDummy.h"

#ifdef NODLET_DISCRETE

namespace tarvik {

// A junction of one discrete-event port, pass-through or terminal
// (EventDummy), in the 64-bit build only. Threads: as EventDummy.
class DiscreteDummy : public EventDummy {
public:
    // By whether it is the terminal form.
    static constexpr TypeIdFor<bool> kTypeIds[] = {{false, "com.tarvik.DiscreteDummy"},
                                                   {true, "com.tarvik.DiscreteDummyTerminal"}};
    explicit DiscreteDummy(bool terminal = false);
};

} // namespace tarvik

#endif
