#pragma once
// The discrete signal type exists in the 64-bit-sample build only.
#ifdef NODLET_DISCRETE
#include "model/events/DiscreteEvent.h"
#include "modules/param/stacks/BoundedDeque.h"
#include "modules/param/stacks/StackNodlet.h"

#include <cstddef>

namespace tarvik {

// "Discrete Stack": per moment of its inputs, a pop event of value 1.0 hands
// out the front event at the moment's time (and a 1.0 on the empty output
// when it was the last); a push event of value 1.0 stores every input event
// of that time, whole. Holds kCapacity events; pushes beyond are dropped
// and counted.
//
// Threads: the queue only on the processing thread.
class DiscreteStack : public StackNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.DiscreteStack";
    static constexpr size_t kCapacity = 4096;
    enum Pin { EventIn, PopIn, PushIn };
    enum OutPin { EventOut, EmptyOut };

    DiscreteStack();

    void process() override;

    size_t held() const { return queue_.size(); }
    uint64_t droppedPushes() const { return queue_.dropped(); }

private:
    BoundedDeque<DiscreteEvent> queue_{kCapacity};
};

} // namespace tarvik

#endif
