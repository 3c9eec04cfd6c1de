#pragma once
#include "editor/commands/adapters/AdapterCommandBase.h"

namespace tarvik {

class DSPAdapter;

// What the DSP adapter commands share: the wrap step (a group of the parent
// goes inside a new DSP adapter that takes its place and cables) and the
// unwrap step (the adapter gives its group back to the parent). Neither
// touches the modified flag; the subclasses do.
//
// GUI thread only.
class DSPAdaptCommandBase : public AdapterCommandBase {
public:
    DSPAdaptCommandBase(const wxString& name, NodletInstance* instance, NodletGroup* parent, bool resampling,
                        double factor);

    bool Do() override { return wrap(); }
    bool Undo() override { return unwrap(); }

    const std::string& getAdapterUID() const { return adapterUID_; }
    const std::string& getGroupUID() const { return groupUID_; }

protected:
    bool wrap();
    bool unwrap();
    // Relinks the records of the adapter made in the group's place and lets
    // it take the group over (DSPAdapter::adoptGroup).
    void adopt(NodletGroup* parent, DSPAdapter& adapter, const std::vector<Link>& links);
    // Either step may be the Do, the other its undo: each puts the
    // parent's links in the order they had before the step it follows
    // (relinking appends), then keeps `before`, the order it found.
    void restoreLinkOrder(NodletGroup* parent, const std::vector<Link>& before);

    std::string parentUID_;
    std::string groupUID_;
    std::string adapterUID_;
    std::vector<Link> savedLinks_;
    std::vector<Link> linkOrder_;  // the parent's links before the last step
    bool resampling_;
    double factor_;
};

} // namespace tarvik
