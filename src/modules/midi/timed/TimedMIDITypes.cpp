#include "modules/Register.h"

#include "model/registry/BasicNodletsCatalogue.h"
#include "modules/midi/timed/MIDIDelays.h"
#include "modules/midi/timed/MIDIQuantizer.h"
#include "modules/midi/timed/NodletArpeggiator.h"
#include "modules/midi/timed/NodletMIDIEcho.h"

#include <cstdint>

namespace tarvik {

// Delays, quantizer, arpeggiators and echo, in catalogue order.
void registerTimedMIDIModules()
{
    registerModule<MIDIDelay>();
    registerModule<MIDIBasicDelay>();
    registerModule<MIDISyncedDelay>();
    registerModule<MIDIQuantizer>(typeIdFor(MIDIQuantizer::kTypeIds, false));
    registerModule<MIDIQuantizer, bool>(typeIdFor(MIDIQuantizer::kTypeIds, true));
    registerModule<NodletArpeggiator>(typeIdFor(NodletArpeggiator::kTypeIds, std::int32_t{NodletArpeggiator::Timed}));
    registerModule<NodletArpeggiator, std::int32_t>(typeIdFor(NodletArpeggiator::kTypeIds, std::int32_t{NodletArpeggiator::Basic}));
    registerModule<NodletArpeggiator, std::int32_t>(typeIdFor(NodletArpeggiator::kTypeIds, std::int32_t{NodletArpeggiator::Trigger}));
    registerModule<NodletMIDIEcho>(typeIdFor(NodletMIDIEcho::kTypeIds, false));
    registerModule<NodletMIDIEcho, bool>(typeIdFor(NodletMIDIEcho::kTypeIds, true));
}

} // namespace tarvik
