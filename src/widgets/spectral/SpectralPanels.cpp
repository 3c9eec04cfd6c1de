/*
 * Registers the spectral modules' panels: each call pairs a panel class with the module types it
 * serves, so a module type that is to get one of these panels must stand in one of the calls.
 */
#include "widgets/spectral/SpectralPanels.h"

#include "modules/spectral/SpectralVariable.h"
#include "modules/spectral/graph/SpectralBinDelay.h"
#include "modules/spectral/graph/SpectralGraph.h"
#include "modules/spectral/graph/SpectralGraphAnalyzer.h"
#include "modules/spectral/graph/SpectralGraphEditor.h"
#include "widgets/param/VariableGUI.h"
#include "widgets/spectral/SpectralDisplayGraphGUI.h"
#include "widgets/spectral/SpectralEditorGraphGUI.h"
#include "widgets/spectral/SpectralGraphGUI.h"

namespace tarvik {

void addSpectralPanels(ModulePanels::List& panels)
{
    // SpectralGraph and SpectralBinDelay share one panel class here, with SpectralUsingGraph as
    // their common type.
    ModulePanels::add<SpectralUsingGraph, SpectralGraphGUI, SpectralGraph, SpectralBinDelay>(panels);
    ModulePanels::add<SpectralGraphEditor, SpectralEditorGraphGUI, SpectralGraphEditor>(panels);
    ModulePanels::add<SpectralGraphAnalyzer, SpectralDisplayGraphGUI, SpectralGraphAnalyzer>(panels);
    // A constant source: the panel of the parameter control modules' variable.
    ModulePanels::add<SpectralVariable, VariableGUI, FrequencyVariable, MagnitudeVariable>(panels);
}

} // namespace tarvik
