#pragma once
#include "editor/commands/history/CommandBase.h"

#include <wx/colour.h>

#include <array>
#include <map>
#include <string>
#include <vector>

namespace tarvik {

class GLObject;

using ColourFloats = std::array<float, 4>;

// "Change nodlets colour": every selected module gets the chosen custom body
// colour. Undo gives each module the custom colour it had before (recorded
// by the first Do), or the skin colours when it had none. The patch is
// marked modified, so closing asks before the change is lost.
//
// GUI thread only.
class ChangeColourCommand : public CommandBase {
public:
    // Objects that are not bodies are ignored.
    ChangeColourCommand(const std::vector<GLObject*>& selection, NodletInstance* instance, const wxColour& colour);

    bool Do() override;
    bool Undo() override;

    const std::vector<std::string>& getModuleUIDs() const { return uids_; }
    // 0..255 per channel to 0..1.
    static ColourFloats toFloats(const wxColour& colour);

    // The UIDs of the modules of the bodies, in selection order.
    static std::vector<std::string> bodyUIDs(const std::vector<GLObject*>& selection);
    // Sets (or clears, with null) the module's custom colour and its bodies'.
    void applyColour(Nodlet* module, const ColourFloats* colour) const;

protected:
    ChangeColourCommand(const wxString& name, const std::vector<GLObject*>& selection, NodletInstance* instance);

private:
    std::vector<std::string> uids_;
    ColourFloats colour_;
    std::map<std::string, ColourFloats> old_;
    bool recorded_ = false;
};

} // namespace tarvik
