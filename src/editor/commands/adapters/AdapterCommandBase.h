#pragma once
#include "editor/commands/history/CommandBase.h"
#include "editor/canvas/gl/GLMath.h"
#include "model/module/PinInfo.h"

#include <string>
#include <utility>
#include <vector>

namespace tarvik {

class MutexOLD;
class NodletInstance;
class ParameterSource;
class PolyphonicNodlet;

// What the commands that put an adapter module in the place of a group (or
// take it away again) share: moving the canvas body, remapping and relinking
// the cables, carrying parameter links over.
//
// GUI thread only.
class AdapterCommandBase : public CommandBase {
protected:
    using CommandBase::CommandBase;

    // Holds the instance's graph lock for a step that changes the group being
    // adapted, or the adapter being taken apart, for the scope's life
    // (NodletInstance::lockAdapting).
    class AdaptingLock {
    public:
        AdaptingLock(NodletInstance* instance, Nodlet& changed);
        ~AdaptingLock();
        AdaptingLock(const AdaptingLock&) = delete;
        AdaptingLock& operator=(const AdaptingLock&) = delete;

    private:
        MutexOLD* mutex_;
    };

    // A parameter link as owner UIDs and parameter ids.
    struct ParameterLinkIds {
        std::string producerUID;
        int producerId = 0;
        std::string listenerUID;
        int listenerId = 0;
    };
    // Where a removed body stood and how large it was.
    struct BodyPlace {
        Vec3f position{};
        double width = 0.0;
        double height = 0.0;
    };

    // Deletes the module's bodies, answering the place of the last.
    BodyPlace takeBodies(Nodlet* module) const;
    // A body of the module at the place (sizes truncated to whole numbers).
    void placeBody(Nodlet* module, const BodyPlace& place) const;
    // Links each record in the group (lock taken) and gives it a cable;
    // records the group refuses are dropped.
    void relink(NodletGroup* group, const std::vector<Link>& links) const;
    // Relinks the records of a polyphony adapter made in a group's place:
    // those into the adapter, then, the walks of the patch as it now stands
    // published (NodletInstance::publishHeldChanges), those out of it. What
    // read the group hears it until a walk runs the adapter, and the adapter
    // from then on, never an adapter that no walk runs yet.
    void relinkAdapter(NodletGroup* group, const std::vector<Link>& links, const std::string& adapterUID) const;
    // The output of `to` with the signal type and index within that type of
    // `from`'s output `index` (from the copied list), or -1.
    static int32_t matchingOutput(const std::vector<PinInfo>& fromOutputs, int32_t index, Nodlet* to);
    // The links as `to` would carry them in the place of `from`.
    static std::vector<Link> moveLinks(const std::vector<Link>& links, const std::string& from,
                                       const std::vector<PinInfo>& fromOutputs, Nodlet* to);
    static std::vector<ParameterLinkIds> parameterLinksOf(ParameterSource* source);
    // Makes the links again with `from`'s UID standing for `to`.
    static void moveParameterLinks(const std::vector<ParameterLinkIds>& links, const std::string& from, Nodlet* to);
    // Takes the voices out of a polyphony adapter taken out of the patch,
    // answering its first voice (or null). Fenced, the walks the hold keeps
    // running leave the adapter, and what reads it, as they stand while its
    // voices go (a block that found its voice lock taken would play
    // silence). It is not stopped, which clears its outputs: emptied, it
    // runs nothing, and keeps its last block for those readers until it is
    // freed with the hold's other removed modules (freeAdapter).
    NodletGroup* emptyPolyphonic(PolyphonicNodlet& adapter) const;
    // Frees an adapter taken out of the patch once its groups are taken back
    // out of it: kept to the hold's end, as any module an edit removes, while
    // the walks the hold keeps running may still name it
    // (NodletInstance::freeRemoved).
    void freeAdapter(Nodlet* adapter) const;
};

} // namespace tarvik
