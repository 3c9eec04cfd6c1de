#include "modules/Register.h"

#include "model/registry/BasicNodletsCatalogue.h"
#include "modules/midi/utilities/MIDICCLatch.h"
#include "modules/midi/utilities/MIDIDataSplitters.h"
#include "modules/midi/utilities/MIDIReporters.h"
#include "modules/midi/utilities/MIDISplitter.h"
#include "modules/midi/utilities/MIDISwitchers.h"
#include "modules/midi/utilities/MIDIToParams.h"

#include <cstdint>

namespace tarvik {

// The creators of the MIDI utility modules (reporters, note closer,
// switchers, splitters, to-parameter converters, controller latch), the
// ids taken from the classes.
void registerMIDIUtilityModules()
{
    registerModule<MIDIVoiceCounter>(typeIdFor(MIDIVoiceCounter::kTypeIds, 0));
    registerModule<MIDITimeDelta>(typeIdFor(MIDITimeDelta::kTypeIds, 0));
    registerModule<MIDIActivity>(typeIdFor(MIDIActivity::kTypeIds, 0));
    registerModule<MIDINoteCloser>(typeIdFor(MIDINoteCloser::kTypeIds, 0));
    registerModule<MIDIAftertouchToParams>(typeIdFor(MIDIAftertouchToParams::kTypeIds, false));
    registerModule<MIDIAftertouchToParams, bool>(typeIdFor(MIDIAftertouchToParams::kTypeIds, true));
    registerModule<MIDICPToParam>(typeIdFor(MIDICPToParam::kTypeIds, false));
    registerModule<MIDICPToParam, bool>(typeIdFor(MIDICPToParam::kTypeIds, true));
    registerModule<MIDIPCToParam>(typeIdFor(MIDIPCToParam::kTypeIds, false));
    registerModule<MIDIPCToParam, bool>(typeIdFor(MIDIPCToParam::kTypeIds, true));
    registerModule<MIDISwitcher>();
    registerModule<MIDISwitcher2>(typeIdFor(MIDISwitcher2::kTypeIds, 16u));
    for (uint32_t outputs : {32u, 64u, 128u})
        registerModule<MIDISwitcher2, std::uint32_t>(typeIdFor(MIDISwitcher2::kTypeIds, outputs));
    registerModule<MIDISplitter>();
    registerModule<MIDINoteSplitter>();
    registerModule<MIDICCSplitter>();
    registerModule<MIDICCLatch>();
#ifdef NODLET_DISCRETE
    registerModule<MIDIVoiceCounter, std::int32_t>(typeIdFor(MIDIVoiceCounter::kTypeIds, 1));
    registerModule<MIDITimeDelta, std::int32_t>(typeIdFor(MIDITimeDelta::kTypeIds, 1));
    registerModule<MIDIActivity, std::int32_t>(typeIdFor(MIDIActivity::kTypeIds, 1));
    registerModule<MIDINoteCloser, std::int32_t>(typeIdFor(MIDINoteCloser::kTypeIds, 1));
#endif
}

} // namespace tarvik
