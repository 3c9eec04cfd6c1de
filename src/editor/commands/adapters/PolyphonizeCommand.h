#pragma once
#include "editor/commands/adapters/AdapterCommandBase.h"

namespace tarvik {

// "Polyphonize": a group of the shown group becomes the first voice of a
// polyphonic adapter that takes its place, its cables and its parameter
// links (the group's last sample output, the adapter's activity output,
// has no match and its cables go). Undo puts the group back with the cables
// it had; each Do makes the adapter from the links found then, a redo under
// the UID the first Do gave it.
//
// GUI thread only.
class PolyphonizeCommand : public AdapterCommandBase {
public:
    PolyphonizeCommand(NodletGroup* parent, Nodlet* group, NodletInstance* instance, int32_t voices,
                       int32_t protection, int32_t stealing, bool retrigger);

    bool Do() override;
    bool Undo() override;

    const std::string& getPolyphonicUID() const { return polyphonicUID_; }

private:
    std::string parentUID_;
    std::string groupUID_;
    std::string polyphonicUID_;
    int32_t voices_;
    int32_t stealing_;
    int32_t protection_;
    bool retrigger_;
    std::vector<Link> savedLinks_;
    // The parent's links before Do: Undo puts them back in this order.
    std::vector<Link> linkOrder_;
};

} // namespace tarvik
