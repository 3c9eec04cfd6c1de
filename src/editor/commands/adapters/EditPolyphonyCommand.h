#pragma once
#include "editor/commands/history/CommandBase.h"

namespace tarvik {

class PolyphonicNodlet;

// "Polyphonic Adapter": new voice count, note protection, stealing priority
// and retrigger of a polyphonic adapter; Undo gives back the old ones.
//
// GUI thread only.
class EditPolyphonyCommand : public CommandBase {
public:
    struct Settings {
        uint64_t voices = 12;
        int32_t protection = 0;
        int32_t stealing = 0;
        bool retrigger = false;
    };

    EditPolyphonyCommand(PolyphonicNodlet* polyphonic, NodletInstance* instance, uint64_t voices,
                         int32_t protection, int32_t stealing, bool retrigger);

    bool Do() override;
    bool Undo() override;

private:
    bool apply(const Settings& to, const Settings& from);

    std::string polyphonicUID_;
    Settings new_;
    Settings old_;
};

} // namespace tarvik
