#pragma once
#include "editor/commands/adapters/DSPAdaptCommandBase.h"

namespace tarvik {

// "DSP Adapt": the group runs inside a DSP adapter, at one-sample blocks
// (resampling false) or at the parent's rate and block size times the
// factor. Undo gives the group back with its cables.
//
// GUI thread only.
class DSPAdaptCommand : public DSPAdaptCommandBase {
public:
    DSPAdaptCommand(NodletGroup* parent, Nodlet* group, NodletInstance* instance, bool resampling, double factor);

    bool Do() override;
    bool Undo() override;
};

} // namespace tarvik
