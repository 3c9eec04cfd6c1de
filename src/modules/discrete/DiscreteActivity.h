#pragma once
#include "model/module/DeclaredNodlet.h"

#ifdef NODLET_DISCRETE

namespace tarvik {

// "Activity": passes its discrete input on unchanged and adds a trigger
// (value 1.0) at the time of every incoming event, whatever its kind.
//
// Threads: process on the processing thread; the rest on the GUI thread.
class DiscreteActivity : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.discrete.Activity";
    enum OutPin { Passthrough, Trigger };

    DiscreteActivity();

    void process() override;
};

} // namespace tarvik

#endif
