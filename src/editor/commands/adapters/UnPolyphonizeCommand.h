#pragma once
#include "editor/commands/adapters/AdapterCommandBase.h"

namespace tarvik {

class PolyphonicNodlet;

// "UnPolyphonize": a polyphonic adapter gives way to its first voice, an
// ordinary group again, with the adapter's cables and parameter links.
// Undo builds the adapter again under its old UID with its old settings.
//
// GUI thread only.
class UnPolyphonizeCommand : public AdapterCommandBase {
public:
    UnPolyphonizeCommand(NodletGroup* parent, PolyphonicNodlet* polyphonic, NodletInstance* instance);

    bool Do() override;
    bool Undo() override;

    const std::string& getGroupUID() const { return groupUID_; }

private:
    std::string parentUID_;
    std::string polyphonicUID_;
    std::string groupUID_;
    std::vector<Link> savedLinks_;
    // The parent's links before Do: Undo puts them back in this order.
    std::vector<Link> linkOrder_;
    uint64_t voices_ = 0;
    int32_t protection_ = 0;
    int32_t stealing_ = 0;
    bool retrigger_ = false;
};

} // namespace tarvik
