#pragma once
#include "editor/commands/adapters/DSPAdaptCommandBase.h"

namespace tarvik {

class DSPAdapter;

// "DSP Unadapt": the adapter gives way to its group, which takes over the
// adapter's cables. Undo wraps the group again with the same mode and
// factor, under the adapter's old UID.
//
// GUI thread only.
class DSPUnAdaptCommand : public DSPAdaptCommandBase {
public:
    DSPUnAdaptCommand(NodletGroup* parent, DSPAdapter* adapter, NodletInstance* instance, bool resampling,
                      double factor);

    bool Do() override;
    bool Undo() override;
};

} // namespace tarvik
