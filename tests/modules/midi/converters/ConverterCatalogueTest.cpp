/*
 * Walks the module catalogue, picks the rows whose class belongs to the converter family, and
 * creates a module from each to compare it with its row. The set of class names decides what is
 * covered, and the totals at the end catch a row that has gone missing or been added. A second
 * test looks up the system exclusive creators by id and checks their pins.
 */
#include "model/module/Nodlet.h"
#include "model/registry/BasicNodletsCatalogue.h"
#include "modules/midi/converters/ConverterClasses.h"
#include "support/LogCapture.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tarvik {
namespace converter_catalogue_test {

// Every row of the family can be made and reports the row's id; the rows
// of discrete twins make modules whose value pins are discrete.
TEST(ConverterCatalogue, EveryRowCreatesItsType)
{
    test::LogCapture quiet;
    size_t creatable = 0;
    for (const BasicNodletsCatalogue::Row& row : BasicNodletsCatalogue::rows()) {
        if (!test::converterClasses().count(row.className))
            continue;
        SCOPED_TRACE(row.typeId);
        ASSERT_NE(BasicNodletsCatalogue::creatorOf(row), nullptr);
        test::ModuleBench bench(44100, 64);
        Nodlet& module = bench.load(BasicNodletsCatalogue::create(row));
        EXPECT_EQ(module.getTypeId(), row.typeId);
        // Searching backwards from position 0 can match just at the start, so this is a prefix
        // test.
        const bool twin = std::string(row.typeId).rfind("com.tarvik.discrete.", 0) == 0;
        EXPECT_EQ(twin, row.discreteOnly);
#ifdef NODLET_DISCRETE
        if (twin) {
            EXPECT_EQ(module.getNumInputs(SignalSample) + module.getNumOutputs(SignalSample), 0u);
            EXPECT_GT(module.getNumInputs(SignalDiscrete) + module.getNumOutputs(SignalDiscrete), 0u);
        }
#endif
        ++creatable;
    }
#ifdef NODLET_DISCRETE
    // Changes with the catalogue: a new row for a listed class must raise this total, and the one
    // in the fuzz test with it.
    EXPECT_EQ(creatable, 42u);
#else
    EXPECT_EQ(creatable, 25u);
#endif
}

TEST(ConverterCatalogue, SysExCreatorSizes)
{
    test::LogCapture quiet;
    for (int size : {8, 16, 32}) {
        const std::string id = "com.tarvik.MIDISysExMessageCreator_" + std::to_string(size);
        const BasicNodletsCatalogue::Row* row = BasicNodletsCatalogue::find(id);
        // Has to be an assertion that stops the test, since the row is dereferenced below.
        ASSERT_NE(row, nullptr) << id;
        test::ModuleBench bench(44100, 64);
        Nodlet& module = bench.load(BasicNodletsCatalogue::create(*row));
        EXPECT_EQ(module.getTypeId(), id);
        EXPECT_EQ(module.getInstanceName(), "SysEx Message Creator");
        // One sample input more than the size, so the form of size 8 has 9.
        EXPECT_EQ(module.getNumInputs(SignalSample), size_t(size + 1));
        EXPECT_EQ(module.getNumOutputs(SignalMIDI), 1u);
    }
}

} // namespace converter_catalogue_test
} // namespace tarvik
