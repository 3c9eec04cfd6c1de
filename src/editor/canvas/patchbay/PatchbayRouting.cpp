// The module menu's routing and mode actions: processing mode and fades,
// DSP worker assignment, MIDI learn, MIDI feedback, sync source and OSC
// routes. None goes through the command history, so each change a save
// would keep (worker, feedback pairing, sync source, OSC route) marks the
// patch modified itself; modes and fades mark it through their parameters.
#include "devices/midi/MIDIDevice.h"
#include "editor/canvas/Body.h"
#include "editor/canvas/Scene.h"
#include "editor/canvas/patchbay/CanvasMenuIds.h"
#include "editor/canvas/patchbay/Patchbay.h"
#include "editor/dialogs/LearnDialog.h"
#include "engine/DSPAdapter.h"
#include "engine/NodletInstance.h"
#include "engine/workers/WorkerAssignment.h"
#include "model/context/UserMessenger.h"
#include "model/groups/NodletGroup.h"
#include "model/midi/MIDIParamsSource.h"
#include "model/module/PinInfo.h"
#include "model/parameters/Parameter.h"
#include "model/sync/SyncSource.h"
#include "model/sync/SyncSourceManager.h"
#include "osc/client/OSCClient.h"
#include "util/StringTools.h"
#include "widgets/Translate.h"
#include "widgets/windows/SingleCCChoiceDialog.h"


#include <set>

namespace tarvik {

namespace {

void showError(const std::string& text)
{
    UserMessenger::message(text, UserMessenger::Error, 2, false);
}

// Called after each change made here that bypasses the parameters. Without an instance there is
// nothing to mark, so null is simply ignored.
void markRoutingChanged(NodletInstance* instance)
{
    if (instance)
        instance->setModifiedFlag(1);
}

// Depth-first search from listener down through everything that follows it, true once a module
// with the given UID turns up. A module that is no SyncSource cannot be followed, so the branch
// ends there; a null listener fails the same cast.
bool cycles(Nodlet* listener, const std::string& uid, std::set<Nodlet*>& seen)
{
    auto* source = dynamic_cast<SyncSource*>(listener);
    // The insert doubles as the visited test. Without it, a loop already present in the listener
    // lists would recurse forever, and a module reached by two paths would be searched twice.
    if (!source || !seen.insert(listener).second)
        return false;
    // Tested before the followers, so a module asked to follow itself counts as a cycle too.
    if (listener->getUID() == uid)
        return true;
    for (SyncListener* follower : source->getListeners())
        if (auto* module = dynamic_cast<Nodlet*>(follower); module && cycles(module, uid, seen))
            return true;
    return false;
}

} // namespace

// Selected objects that are not bodies, and bodies without a module, are left out. The menu
// actions rely on this: they dereference the entries without a null check.
std::vector<Nodlet*> Patchbay::selectedModules() const
{
    std::vector<GLObject*> selection;
    GLObject::collectSelected(scene_, selection);
    std::vector<Nodlet*> modules;
    for (GLObject* object : selection)
        if (auto* body = dynamic_cast<Body*>(object); body && body->module)
            modules.push_back(body->module);
    return modules;
}

void Patchbay::onProcessingMode(wxCommandEvent& event)
{
    processingMode(event.GetId());
}

// Takes a mode from 0 to 2 and turns it into the matching menu id, so both ways in share one path:
// 2 becomes 31903, which processingMode turns back into 2. An n of -1 would land on 31900, the
// fades toggle.
void Patchbay::setSelectionMode(int n)
{
    processingMode(31901 + n);
}

// Id 31900 toggles the fades; 31901 to 31903 set modes 0 to 2. Other ids do nothing, and modules
// without the mode-and-fades flag are passed over while the rest of the selection is still
// handled.
void Patchbay::processingMode(int id)
{
    if (id < 31900 || id > 31903)
        return;
    for (Nodlet* module : selectedModules()) {
        if (!module->hasFlags(Nodlet::FlagModeAndFades))
            continue;
        if (id != 31900) {
            module->setProcessingMode(id - 31901, true);
            continue;
        }
        Parameter* fades = module->getParameter(Nodlet::ParamUseFades);
        if (!fades)
            continue;
        // Each module's own current value is read and inverted, so the command needs no on/off
        // state from the menu.
        bool on = false;
        fades->getValue(on);
        module->setParameterBool(fades, !on);
        module->fireParameterUpdate(fades, true);
    }
}

// Works on exactly one selected module. The worker index is the distance of the id from
// WorkerFirst, so WorkerFirst + 2 means index 2; smaller ids are dropped before the subtraction
// could go negative.
void Patchbay::onMPAssign(wxCommandEvent& event)
{
    const std::vector<Nodlet*> modules = selectedModules();
    if (modules.size() != 1 || event.GetId() < CanvasMenuIds::WorkerFirst)
        return;
    Nodlet* module = modules[0];
    const std::string title = tr("MP Assign") + "\n";
    const std::vector<PinInfo>& outputs = module->getConnectors(Nodlet::Outputs);
    // Has to come before the type test, which reads outputs[0].
    if (outputs.empty()) {
        showError(title + tr("Cannot MP Assign a nodlet with no outputs"));
        return;
    }
    // The first output alone decides; the types of further outputs are not looked at.
    const int32_t type = outputs[0].type;
    if (type != SignalSample && type != SignalMIDI && type != SignalDiscrete) {
        showError(title + tr("Cannot MP Assign a nodlet with no audio/MIDI/discrete outputs"));
        return;
    }
    const std::string& typeId = module->getTypeId();
    // Devices can have outputs of an accepted type and so pass the test above. They are recognised
    // by a part of their type id instead.
    if (contains(typeId, "AudioOutput_") || contains(typeId, "AudioDuplex_") || contains(typeId, "SlaveDuplex_")) {
        showError(title + tr("Cannot MP Assign an audio device"));
        return;
    }
    if (contains(typeId, "MidiInput_") || contains(typeId, "MidiVirtual_")) {
        showError(title + tr("Cannot MP Assign a MIDI device"));
        return;
    }
    // A step beside the blocks, the module fenced: the rest of the patch
    // plays on.
    assignToWorker(instance_, *module, event.GetId() - CanvasMenuIds::WorkerFirst);
    markRoutingChanged(instance_);
}

// Returns the index of the chosen name, or -1 if the dialog is closed in any way but OK.
int Patchbay::chooseLearnSource(const std::vector<wxString>& names)
{
    SingleCCChoiceDialog dialog(GetParent(), names);
    if (dialog.ShowModal() != wxID_OK)
        return -1;
    return dialog.selection;
}

void Patchbay::runLearnDialog(Parameter* target, MIDIParamsSource* source)
{
    LearnDialog dialog(this, target, source);
    dialog.ShowModal();
}

void Patchbay::onControlFromMIDI(wxCommandEvent& event)
{
    const std::vector<Nodlet*> modules = selectedModules();
    if (modules.size() != 1)
        return;
    std::vector<Parameter*> parameters;
    modules[0]->getVisibleParameters(parameters);
    // The id is an offset into the visible parameters: 30004 means the fifth. An id below 30000
    // wraps to a huge size_t, so the one comparison below rejects both ends.
    const size_t index = size_t(event.GetId() - 30000);
    if (index >= parameters.size())
        return;
    Parameter* target = parameters[index];

    std::vector<std::string> uids;
    getAllNodletUIDs(uids);
    std::vector<std::string> kept;
    // Filled in step with kept, so an index picked from the names also finds its UID.
    std::vector<wxString> names;
    for (const std::string& uid : uids) {
        auto* source = dynamic_cast<MIDIParamsSource*>(findNodletByUID(uid));
        // Besides being a MIDI source, the module must offer parameters and sit in a group to be
        // listed.
        if (source && source->offersParameters() && source->getParentGroup()) {
            kept.push_back(uid);
            names.push_back(wxString::FromUTF8(source->getName()));
        }
    }
    if (kept.empty()) {
        showError(tr("You need at least a MIDI input in the patchbay") + "\n" +
                  tr(" to control a parameter from a MIDI controller"));
        return;
    }
    // With a single candidate the choice dialog is skipped and index 0 stands.
    size_t chosen = 0;
    if (kept.size() > 1) {
        const int selection = chooseLearnSource(names);
        if (selection < 0 || size_t(selection) >= kept.size())
            return;
        chosen = size_t(selection);
    }
    runLearnDialog(target, dynamic_cast<MIDIParamsSource*>(findNodletByUID(kept[chosen])));
}

// Toggles the pairing between the selected module, which is the output, and the input picked in
// the menu. The input holds the list of attached outputs, so attaching and detaching both go
// through it.
void Patchbay::onMIDIFeedback(wxCommandEvent& event)
{
    const std::vector<Nodlet*> modules = selectedModules();
    if (modules.size() != 1)
        return;
    auto* output = dynamic_cast<MIDIDevice*>(modules[0]);
    auto found = feedbackInputIds_.find(event.GetId());
    // An unknown menu id, a UID that no longer finds a module and a module of another kind all end
    // as null here and are caught by the one test below.
    auto* input = found == feedbackInputIds_.end() ? nullptr
                                                   : dynamic_cast<MIDIDevice*>(findNodletByUID(found->second));
    if (!output || !input)
        return;
    const std::vector<MIDIDevice*>& attached = input->attachedOutputs();
    if (std::find(attached.begin(), attached.end(), output) == attached.end())
        input->attachModule(output);
    else
        input->detachModule(output);
    markRoutingChanged(instance_);
}

// Tells whether making listener follow uid would close a loop. If A drives B and B drives C,
// letting A follow C is refused, since the search from A reaches C; letting C follow an unrelated
// D is fine.
bool Patchbay::syncWouldCycle(Nodlet* listener, const std::string& uid)
{
    // Fresh for each question: marks left from an earlier search would hide branches from this
    // one.
    std::set<Nodlet*> seen;
    return cycles(listener, uid, seen);
}

void Patchbay::onSync(wxCommandEvent& event)
{
    const int id = event.GetId();
    // Stays empty without an instance or manager. Then no new link can be made, but unsyncing
    // still works.
    std::vector<SyncSource*> sources;
    if (SyncSourceManager* manager = instance_ ? instance_->getSyncSourceManager() : nullptr)
        manager->getSources(sources);
    const auto chosen = syncSourceIds_.find(id);
    for (Nodlet* module : selectedModules()) {
        if (!module->hasFlags(Nodlet::FlagSyncable))
            continue;
        // A resampling adapter inside a group is synced through that group, so the link is made on
        // the group while the parameter is still set on the module itself.
        Nodlet* listener = module;
        if (auto* adapter = dynamic_cast<DSPAdapter*>(module); adapter && adapter->isResampling() && adapter->getGroup())
            listener = adapter->getGroup();
        // Handled before the chosen source is needed, so this id needs no entry in syncSourceIds_.
        // Modules without a source are skipped and do not mark the patch modified.
        if (id == CanvasMenuIds::Unsync) {
            if (!listener->getSyncSource())
                continue;
            // Leaves the source's listener list under the source's lock.
            listener->setSyncSource(nullptr);
            module->setParameterInt(module->getParameter(Nodlet::ParamSyncSource), 0);
            markRoutingChanged(instance_);
            continue;
        }
        if (chosen == syncSourceIds_.end())
            return;
        for (SyncSource* source : sources) {
            if (source->getSourceUID() != chosen->second)
                continue;
            if (syncWouldCycle(listener, chosen->second)) {
                showError(tr("Circular link detected.\nNot Syncing nodlets"));
                // Leaves only the search through the sources; the next selected module still gets
                // its turn.
                break;
            }
            // The link is recorded at both ends. The cycle check walks the listener lists, so the
            // second call is what lets it see this link when later modules of the same selection
            // are tested.
            listener->setSyncSource(source);
            source->addListener(listener);
            module->setParameterInt(module->getParameter(Nodlet::ParamSyncSource), 0);
            markRoutingChanged(instance_);
        }
    }
}

void Patchbay::toggleOSCRoutes(Nodlet* module, int32_t server)
{
    // The recursion below passes its lookup result straight in, so a child UID that finds no
    // module ends here.
    if (!module)
        return;
    OSCClient* client = OSCClient::instance();
    const std::string uid = module->getUID();
    if (client->isRouted(uid, server))
        client->removeRoute(uid, server);
    else
        client->addRoute(uid, server);
    // A group passes the command on to its children, and through them to groups nested at any
    // depth.
    if (auto* group = dynamic_cast<NodletGroup*>(module)) {
        std::vector<std::string> children;
        group->getChildUIDs(children);
        for (const std::string& child : children)
            toggleOSCRoutes(findNodletByUID(child), server);
    }
}

void Patchbay::onSendToOSC(wxCommandEvent& event)
{
    // The id less 31601 is a key, not a position: 31603 looks up key 2, and a key without a server
    // ends the command.
    const auto server = oscServerIds_.find(event.GetId() - 31601);
    if (server == oscServerIds_.end())
        return;
    for (Nodlet* module : selectedModules()) {
        toggleOSCRoutes(module, server->second);
        markRoutingChanged(instance_);
    }
}

} // namespace tarvik
