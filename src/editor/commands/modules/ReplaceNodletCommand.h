#pragma once
#include "editor/commands/adapters/AdapterCommandBase.h"

#include <functional>
#include <map>
#include <memory>
#include <unordered_map>

namespace tarvik {

// "Replace Nodlet": a module of a group gives way to a new module (of a type
// id, or the module on the clipboard) that takes its place and those of its
// cables whose pins exist on the new module: a pin matches by signal type
// and index within that type. A new controller source also takes over the
// parameter links that the old one drove (controller by controller, its
// parameter ids shifted by the difference of the first controller ids), its
// CC types, and a MIDI device its feedback pairs when it has the same
// direction. The module taken out is held by the instance,
// untouched, so Undo brings back the module itself (UID, parameters,
// presets, geometry, custom data, parameter links, every cable) and a redo
// the same new module. A group made in the patch replaced by its own type id renews each
// of its children instead.
//
// GUI thread only.
class ReplaceNodletCommand : public AdapterCommandBase {
public:
    // The UID no module ever has: the new UID before the first Do.
    static constexpr const char* kNoModule = "doesntexist";

    ReplaceNodletCommand(NodletGroup* group, Nodlet* module, const std::string& newTypeId, NodletInstance* instance);
    // The clipboard variant: the first module of the selection on the clipboard.
    ReplaceNodletCommand(NodletGroup* group, Nodlet* module, NodletInstance* instance);
    ~ReplaceNodletCommand() override;

    bool Do() override;
    bool Undo() override;

    const std::string& getOldUID() const { return oldUID_; }
    const std::string& getNewUID() const { return newUID_; }

    // For each old pin, the position of the first new pin of its signal type
    // and index within that type, or -1.
    static std::vector<int32_t> connectorMap(const std::vector<PinInfo>& oldPins, const std::vector<PinInfo>& newPins);
    // The saved links of `from` as `to` takes them, in saved order; links
    // to pins `to` lacks are dropped.
    static std::vector<Link> carryLinks(const std::vector<Link>& saved, Nodlet* from, Nodlet* to);

private:
    // What a controller source or MIDI device leaves behind for its
    // replacement.
    struct ControllerSettings {
        bool source = false;  // a controller source (or the placeholder of a MIDI input)
        int32_t base = 0;     // its first controller parameter id
        bool hasTypes = false;
        std::string ccTypes;                  // "CCTypes"
        std::vector<ParameterLinkIds> links;  // its own parameter the producer
        int32_t direction = -1;               // a MIDI device: 0 input, 1 output
        std::vector<std::string> feedback;    // UIDs of the devices paired with it
    };
    // Read before the module leaves the pool and lets go of its device.
    static ControllerSettings controllerSettingsOf(Nodlet* module, const std::vector<ParameterLinkIds>& links);
    // A new module takes the settings over.
    static void carryControllerSettings(const ControllerSettings& from, Nodlet* to);
    // A module (new, or back from the held ones) is paired as `from` was.
    static void restoreFeedback(const ControllerSettings& from, Nodlet* to);

    // A module of the type, initialised for the group with its default
    // preset; null (the user told) when it cannot be made.
    Nodlet* createModule(NodletGroup* group, const std::string& typeId, const char* step) const;
    // The first module of the clipboard's selection, built in the group and
    // taken out of it again; null when there is none.
    Nodlet* fromClipboard(NodletGroup* group) const;
    // The module's controller settings, then it lets go of its device.
    static ControllerSettings letGo(Nodlet* module);
    // Undoes letGo when no module can take the place.
    static void takeBack(Nodlet* module, const ControllerSettings& settings);
    // Puts incoming in outgoing's place (outgoing has let go); outgoing
    // goes to the held modules.
    void swap(NodletGroup* group, Nodlet* outgoing, Nodlet* incoming, bool fresh,
              const ControllerSettings& controllers);
    // Takes a held module back from the instance; false when it is not held.
    bool unhold(Nodlet* module) const;
    bool renewChildren(NodletGroup* group);
    // The commands of a renewal that renew a group: this one and those of
    // the groups inside.
    std::vector<ReplaceNodletCommand*> renewals();
    // The renewed group's links before, as its renewed children take them.
    std::vector<Link> carriedLinks(NodletGroup* group,
                                   const std::unordered_map<std::string, ReplaceNodletCommand*>& byOld) const;
    // Each renewed group's links out, the children swapped by step, the
    // links in again in their order: the links move once for the renewal,
    // not once per child.
    void moveRenewedLinks(bool undo, const std::function<void()>& step);

    std::string oldUID_;
    std::string newUID_ = kNoModule;
    std::string oldTypeId_;
    std::string newTypeId_;
    std::string groupUID_;
    std::string clipboardText_;
    bool fromClipboard_ = false;
    Nodlet* heldOld_ = nullptr;  // out of the patch after a Do (the instance owns it)
    Nodlet* heldNew_ = nullptr;  // out of the patch after an Undo
    std::map<std::string, std::vector<ParameterLinkIds>> parameterLinks_;  // of held modules
    std::map<std::string, ControllerSettings> controllers_;                 // of held modules
    // A held module's cables (those the other module could not take too)
    // and the group's link order when it left.
    struct HeldLinks {
        std::vector<Link> own;
        std::vector<Link> order;
    };
    std::map<std::string, HeldLinks> links_;  // of held modules
    // The group's children were renewed: a redo runs the same commands
    // again (the modules the first Do made), an undo undoes them.
    bool renewed_ = false;
    std::vector<Link> renewedBefore_;  // a renewed group's links before
    std::vector<Link> renewedAfter_;   // the same as its renewed children took them
    std::vector<std::unique_ptr<ReplaceNodletCommand>> subCommands_;
    std::vector<std::unique_ptr<ReplaceNodletCommand>>* sink_ = nullptr;
};

} // namespace tarvik
