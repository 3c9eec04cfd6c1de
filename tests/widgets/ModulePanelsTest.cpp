#include "widgets/ModulePanels.h"

#include "model/registry/BasicNodletsCatalogue.h"
#include "modules/Register.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tarvik;

// Every type with a panel of its own is a type of this variant's catalogue
// (the modules registered as the application does before its panels).
TEST(ModulePanels, EveryPanelTypeIsACatalogueType)
{
    registerBuiltinModules();
    const std::vector<std::string> ids = ModulePanels::typeIds();
#ifdef NODLET_DISCRETE
    EXPECT_EQ(ids.size(), 186u);  // with the discrete clip, counter, monitor, matrices, variables and modulators
#else
    EXPECT_EQ(ids.size(), 175u);  // without the discrete clip, counter, monitor, variables and modulators
#endif
    EXPECT_EQ(BasicNodletsCatalogue::mismatches(ids), std::vector<std::string>{});
}
