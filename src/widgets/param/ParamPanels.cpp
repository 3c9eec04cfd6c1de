#include "widgets/param/ParamPanels.h"

#include "modules/param/ParameterModulator.h"
#include "modules/param/Variable.h"
#include "widgets/param/ParameterModulatorGUI.h"
#include "widgets/param/VariableGUI.h"

namespace tarvik {

void addParameterControlPanels(ModulePanels::List& panels)
{
    ModulePanels::add<Variable, VariableGUI, Variable>(panels);
    ModulePanels::add<ParameterModulator, ParameterModulatorGUI, ParameterModulator>(panels);
}

} // namespace tarvik
