/*
 * Creates every module of the MIDI utility family through the catalogue and checks that the object
 * reports the type id of the row it came from. The first test filters the rows by class name and
 * counts what it created. The second, built only with NODLET_DISCRETE, looks up two ids of one
 * class and checks which form comes out.
 */
#include "model/registry/BasicNodletsCatalogue.h"
#include "modules/midi/utilities/MIDIReporters.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace tarvik::midi_utility_catalogue_test {

// Matched against a row's className, which several rows can share: these 13 names cover 19 rows,
// or 23 with the discrete twins.
const std::set<std::string> kUtilityClasses = {
    "MIDIVoiceCounter", "MIDITimeDelta",  "MIDIActivity",     "MIDINoteCloser",   "MIDIAftertouchToParams",
    "MIDICPToParam",    "MIDIPCToParam",  "MIDISwitcher",     "MIDISwitcher2",    "MIDISplitter",
    "MIDINoteSplitter", "MIDICCSplitter", "MIDICCLatch"};

// The utility family's rows are creatable and each creates its own type
// (four discrete twins in the build that has them).
TEST(MIDIUtilityCatalogue, RowsCreateTheirTypes)
{
    test::LogCapture quiet;
    size_t creatable = 0;
    for (const BasicNodletsCatalogue::Row& row : BasicNodletsCatalogue::rows()) {
        if (!kUtilityClasses.count(row.className))
            continue;
        SCOPED_TRACE(row.typeId);
        ASSERT_NE(BasicNodletsCatalogue::creatorOf(row), nullptr);
        std::unique_ptr<Nodlet> module(BasicNodletsCatalogue::create(row));
        ASSERT_NE(module, nullptr);
        EXPECT_EQ(module->getTypeId(), row.typeId);
        ++creatable;
    }
#ifdef NODLET_DISCRETE
    // A row absent from the catalogue never enters the loop, so this count is what notices it.
    EXPECT_EQ(creatable, 23u);
#else
    EXPECT_EQ(creatable, 19u);
#endif
}

#ifdef NODLET_DISCRETE
// "Activity" makes the sample form and "MIDI Activity" the twin; both name
// themselves "MIDI Activity".
TEST(MIDIUtilityCatalogue, ActivityEntriesPickTheForm)
{
    test::LogCapture quiet;
    for (const char* id : {"com.tarvik.MIDIActivity", "com.tarvik.discrete.MIDIActivity"}) {
        const BasicNodletsCatalogue::Row* row = BasicNodletsCatalogue::find(id);
        ASSERT_NE(row, nullptr);
        std::unique_ptr<Nodlet> module(BasicNodletsCatalogue::create(*row));
        auto* activity = dynamic_cast<MIDIActivity*>(module.get());
        ASSERT_NE(activity, nullptr);
        // The palette name, not the instance name, tells the two apart.
        const bool twin = std::string(row->paletteName) == "MIDI Activity";
        EXPECT_EQ(activity->isDiscrete(), twin) << row->paletteName;
        EXPECT_EQ(activity->getInstanceName(), "MIDI Activity");
    }
}
#endif

} // namespace tarvik::midi_utility_catalogue_test
