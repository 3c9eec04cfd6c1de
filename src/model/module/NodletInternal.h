#pragma once
#include "model/context/GUIContainer.h"
#include "model/module/look/BodyColour.h"
#include "model/module/look/NodletGeometry.h"
#include "model/presets/PresetList.h"

#include <cstdint>
#include <map>
#include <string>

namespace tarvik {

class NodletGroup;

// What a module keeps apart from the fields the block walk reads every
// block: its identity, capabilities and owner group, its geometry on the
// canvas and of its window, its presets, its property map, its window and
// its custom body colour. Held by the module
// base; subclasses reach it through the base's accessors. GUI thread (the
// presets also on the thread that changed "Preset Number").
struct NodletInternal {
    std::string uid;
    std::string typeId;
    std::string instanceName;  // the type's display name
    int32_t capabilityFlags = 124;  // Nodlet::DefaultFlags
    int32_t guiType = 0;  // Nodlet::GUIGeneric
    bool writesWholeBlocks = false;  // Nodlet::Declared::writesWholeBlocks
    bool pulledByDriver = false;  // Nodlet::Declared::pulledByDriver
    NodletGroup* parentGroup = nullptr;
    NodletGeometry geometry;
    GUIContainer* gui = nullptr;  // owned
    std::map<std::string, std::string> properties;
    PresetList presets;
    // "Open UI" stays though the module shows no window.
    bool windowParameterFlag = false;
    // Nodlet::leaveRegistries ran: the destructor leaves the pool alone.
    bool registriesLeft = false;
    BodyColour bodyColour;
};

} // namespace tarvik
