#pragma once
#include "document/PolyphonyAdapters.h"

namespace tarvik {

// What patches need of the polyphony adapter, answered by PolyphonicNodlet:
// the patch writer asks for its settings and first voice, the patch reader
// makes one around a loaded group. Installed once at start-up by
// registerAdapterModules().
//
// Threads: GUI thread.
class PolyphonicAdapters : public PolyphonyAdapters {
public:
    bool describe(Nodlet* module, Settings& settings, Nodlet*& held) override;
    // Null (with an error line) when held is not a group the adapter can
    // run as voices; held then stays the caller's.
    Nodlet* create(NodletContext* context, Nodlet* held, const Settings& settings) override;
    bool init(Nodlet* adapter, NodletContext* context, DSPInfo* dsp, NodletGroup* parent) override;
};

} // namespace tarvik
