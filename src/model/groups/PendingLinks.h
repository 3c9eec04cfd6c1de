#pragma once
#include "model/module/Link.h"

#include <cstdint>
#include <vector>

namespace tarvik {

class Nodlet;
class NodletGroup;

// The cables of a module whose pins come and go after it is built (a hosted
// plug-in: many tell their latency, and so get their latency pin, only once
// they process; some drop it while their latency is 0). A cable that names
// a pin the module does not have now is kept here, not dropped: from the
// patch reader (the pin comes after the first blocks) and from a rebuild of
// the pins that took the latency pin away. Each rebuild makes the kept
// cables whose pins are back; a save writes them meanwhile, so that the
// file keeps every cable it was read with.
//
// Threads: GUI thread (patch reading and writing, rebuilds of the pins).
class PendingLinks {
public:
    virtual ~PendingLinks() = default;

    // At a patch's reading, for a link of group: when one end is a module
    // of the group that keeps cables and has no pin at the link's index of
    // the type of the other end's pin, the module keeps it and the answer is
    // true (the link is not made now); otherwise false.
    static bool keepIfPinMissing(NodletGroup& group, const Link& link);

    // A cable to keep for module (one of its ends). toLatencyPin: it goes
    // to the module's latency pin, wherever that lands.
    void keepLink(const Link& link, bool toLatencyPin = false);
    // Makes through group the kept cables of module whose pins are there
    // now (a latency pin's cable to the sample output past the module's
    // channelOutputs channels); cables whose other end left the group are
    // forgotten, the others stay kept. Takes the graph lock for each link.
    void makeKeptLinks(Nodlet& module, NodletGroup& group, uint32_t channelOutputs);
    // The kept cables whose other end is still in group, as a save writes
    // them.
    std::vector<Link> keptLinks(const NodletGroup& group) const;
    // The kept cables of modules (children of one group) as a selection
    // written of them carries them: those between two of the modules, and
    // with outsideToo those to the rest of the group as well (a cut or a
    // delete, which takes every cable of what it removes; a copy carries only
    // the cables among what it copies).
    static std::vector<Link> keptLinksOf(const std::vector<Nodlet*>& modules, bool outsideToo);
    bool keepsLinks() const { return !kept_.empty(); }

private:
    struct Kept {
        Link link;
        bool toLatencyPin;
    };
    std::vector<Kept> kept_;
};

} // namespace tarvik
