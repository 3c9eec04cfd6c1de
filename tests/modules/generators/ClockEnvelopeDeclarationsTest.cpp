/*
 * Looks up a fixed list of module types in the catalogue by id, creates one of each and compares
 * what the new object reports with the listed row. A change to an id, name, pin count, parameter
 * count, flag or GUI type therefore fails here until the table is changed with it.
 */
#include "model/module/Nodlet.h"
#include "model/parameters/Parameter.h"
#include "model/registry/BasicNodletsCatalogue.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tarvik::test {
namespace clockenvelopedeclarationstest {

struct DeclaredType {
    const char* typeId;
    const char* name;
    size_t inputs, outputs, ownParameters;
    bool stepByStep, presets;
    int32_t guiType;
};

// What a patch relies on of each type: id, name, pin counts and the number
// of its own parameters (their details are in the catalogue's golden file).
const std::vector<DeclaredType> kDeclaredTypes = {
    {"com.tarvik.TriggerClock", "TriggerClock", 2, 1, 1, true, true, Nodlet::GUIGeneric},
    {"com.tarvik.GateClock", "GateClock", 2, 1, 1, true, true, Nodlet::GUIGeneric},
    {"com.tarvik.GateTriggerDivider", "Gate/Trigger Divider", 2, 1, 1, true, true, Nodlet::GUIGeneric},
    {"com.tarvik.GateTriggerSequencer_32", "Gate/Trigger Sequencer", 2, 1, 34, true, true, Nodlet::GUIGeneric},
    {"com.tarvik.ADSREnvelope", "ADSR", 2, 2, 7, true, true, Nodlet::GUIGeneric},
    {"com.tarvik.AHDSREnvelope", "AHDSR", 2, 2, 8, true, true, Nodlet::GUIGeneric},
    {"com.tarvik.BasicADSREnvelope", "Basic ADSR", 6, 2, 3, true, false, Nodlet::GUIGeneric},
    {"com.tarvik.BasicAHDSREnvelope", "Basic AHDSR", 7, 2, 3, true, false, Nodlet::GUIGeneric},
    {"com.tarvik.Accum", "Accum", 5, 2, 2, true, true, Nodlet::GUIGeneric},
    {"com.tarvik.Change", "Change", 1, 1, 0, true, false, Nodlet::GUINone},
#ifdef NODLET_DISCRETE
    {"com.tarvik.discrete.Change", "Change", 0, 0, 0, false, false, Nodlet::GUINone},
#endif
    {"com.tarvik.AllpassFilter", "Allpass Filter", 2, 1, 1, true, true, Nodlet::GUIGeneric},
    {"com.tarvik.AllpassFilter2", "Allpass Filter 2", 2, 1, 0, true, true, Nodlet::GUIGeneric},
};

TEST(ClockAndEnvelopeTypes, AreCreatableWithTheirDeclarations)
{
    // Ties the build's sample type to the table: the row under NODLET_DISCRETE must be present
    // when Sample has 8 bytes and absent otherwise. A new row has to raise both numbers.
    EXPECT_EQ(kDeclaredTypes.size(), sizeof(Sample) == 8 ? 13u : 12u);
    for (const DeclaredType& t : kDeclaredTypes) {
        SCOPED_TRACE(t.typeId);
        const BasicNodletsCatalogue::Row* row = BasicNodletsCatalogue::find(t.typeId);
        // An ASSERT ends the whole test, not just this row, because the pointer is dereferenced
        // next. Rows after a missing type are then not looked at.
        ASSERT_NE(row, nullptr);
        ASSERT_NE(BasicNodletsCatalogue::creatorOf(*row), nullptr);
        // Declared before the module, so it outlives it and is in place during both creation and
        // destruction.
        LogCapture quiet;
        std::unique_ptr<Nodlet> module(BasicNodletsCatalogue::create(*row));
        ASSERT_NE(module, nullptr);
        EXPECT_EQ(module->getTypeId(), t.typeId);
        EXPECT_EQ(module->getInstanceName(), t.name);
        // Counts pins for sample signals, which is why the discrete Change row has 0 and 0.
        EXPECT_EQ(module->getNumInputs(SignalSample), t.inputs);
        EXPECT_EQ(module->getNumOutputs(SignalSample), t.outputs);
        std::vector<Parameter*> parameters;
        module->getParameters(parameters);
        // Parameters with negative ids are skipped, so ownParameters must not include them.
        size_t own = 0;
        for (Parameter* p : parameters)
            own += p->getId() >= 0 ? 1 : 0;
        EXPECT_EQ(own, t.ownParameters);
        EXPECT_EQ(module->hasFlags(Nodlet::FlagStepByStep), t.stepByStep);
        EXPECT_EQ(module->hasFlags(Nodlet::FlagPresets), t.presets);
        EXPECT_EQ(module->getGUIType(), t.guiType);
    }
}

} // namespace clockenvelopedeclarationstest
} // namespace tarvik::test
