#include "support/CatalogueRows.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvik {
namespace osc_catalogue_test {

// Every OSC row makes a module of its own id, with the default name of its
// class and the pins of its size (N values and the trigger; 9 discrete).
TEST(OSCCatalogue, EveryRowMakesItsSize)
{
    const size_t made = test::forEachCreatableRow(
        [](const BasicNodletsCatalogue::Row& row) {
            return std::string(row.categoryPath).find("OSC\t") != std::string::npos;
        },
        [](const BasicNodletsCatalogue::Row& row, Nodlet& module) {
            const std::string cls = row.className;
            const bool creator = cls.rfind("OSCCreator", 0) == 0;
            if (cls == "OSCMIDI") {
                EXPECT_EQ(module.getInstanceName(), "OSC MIDI");
                EXPECT_EQ(module.getNumInputs(SignalMIDI), 1u);
                EXPECT_EQ(module.getNumOutputs(SignalMIDI), 1u);
                return;
            }
            EXPECT_EQ(module.getInstanceName(), creator ? "OSC Creator" : "OSC Extractor");
            EXPECT_FALSE(module.hasFlags(Nodlet::FlagRandomize));
            const uint32_t n = row.arg<uint32_t>(0);
            const bool discrete = row.arg<int32_t>(1) != 0;
            const int32_t type = discrete ? 4 : SignalSample;
            const uint32_t pins = discrete ? 9 : n + 1;
            EXPECT_EQ(creator ? module.getNumInputs(type) : module.getNumOutputs(type), pins);
            EXPECT_EQ(creator ? module.getNumOutputs(type) : module.getNumInputs(type), 0u);
        });
#ifdef NODLET_DISCRETE
    EXPECT_EQ(made, 33u);
#else
    EXPECT_EQ(made, 29u);
#endif
}

} // namespace osc_catalogue_test
} // namespace tarvik
