#pragma once
#include "model/module/Nodlet.h"
#include "model/parameters/Parameter.h"
#include "widgets/controls/Choice.h"

#include <wx/gdicmn.h>

#include <string>

namespace tarvik {

// What a module's own window and a plug-in window do alike: the frame's
// events the module keeps, and the "Mode" choice.
//
// GUI thread only.
struct ModuleWindowParts {
    // The user closed the window: "Open UI" turns off, and the module and
    // its links are told.
    static void closedByUser(Nodlet* module)
    {
        if (Parameter* openUI = module->getParameter(Nodlet::ParamOpenUI)) {
            module->setParameterBool(openUI, false);
            module->fireParameterUpdate(openUI, true);
        }
    }

    // The frame moved: its position becomes the module's remembered one;
    // the remembered size stays.
    static void moved(Nodlet* module, const wxPoint& at)
    {
        NodletRect rect = module->getGUIGeometry();
        rect.x = static_cast<float>(at.x);
        rect.y = static_cast<float>(at.y);
        module->setGUIGeometry(rect);
    }

    // The entry at index when there is one; otherwise the selection stays.
    static void selectEntry(Choice* choice, int index)
    {
        if (index >= 0 && index < static_cast<int>(choice->GetCount()))
            choice->SetSelection(index);
    }

    // The mode's texts as the choice's entries, its value selected.
    static void fillModeChoice(Choice* choice, Parameter* mode)
    {
        if (!mode)
            return;
        for (const std::string& text : mode->getChoices())
            choice->Append(wxString::FromUTF8(text));
        int value = 0;
        mode->getValue(value);
        selectEntry(choice, value);
    }
};

} // namespace tarvik
