/*
 * Adds one entry to the panel list, tying SyncTransport modules to the SyncTransportGUI panel.
 */
#include "widgets/transport/TransportPanels.h"

#include "modules/transport/SyncTransport.h"
#include "widgets/transport/SyncTransportGUI.h"

namespace tarvik {

void addTransportPanels(ModulePanels::List& panels)
{
    ModulePanels::add<SyncTransport, SyncTransportGUI, SyncTransport>(panels);
}

} // namespace tarvik
