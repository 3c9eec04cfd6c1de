#include "modules/Register.h"

#include "model/registry/BasicNodletsCatalogue.h"
#include "modules/midi/MIDIDummy.h"
#include "modules/midi/MIDIInputSelector.h"
#include "modules/midi/MIDIOutputSelector.h"
#include "modules/midi/PHIDToMIDI.h"
#include "modules/midi/converters/CCCreator.h"
#include "modules/midi/converters/ChannelAndProgram.h"
#include "modules/midi/converters/CCExtractor.h"
#include "modules/midi/converters/MIDIToValue.h"
#include "modules/midi/converters/Message.h"
#include "modules/midi/converters/NoteConverters2.h"
#include "modules/midi/converters/NoteCreator.h"
#include "modules/midi/converters/NoteExtractor.h"
#include "modules/midi/converters/PitchBend.h"
#include "modules/midi/converters/Pressure.h"
#include "modules/midi/converters/SysExCreator.h"

#include <cstdint>

namespace tarvik {

// The creators of the built-in MIDI module types, in catalogue order,
// the ids taken from the classes.
void registerMIDIModules()
{
    registerModule<MIDIDummy>(typeIdFor(MIDIDummy::kTypeIds, false));
    registerModule<MIDIDummy, bool>(typeIdFor(MIDIDummy::kTypeIds, true));
    registerModule<PHIDToMIDI>();
    registerModules<MIDIInputSelector, std::uint32_t>();
    registerModules<MIDIOutputSelector, std::uint32_t>();
    registerModule<NodletMIDIToFreqAmp>();
    registerModule<NodletMIDINoteCreator>();
    registerModule<MIDICCCreator>(typeIdFor(MIDICCCreator::kTypeIds, 0));
    registerModule<MIDICCCreatorMulti>(typeIdFor(MIDICCCreatorMulti::kTypeIds, 0));
    registerModule<MIDICCExtractor>(typeIdFor(MIDICCExtractor::kTypeIds, 0));
    registerModule<MIDICCExtractorMulti>(typeIdFor(MIDICCExtractorMulti::kTypeIds, 0));
    registerModule<MIDIPitchbendCreator>(typeIdFor(MIDIPitchbendCreator::kTypeIds, 0));
    registerModule<MIDIPitchbendExtractor>(typeIdFor(MIDIPitchbendExtractor::kTypeIds, 0));
    registerModule<MIDIPitchbendValueFilter>();
    registerModule<MIDIAftertouchCreator>(typeIdFor(MIDIAftertouchCreator::kTypeIds, 0));
    registerModule<MIDIChannelPressureCreator>(typeIdFor(MIDIChannelPressureCreator::kTypeIds, 0));
    registerModule<MIDIAftertouchExtractor>(typeIdFor(MIDIAftertouchExtractor::kTypeIds, 0));
    registerModule<MIDIChannelPressureExtractor>(typeIdFor(MIDIChannelPressureExtractor::kTypeIds, 0));
    registerModule<MIDIBasicChannelRemapper>();
    registerModule<MIDIChannelExtractor, std::int32_t>(typeIdFor(MIDIChannelExtractor::kTypeIds, 0));
    registerModule<MIDIProgramChangeCreator>(typeIdFor(MIDIProgramChangeCreator::kTypeIds, 0));
    registerModule<MIDIProgramChangeExtractor>(typeIdFor(MIDIProgramChangeExtractor::kTypeIds, 0));
    registerModule<MIDIMessageCreator>(typeIdFor(MIDIMessageCreator::kTypeIds, 0));
    registerModule<MIDIMessageExtractor>(typeIdFor(MIDIMessageExtractor::kTypeIds, 0));
    registerModule<MIDIToValue>();
    registerModules<MIDISysExMessageCreator, std::int32_t>();
    registerModule<MIDINoteCreator2>(typeIdFor(MIDINoteCreator2::kTypeIds, 0));
    registerModule<MIDINoteExtractor2>(typeIdFor(MIDINoteExtractor2::kTypeIds, 0));
#ifdef NODLET_DISCRETE
    registerModule<MIDICCCreator, std::int32_t>(typeIdFor(MIDICCCreator::kTypeIds, 1));
    registerModule<MIDICCCreatorMulti, std::int32_t>(typeIdFor(MIDICCCreatorMulti::kTypeIds, 1));
    registerModule<MIDICCExtractor, std::int32_t>(typeIdFor(MIDICCExtractor::kTypeIds, 1));
    registerModule<MIDICCExtractorMulti, std::int32_t>(typeIdFor(MIDICCExtractorMulti::kTypeIds, 1));
    registerModule<MIDIPitchbendCreator, std::int32_t>(typeIdFor(MIDIPitchbendCreator::kTypeIds, 1));
    registerModule<MIDIPitchbendExtractor, std::int32_t>(typeIdFor(MIDIPitchbendExtractor::kTypeIds, 1));
    registerModule<MIDIAftertouchCreator, std::int32_t>(typeIdFor(MIDIAftertouchCreator::kTypeIds, 1));
    registerModule<MIDIChannelPressureCreator, std::int32_t>(typeIdFor(MIDIChannelPressureCreator::kTypeIds, 1));
    registerModule<MIDIAftertouchExtractor, std::int32_t>(typeIdFor(MIDIAftertouchExtractor::kTypeIds, 1));
    registerModule<MIDIChannelPressureExtractor, std::int32_t>(
        typeIdFor(MIDIChannelPressureExtractor::kTypeIds, 1));
    registerModule<MIDIChannelExtractor, std::int32_t>(typeIdFor(MIDIChannelExtractor::kTypeIds, 1));
    registerModule<MIDIProgramChangeCreator, std::int32_t>(typeIdFor(MIDIProgramChangeCreator::kTypeIds, 1));
    registerModule<MIDIProgramChangeExtractor, std::int32_t>(typeIdFor(MIDIProgramChangeExtractor::kTypeIds, 1));
    registerModule<MIDIMessageCreator, std::int32_t>(typeIdFor(MIDIMessageCreator::kTypeIds, 1));
    registerModule<MIDIMessageExtractor, std::int32_t>(typeIdFor(MIDIMessageExtractor::kTypeIds, 1));
    registerModule<MIDINoteCreator2, std::int32_t>(typeIdFor(MIDINoteCreator2::kTypeIds, 1));
    registerModule<MIDINoteExtractor2, std::int32_t>(typeIdFor(MIDINoteExtractor2::kTypeIds, 1));
#endif
}

} // namespace tarvik
