/*
 * Pairs both table modules with the editor panels that show them, adding the registrations to the
 * caller's list in one call.
 */
#include "widgets/graphs/GraphPanels.h"

#include "modules/audio/filters/FIRTable.h"
#include "modules/audio/shaping/LookupTable.h"
#include "widgets/graphs/GraphGUI.h"
#include "widgets/graphs/GraphGUI2.h"

namespace tarvik {

void addGraphPanels(ModulePanels::List& panels)
{
    ModulePanels::add<LookupTable, GraphGUI, LookupTable>(panels);
    ModulePanels::add<FIRTable, GraphGUI2, FIRTable>(panels);
}

} // namespace tarvik
