/*
 * Builds the constant table through which the clocks, dividers, envelopes and allpass filters are
 * offered, one row for each entry, and hands it out as a read-only view.
 */
#include "model/registry/TypeRow.h"
#include "modules/generators/Accum.h"
#include "modules/generators/AllpassFilters.h"
#include "modules/generators/Change.h"
#include "modules/generators/Clocks.h"
#include "modules/generators/GateTrigger.h"
#include "modules/generators/StagedEnvelopes.h"

#include <span>

namespace tarvik {

// Clocks, gate dividers and sequencers, staged envelopes and their kin: palette name, category path and constructor arguments of each.
std::span<const BasicNodletsCatalogue::Row> clockAndEnvelopeTypes()
{
    // Rows made with typeRowFor spell out the type id and the constructor argument, and the two
    // must agree: 32 steps makes the sequencer declare an id ending in _32. Change is listed twice
    // under discrete support, with the argument 1 selecting its event form and that form's own id.
    static constexpr BasicNodletsCatalogue::Row kRows[] = {
        typeRow<GateClock>("Gate Clock", "Building Blocks\t"),
        typeRow<TriggerClock>("Trigger Clock", "Building Blocks\t"),
        typeRow<GateTriggerDivider>("Gate/Trigger Divider", "Building Blocks\t"),
        typeRowFor<GateTriggerSequencer>("com.tarvik.GateTriggerSequencer_32", "Gate/Trigger Sequencer", "Building Blocks\t", 32),
        typeRowFor<Change>("com.tarvik.Change", "Change", "Building Blocks\tMath\t"),
        typeRow<Accum>("Accum", "Building Blocks\tMath\t"),
#ifdef NODLET_DISCRETE
        typeRowFor<Change>("com.tarvik.discrete.Change", "Change", "Building Blocks\tDiscrete\tMath\t", 1),
#endif
        typeRow<ADSREnvelope>("ADSR Envelope", "Building Blocks\tEnvelopes\t"),
        typeRow<AHDSREnvelope>("AHDSR Envelope", "Building Blocks\tEnvelopes\t"),
        typeRow<BasicADSREnvelope>("Basic ADSR", "Building Blocks\tEnvelopes\t"),
        typeRow<BasicAHDSREnvelope>("Basic AHDSR", "Building Blocks\tEnvelopes\t"),
        typeRow<AllpassFilter>("Allpass Filter", "Building Blocks\tFilters\t"),
        typeRow<AllpassFilter2>("Allpass Filter 2", "Building Blocks\tFilters\t"),
    };
    // The span only refers to the rows; their static storage keeps it valid after the return.
    return kRows;
}

} // namespace tarvik
