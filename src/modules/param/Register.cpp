/*
 * Adds a creator for each parameter control type under the id that its class declares. The
 * template arguments after the class name the constructor argument types, and they have to match
 * the values in the rows of parameterControlTypes(). Ids come from typeIdFor with a variant key,
 * or from a walk over kTypeIds where a class has many variants.
 */
#include "modules/Register.h"

#include "model/registry/BasicNodletsCatalogue.h"
#include "modules/param/MIDICCToParams.h"
#include "modules/param/MIDINoteToParams.h"
#include "modules/param/MIDIParameterNumberToParams.h"
#include "modules/param/ParameterModulator.h"
#include "modules/param/SyncExtractor.h"
#include "modules/param/Trigger.h"
#include "modules/param/Variable.h"
#include "modules/param/lists/IndexedValueList.h"
#include "modules/param/lists/MIDINoteOnToValueList.h"
#include "modules/param/lists/NodletValueList.h"
#include "modules/param/keys/KeySender.h"
#include "modules/param/keys/KeyStroke.h"
#include "modules/param/maps/MIDIMap.h"
#include "modules/param/maps/SampleMap.h"
#include "modules/param/pads/VariablesMulti.h"
#include "modules/param/pads/XY.h"
#include "modules/param/stacks/DiscreteStack.h"
#include "modules/param/stacks/MIDIStack.h"
#include "modules/param/stacks/SampleStack.h"

#include <utility>

namespace tarvik {

// The creators of the parameter control modules, the ids taken from the
// classes.
void registerParameterControlModules()
{
    registerModule<SyncExtractor>(typeIdFor(SyncExtractor::kTypeIds, 0));
    registerModule<Trigger>(typeIdFor(Trigger::kTypeIds, 0));
    // Registered without an id here, as are the stacks, maps, XY and keyboard modules; their
    // palette rows come from typeRow, which takes no id either.
    registerModule<TriggerToGate>();
    // The pair is only the lookup key; bool and int are what the creator accepts. Both sample
    // variants share this signature, and the true key selects the Variable (Int) id.
    registerModule<Variable, bool, int>(typeIdFor(Variable::kTypeIds, std::pair<bool, int>(false, 0)));
    registerModule<Variable, bool, int>(typeIdFor(Variable::kTypeIds, std::pair<bool, int>(true, 0)));
    // The plain variant is created without arguments, as its row lists none, while the passthrough
    // variant takes the single bool its row supplies.
    registerModule<MIDICCToParams>(typeIdFor(MIDICCToParams::kTypeIds, false));
    registerModule<MIDICCToParams, bool>(typeIdFor(MIDICCToParams::kTypeIds, true));
    registerModule<MIDIRPNToParams>(typeIdFor(MIDIRPNToParams::kTypeIds, false));
    registerModule<MIDIRPNToParams, bool>(typeIdFor(MIDIRPNToParams::kTypeIds, true));
    registerModule<MIDINRPNToParams>(typeIdFor(MIDINRPNToParams::kTypeIds, false));
    registerModule<MIDINRPNToParams, bool>(typeIdFor(MIDINRPNToParams::kTypeIds, true));
    registerModule<MIDINoteNumberToParam>(typeIdFor(MIDINoteNumberToParam::kTypeIds, false));
    registerModule<MIDINoteNumberToParam, bool>(typeIdFor(MIDINoteNumberToParam::kTypeIds, true));
    registerModule<MIDINoteVelocityToParams>(typeIdFor(MIDINoteVelocityToParams::kTypeIds, false));
    registerModule<MIDINoteVelocityToParams, bool>(typeIdFor(MIDINoteVelocityToParams::kTypeIds, true));
    registerModule<NodletValueList, bool, int>(typeIdFor(NodletValueList::kTypeIds, std::pair<bool, int>(false, 0)));
    registerModule<NodletValueList, bool, int>(typeIdFor(NodletValueList::kTypeIds, std::pair<bool, int>(true, 0)));
    registerModule<IndexedValueList>(typeIdFor(IndexedValueList::kTypeIds, 0));
    registerModule<MIDINoteOnToValueList>(typeIdFor(MIDINoteOnToValueList::kTypeIds, false));
    registerModule<MIDINoteOnToValueList, bool>(typeIdFor(MIDINoteOnToValueList::kTypeIds, true));
    registerModule<SampleStack>();
    registerModule<MIDIStack>();
    registerModule<SampleMap>();
    registerModule<MIDIMap>();
    // All sizes and both indexed settings take the same two arguments, so an entry added to
    // kTypeIds gets its creator without a change here.
    for (const auto& type : VariablesMulti::kTypeIds)
        registerModule<VariablesMulti, unsigned, bool>(type.typeId);
    registerModule<XY>();
    registerModule<KeyStroke>();
    registerModule<KeySender>();
    // Of the six entries, the four with discrete 0 pass. The two others need a third constructor
    // argument and are registered further down.
    for (const auto& type : ParameterModulator::kTypeIds)
        if (!type.key.discrete)
            registerModule<ParameterModulator, unsigned, bool>(type.typeId);
    for (const auto& type : ParameterModulatorRelative::kTypeIds)
        if (!type.key.discrete)
            registerModule<ParameterModulatorRelative, unsigned, int>(type.typeId);
#ifdef NODLET_DISCRETE
    for (const auto& type : ParameterModulator::kTypeIds)
        if (type.key.discrete)
            registerModule<ParameterModulator, unsigned, bool, int>(type.typeId);
    // The signature equals that of the sample forms, where discrete is passed as 0; the separate
    // loop just keeps these ids inside the NODLET_DISCRETE condition.
    for (const auto& type : ParameterModulatorRelative::kTypeIds)
        if (type.key.discrete)
            registerModule<ParameterModulatorRelative, unsigned, int>(type.typeId);
    registerModule<SyncExtractor, int>(typeIdFor(SyncExtractor::kTypeIds, 1));
    registerModule<Trigger, int>(typeIdFor(Trigger::kTypeIds, 1));
    registerModule<Variable, bool, int>(typeIdFor(Variable::kTypeIds, std::pair<bool, int>(false, 1)));
    registerModule<Variable, bool, int>(typeIdFor(Variable::kTypeIds, std::pair<bool, int>(true, 1)));
    registerModule<NodletValueList, bool, int>(typeIdFor(NodletValueList::kTypeIds, std::pair<bool, int>(false, 1)));
    registerModule<NodletValueList, bool, int>(typeIdFor(NodletValueList::kTypeIds, std::pair<bool, int>(true, 1)));
    registerModule<IndexedValueList, int>(typeIdFor(IndexedValueList::kTypeIds, 1));
    registerModule<DiscreteStack>();
#endif
}

} // namespace tarvik
