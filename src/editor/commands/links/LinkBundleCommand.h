#pragma once
#include "editor/commands/history/CommandBase.h"

namespace tarvik {

// The common half of the link and unlink commands: making a bundle of links
// in a group with their cables, and removing them again. Each direction
// remembers which records it actually changed, so that going back touches
// only those: a link that existed before the command survives its undo, and
// undoing an unlink makes no link that was not there.
//
// GUI thread only.
class LinkBundleCommand : public CommandBase {
public:
    const std::vector<Link>& getRecords() const { return records_; }

protected:
    LinkBundleCommand(const wxString& name, NodletGroup* group, const std::vector<Link>& records,
                      NodletInstance* instance);

    // Links each record the group accepts and gives it a cable; made holds
    // those. False when the group is gone or nothing was linked.
    bool makeLinks(const std::vector<Link>& records, std::vector<Link>& made);
    // Unlinks each record that exists and removes its cable; removed holds
    // those. False only when the group is gone.
    bool removeLinks(const std::vector<Link>& records, std::vector<Link>& removed);

    std::string groupUID_;
    std::vector<Link> records_;
    // What the last Do changed.
    std::vector<Link> changed_;
};

} // namespace tarvik
