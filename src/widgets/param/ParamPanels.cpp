/*
 * Registers the panel classes for eight module types. In each line the first name is the type
 * through which the panel is handed its module, the second is the panel, and the rest are the
 * module types that get it.
 */
#include "widgets/param/ParamPanels.h"

#include "modules/param/ParameterModulator.h"
#include "modules/param/Variable.h"
#include "modules/param/keys/KeyStroke.h"
#include "modules/param/lists/MIDINoteOnToValueList.h"
#include "modules/param/maps/MIDIMap.h"
#include "modules/param/maps/SampleMap.h"
#include "modules/param/pads/VariablesMulti.h"
#include "modules/param/pads/XY.h"
#include "widgets/notes/MIDINoteOnToValueListGUI.h"
#include "widgets/param/ParameterModulatorGUI.h"
#include "widgets/param/VariableGUI.h"
#include "widgets/param/keys/KeyStrokeGUI.h"
#include "widgets/param/maps/MapGUI.h"
#include "widgets/param/pads/VariablesMultiGUI.h"
#include "widgets/param/pads/XYGUI.h"

namespace tarvik {

void addParameterControlPanels(ModulePanels::List& panels)
{
    ModulePanels::add<Variable, VariableGUI, Variable>(panels);
    ModulePanels::add<ParameterModulator, ParameterModulatorGUI, ParameterModulator>(panels);
    // This panel needs no more than a Nodlet: it finds the output and the list by parameter ids 0
    // and 1.
    ModulePanels::add<Nodlet, MIDINoteOnToValueListGUI, MIDINoteOnToValueList>(panels);
    ModulePanels::add<MapNodlet, MapGUI, SampleMap, MIDIMap>(panels);
    ModulePanels::add<VariablesMulti, VariablesMultiGUI, VariablesMulti>(panels);
    ModulePanels::add<XY, XYGUI, XY>(panels);
    ModulePanels::add<KeyStroke, KeyStrokeGUI, KeyStroke>(panels);
}

} // namespace tarvik
