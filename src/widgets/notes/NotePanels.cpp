/*
 * Fills the list that pairs a module type id with the factory of its panel. The comment module has
 * a panel of its own, the monitors share MIDIMonitorGUI through LogMonitor, and the remappers
 * share MIDIGraphGUI through Nodlet.
 */
#include "widgets/notes/NotePanels.h"

#include "modules/math/NodletComment.h"
#include "modules/midi/remappers/CCValueModules.h"
#include "modules/midi/transposers/NoteRemappers.h"
#include "modules/monitors/DiscreteMonitor.h"
#include "modules/monitors/MIDIMonitor.h"
#include "modules/monitors/MIDIMonitor2.h"
#include "widgets/ModulePanels.h"
#include "widgets/midigraph/MIDIGraphGUI.h"
#include "widgets/notes/CommentGUI.h"
#include "widgets/notes/MIDIMonitorGUI.h"

namespace tarvik {

void addNoteAndGraphPanels(std::vector<std::pair<std::string, GUIContainer::PanelFactory>>& panels)
{
    panels.emplace_back(NodletComment::kTypeId, ModulePanels::factoryOf<NodletComment, CommentGUI>());
    // The list is keyed by type id, so a module class with two ids needs two entries, even though
    // both carry the same kind of factory.
    panels.emplace_back(MIDIMonitor::kTypeIds[0].typeId, ModulePanels::factoryOf<LogMonitor, MIDIMonitorGUI>());
    panels.emplace_back(MIDIMonitor::kTypeIds[1].typeId, ModulePanels::factoryOf<LogMonitor, MIDIMonitorGUI>());
    panels.emplace_back(MIDIMonitor2::kTypeIds[0].typeId, ModulePanels::factoryOf<LogMonitor, MIDIMonitorGUI>());
    panels.emplace_back(MIDIMonitor2::kTypeIds[1].typeId, ModulePanels::factoryOf<LogMonitor, MIDIMonitorGUI>());
#ifdef NODLET_DISCRETE
    // Added only in builds that define NODLET_DISCRETE, although the module's header is included
    // either way.
    panels.emplace_back(DiscreteMonitor::kTypeId, ModulePanels::factoryOf<LogMonitor, MIDIMonitorGUI>());
#endif
    panels.emplace_back(MIDICCValueRemapper::kTypeId, ModulePanels::factoryOf<Nodlet, MIDIGraphGUI>());
    panels.emplace_back(MIDINoteVelocityRemapper::kTypeIds[0].typeId, ModulePanels::factoryOf<Nodlet, MIDIGraphGUI>());
    panels.emplace_back(MIDINoteVelocityRemapper::kTypeIds[1].typeId, ModulePanels::factoryOf<Nodlet, MIDIGraphGUI>());
}

} // namespace tarvik
