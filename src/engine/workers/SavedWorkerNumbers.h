#pragma once
#include "model/groups/NodletGroupListener.h"

#include <cstdint>
#include <map>
#include <string>

namespace tarvik {

class Nodlet;

// The worker numbers patches gave modules that this machine has no such
// worker for (fewer processors than where the patch was saved; one
// processor: no worker at all). The pool runs such a module where it can
// and writes the patch's number back, so that the patch keeps it for a
// machine that has the worker. A number is forgotten when its module is
// assigned anew or leaves its group (deleted, moved).
//
// Threads: GUI thread, like the pool's assignments.
class SavedWorkerNumbers : public NodletGroupListener {
public:
    // Keeps n for the module, which lies in a group (one without a group
    // is not kept: nothing would say when it goes).
    void keep(Nodlet* module, int32_t n);
    void forget(Nodlet* module);
    // The kept number of the module, or -1.
    int32_t numberOf(const Nodlet* module) const;
    // Module UID -> kept number for every module kept; entries already in
    // the map are kept.
    void addTo(std::map<std::string, int32_t>& out) const;

    void groupChanged(const NodletGroupEvent& event) override;

private:
    // Live modules only: each one's group tells when it leaves.
    std::map<const Nodlet*, int32_t> numbers_;
};

} // namespace tarvik
