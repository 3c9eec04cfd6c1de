#pragma once
#include "editor/commands/modules/ChangeColourCommand.h"

namespace tarvik {

// "Reset nodlets colour": the selected modules return to the skin colours;
// the custom colours they had are recorded by Do and given back by Undo.
//
// GUI thread only.
class ResetColourCommand : public ChangeColourCommand {
public:
    ResetColourCommand(const std::vector<GLObject*>& selection, NodletInstance* instance);

    bool Do() override;
    bool Undo() override;

private:
    std::map<std::string, ColourFloats> old_;
};

} // namespace tarvik
