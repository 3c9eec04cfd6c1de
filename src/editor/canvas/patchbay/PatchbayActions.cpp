/*
 * Turns what is selected on the canvas into commands for the edit history of the instance. Each
 * action reads the selection and the shown group afresh from the canvas, filters the modules it
 * can act on, asks the user through the exchangeable answer functions where it needs a choice, and
 * hands a new command to submit(). Selecting everything, setting the rate of an existing
 * resampling adapter and saving a group to a file work directly, without a command. Actions that
 * clear the selection must collect the modules first, since the selection is their only source.
 */
#include "editor/canvas/patchbay/PatchbayActions.h"

#include "document/MediaPoolAccess.h"
#include "document/catalog/CatalogEntry.h"
#include "document/catalog/GroupFactory.h"
#include "document/xml/XMLSerializer.h"
#include "editor/canvas/Body.h"
#include "editor/canvas/Scene.h"
#include "editor/canvas/gl/SkinColours.h"
#include "editor/canvas/patchbay/CanvasMenuIds.h"
#include "editor/commands/adapters/DSPAdaptCommand.h"
#include "editor/commands/adapters/DSPUnAdaptCommand.h"
#include "editor/commands/adapters/PolyphonizeCommand.h"
#include "editor/commands/adapters/UnPolyphonizeCommand.h"
#include "editor/commands/groups/ChangeGroupCommand.h"
#include "editor/commands/groups/EditGroupCommand.h"
#include "editor/commands/groups/GroupSelectionCommand.h"
#include "editor/commands/history/CommandCanvas.h"
#include "editor/commands/history/EditHistory.h"
#include "editor/commands/modules/AlignCommand.h"
#include "editor/commands/modules/ChangeColourCommand.h"
#include "editor/commands/modules/ReplaceNodletCommand.h"
#include "editor/commands/modules/ResetColourCommand.h"
#include "editor/dialogs/PolyphonyConfigDialog.h"
#include "engine/DSPAdapter.h"
#include "engine/NodletInstance.h"
#include "model/context/UserMessenger.h"
#include "model/groups/NodletGroup.h"
#include "model/parameters/Parameter.h"
#include "model/registry/Factory.h"
#include "modules/adapters/PolyphonicNodlet.h"
#include "util/Log.h"

#include <wx/colordlg.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>

#include <algorithm>
#include <filesystem>

namespace tarvik {

// The functions returned keep the window pointer, so the window has to live as long as they may be
// called.
PatchbayActions::Answers PatchbayActions::dialogs(wxWindow* window)
{
    PatchbayActions::Answers a;
    a.polyphony = [window](Nodlet* module, EditPolyphonyCommand::Settings& settings) {
        PolyphonyConfigDialog dialog(window, module);
        const int result = dialog.ShowModal();
        // The settings are copied out whatever button closed the dialog; the caller decides by the
        // result whether to use them.
        settings = dialog.settings();
        return result;
    };
    a.colour = [window](const wxColour& start) {
        wxColourData data;
        data.SetColour(start);
        wxColourDialog dialog(window, &data);
        dialog.ShowModal();
        return dialog.GetColourData().GetColour();
    };
    a.groupFilePath = [window](const std::string& proposed, std::string& path) {
        const std::string folder = GroupFactory::instance()->getDownloadFolder();
        wxFileDialog dialog(window, _("Save group"), wxString::FromUTF8(folder), wxString::FromUTF8(proposed),
                            "*.ngrp", wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
        // False means cancelled and leaves the path untouched. An empty path with true is a
        // different case, which saveGroupFile() reports as an error.
        if (dialog.ShowModal() != wxID_OK)
            return false;
        path = std::string(dialog.GetPath().utf8_str());
        return true;
    };
    a.keepMediaPool = [window] {
        return wxMessageBox(_("Keep references to Mediapool entries in the group?"), _("Confirm"),
                            wxYES_NO | wxICON_QUESTION, window) == wxYES;
    };
    a.showError = [](const std::string& text) { UserMessenger::message(text, UserMessenger::Error, 2); };
    return a;
}

namespace {
// A module that is already a polyphonic adapter qualifies, so that it can be edited or removed. A
// group qualifies with exactly one MIDI input and at least two sample outputs: one MIDI input and
// a stereo pair pass, while two MIDI inputs or a single sample output do not.
bool polyphonyEligible(Nodlet* module)
{
    if (dynamic_cast<PolyphonicNodlet*>(module))
        return true;
    auto* group = dynamic_cast<NodletGroup*>(module);
    if (!group)
        return false;
    size_t midiIn = 0, sampleOut = 0;
    for (const PinInfo& pin : group->getConnectors(0))
        midiIn += pin.type == SignalMIDI ? 1 : 0;
    for (const PinInfo& pin : group->getConnectors(1))
        sampleOut += pin.type == SignalSample ? 1 : 0;
    return midiIn == 1 && sampleOut >= 2;
}
} // namespace

PatchbayActions::PatchbayActions(NodletInstance* instance, CommandCanvas* canvas, wxWindow* window)
    : PatchbayActions(instance, canvas, dialogs(window))
{
}

PatchbayActions::PatchbayActions(NodletInstance* instance, CommandCanvas* canvas, Answers answers)
    : instance_(instance), canvas_(canvas), answers_(std::move(answers))
{
}

// Takes ownership of the command in every case: it goes to the history, or is deleted here when
// the instance has none. Callers must not touch the command afterwards.
bool PatchbayActions::submit(wxCommand* command) const
{
    EditHistory* history = EditHistory::of(instance_);
    if (!history) {
        delete command;
        return false;
    }
    return history->submit(command);
}

// Without a canvas or a scene the result is empty, so the actions see that as nothing selected.
std::vector<GLObject*> PatchbayActions::selectedObjects() const
{
    std::vector<GLObject*> out;
    if (Scene* scene = canvas_ ? canvas_->commandScene() : nullptr)
        GLObject::collectSelected(scene, out);
    return out;
}

// Drops the selected objects that are not bodies, such as cables. The order of selectedObjects()
// is kept, and actions for a single module use the first entry.
std::vector<Body*> PatchbayActions::selectedBodies() const
{
    std::vector<Body*> bodies;
    for (GLObject* object : selectedObjects())
        if (auto* body = dynamic_cast<Body*>(object))
            bodies.push_back(body);
    return bodies;
}

// A missing group, a missing parameter or a value that cannot be read all count as not read-only;
// any value other than zero counts as read-only.
bool PatchbayActions::readOnly(NodletGroup* group)
{
    Parameter* p = group ? group->getParameter(NodletGroup::ParamReadOnly) : nullptr;
    double value = 0.0;
    return p && p->getValue(value) && value != 0.0;
}

void PatchbayActions::deselectAll() const
{
    if (Scene* scene = canvas_ ? canvas_->commandScene() : nullptr)
        scene->deselectAll();
}

void PatchbayActions::replace(int id, const std::string& menuType)
{
    // The registry is listed only when no type came with the id. The list is taken once, so every
    // module of this call is resolved against the same order.
    std::vector<FactoryEntry> entries;
    if (menuType.empty())
        Factory::instance()->getEntries(entries);
    auto typeFor = [&](Nodlet* module, std::string& type) {
        if (id == CanvasMenuIds::ReInit) {
            type = module->getTypeId();
            Log::info("OnReplace %s with self - renew - ", module->getName().c_str());
        } else {
            // Without a type from the menu the id is a position in the registry's list, counted
            // from 31999: id 32001 gives index 2, the third entry. An index outside the list gives
            // an empty type, which ends the replacement.
            const long index = long(id) - 31999;
            type = !menuType.empty() ? menuType
                 : index >= 0 && size_t(index) < entries.size() ? entries[size_t(index)].typeId
                                                                : std::string();
            Log::info("OnReplace %s with %s", module->getName().c_str(), type.c_str());
        }
        if (type.empty())
            Log::error("OnReplace cannot find nodletId !?!?: %d", id);
        return !type.empty();
    };
    NodletGroup* group = canvas_ ? canvas_->shownGroup() : nullptr;
    // A module is listed once even if several selected bodies stand for it, so it is not replaced
    // twice.
    std::vector<Nodlet*> modules;
    for (Body* body : selectedBodies())
        if (std::find(modules.begin(), modules.end(), body->module) == modules.end())
            modules.push_back(body->module);
    std::string type;
    if (modules.size() == 1) {
        // The type is resolved before the selection is cleared, so an id that stands for nothing
        // leaves a single selected module selected.
        if (!typeFor(modules[0], type))
            return;
        deselectAll();
        submit(new ReplaceNodletCommand(group, modules[0], type, instance_));
        return;
    }
    deselectAll();
    // Each module gets a command of its own, so the history receives as many entries as there are
    // modules. The first type that cannot be resolved ends the loop.
    for (Nodlet* module : modules) {
        if (!typeFor(module, type))
            return;
        submit(new ReplaceNodletCommand(group, module, type, instance_));
    }
}

void PatchbayActions::replaceWithPaste()
{
    // Needs exactly one selected body; other selected objects do not count. The list is a copy, so
    // it still holds the body once the selection is cleared.
    std::vector<Body*> bodies = selectedBodies();
    if (bodies.size() != 1)
        return;
    deselectAll();
    submit(new ReplaceNodletCommand(canvas_->shownGroup(), bodies[0]->module, instance_));
}

void PatchbayActions::align(int id)
{
    // The whole selection is passed, not just the bodies; the command class itself translates the
    // menu id into its mode.
    submit(new AlignCommand(selectedObjects(), instance_, AlignCommand::modeOfMenuId(id)));
}

void PatchbayActions::groupSelection(const NodletRect& position)
{
    submit(new GroupSelectionCommand(canvas_->shownGroup(), selectedObjects(), instance_, position,
                                     answers_.groupSettings));
}

void PatchbayActions::groupProperties()
{
    std::vector<Body*> bodies = selectedBodies();
    NodletGroup* group = nullptr;
    // With nothing selected the shown group is meant, but only if it has a parent, so the
    // outermost group is left out. With a selection the first body decides, and it must be a
    // group; a selection without bodies, such as a lone cable, does nothing.
    if (selectedObjects().empty()) {
        NodletGroup* shown = canvas_->shownGroup();
        group = shown && shown->getParentGroup() ? shown : nullptr;
    } else if (!bodies.empty()) {
        group = dynamic_cast<NodletGroup*>(bodies[0]->module);
    }
    if (group && !readOnly(group))
        submit(new EditGroupCommand(group, instance_, answers_.groupSettings));
}

NodletGroup* PatchbayActions::parametersGroup() const
{
    NodletGroup* group = nullptr;
    if (selectedObjects().empty()) {
        NodletGroup* shown = canvas_->shownGroup();
        group = shown && shown->getParentGroup() ? shown : nullptr;
    } else if (std::vector<Body*> bodies = selectedBodies(); !bodies.empty()) {
        group = dynamic_cast<NodletGroup*>(bodies[0]->module);
        // An adapter stands for the group it holds, so its inner group replaces the result of the
        // cast above.
        if (auto* adapter = dynamic_cast<DSPAdapter*>(bodies[0]->module))
            group = adapter->getGroup();
    }
    return group && !readOnly(group) ? group : nullptr;
}

// Ignores the selection and, unlike groupProperties(), also accepts a group without a parent.
void PatchbayActions::currentGroupProperties()
{
    NodletGroup* shown = canvas_->shownGroup();
    if (shown && !readOnly(shown))
        submit(new EditGroupCommand(shown, instance_, answers_.groupSettings));
}

void PatchbayActions::selectAll()
{
    // Only the direct children of the scene are marked. No command is submitted, so this adds
    // nothing to the history, and the redraw has to be requested here.
    if (Scene* scene = canvas_->commandScene())
        for (GLObject* child : scene->getChildren())
            child->setSelected(true);
    canvas_->requestFullRedraw();
}

void PatchbayActions::expand()
{
    std::vector<Body*> bodies = selectedBodies();
    if (bodies.empty())
        return;
    NodletGroup* shown = canvas_->shownGroup();
    // The first selected body is opened: a group unless it is read-only, or an adapter's inner
    // group if the adapter resamples. An adapter that does not resample stays closed.
    if (auto* group = dynamic_cast<NodletGroup*>(bodies[0]->module)) {
        if (!readOnly(group))
            submit(new ChangeGroupCommand(shown, group, instance_));
    } else if (auto* adapter = dynamic_cast<DSPAdapter*>(bodies[0]->module);
               adapter && adapter->isResampling() && adapter->getGroup()) {
        submit(new ChangeGroupCommand(shown, adapter->getGroup(), instance_));
    }
}

void PatchbayActions::parentGroup()
{
    NodletGroup* shown = canvas_->shownGroup();
    // The outermost group has no parent, so nothing happens there.
    if (shown && shown->getParentGroup())
        submit(new ChangeGroupCommand(shown, shown->getParentGroup(), instance_));
}

void PatchbayActions::polyphonicAdapter()
{
    std::vector<Nodlet*> eligible;
    for (Body* body : selectedBodies())
        if (polyphonyEligible(body->module) &&
            std::find(eligible.begin(), eligible.end(), body->module) == eligible.end())
            eligible.push_back(body->module);
    if (eligible.empty() || !answers_.polyphony)
        return;
    EditPolyphonyCommand::Settings s = PolyphonyConfigDialog::groupDefaults();
    // The user is asked once, about the first eligible module, and the answer is applied to all of
    // them.
    const int result = answers_.polyphony(eligible[0], s);
    NodletGroup* shown = canvas_->shownGroup();
    for (Nodlet* module : eligible) {
        auto* poly = dynamic_cast<PolyphonicNodlet*>(module);
        // Result 1000 takes the adapter away from modules that have one and passes over plain
        // groups. Result 5100 applies the settings: an existing adapter is edited, a plain group
        // is wrapped in a new one. Other results change nothing.
        if (result == 1000 && poly)
            submit(new UnPolyphonizeCommand(shown, poly, instance_));
        else if (result == 5100 && poly)
            submit(new EditPolyphonyCommand(poly, instance_, s.voices, s.protection, s.stealing, s.retrigger));
        else if (result == 5100)
            submit(new PolyphonizeCommand(shown, module, instance_, int32_t(s.voices), s.protection, s.stealing,
                                          s.retrigger));
    }
}

// The rate ids follow each other in the order of the table: the first gives 0.0625, the fifth 2.0.
// An id outside the range gives 1.0. The range must not hold more ids than the table has entries,
// or the index would run past its end.
double PatchbayActions::dspFactorOfMenuId(int id)
{
    static const double factors[] = {0.0625, 0.125, 0.25, 0.5, 2.0, 4.0, 8.0, 16.0};
    return id >= CanvasMenuIds::DSPAdapterRateFirst && id <= CanvasMenuIds::DSPAdapterRateLast ? factors[id - CanvasMenuIds::DSPAdapterRateFirst] : 1.0;
}

void PatchbayActions::dspAdapter(int id)
{
    NodletGroup* shown = canvas_->shownGroup();
    std::vector<Nodlet*> modules;
    for (Body* body : selectedBodies())
        if (std::find(modules.begin(), modules.end(), body->module) == modules.end())
            modules.push_back(body->module);
    const double factor = dspFactorOfMenuId(id);
    for (Nodlet* module : modules) {
        if (auto* adapter = dynamic_cast<DSPAdapter*>(module)) {
            // An adapter that does not resample reacts only to the plain adapter item, which
            // removes it; the rate items leave it alone.
            if (!adapter->isResampling()) {
                if (id == CanvasMenuIds::DSPAdapter)
                    submit(new DSPUnAdaptCommand(shown, adapter, instance_, false, adapter->getRateFactor()));
            } else if (factor == adapter->getRateFactor()) {
                // Choosing the rate that is already set removes the adapter, so the item works as
                // a switch. The exact comparison works because the table's factors are powers of
                // two, which floating point holds without rounding.
                submit(new DSPUnAdaptCommand(shown, adapter, instance_, true, adapter->getRateFactor()));
            } else {
                // Another rate is set on the adapter in place; no command is submitted for it.
                adapter->setRateFactor(factor);
            }
            continue;
        }
        auto* group = dynamic_cast<NodletGroup*>(module);
        if (!group)
            continue;
        if (id == CanvasMenuIds::DSPAdapter) {
            std::string text = "These nodlets cannot run at 1 sample. Please remove them from the group.\n\n";
            bool refused = false;
            std::vector<std::string> uids;
            // Every child must carry flag 128. Those that don't are collected by name, one per
            // line, so that the user sees them all in one message; a UID for which no module is
            // found is passed over.
            group->getChildUIDs(uids);
            for (const std::string& uid : uids)
                if (Nodlet* child = findNodletByUID(uid); child && !child->hasFlags(128)) {
                    text += child->getName() + "\n";
                    refused = true;
                }
            if (refused) {
                if (answers_.showError)
                    answers_.showError(text);
                // A refusal skips this group only; the other selected modules are still handled.
                continue;
            }
            submit(new DSPAdaptCommand(shown, group, instance_, false, 1.0));
            continue;
        }
        // Reached only for the resampling adapter, as the plain one has been dealt with above. One
        // magnitude, frequency or discrete pin on either side is enough to refuse the group.
        bool spectral = false;
        for (int32_t direction : {0, 1})
            for (const PinInfo& pin : group->getConnectors(direction))
                spectral = spectral || pin.type == SignalMagnitude || pin.type == SignalFrequency ||
                           pin.type == SignalDiscrete;
        if (spectral) {
            if (answers_.showError)
                answers_.showError("DSP Adapter only supports audio and MIDI inputs and outputs");
            continue;
        }
        submit(new DSPAdaptCommand(shown, group, instance_, true, factor));
    }
}

void PatchbayActions::colour(int id)
{
    // Both lists are needed: the commands receive the whole selection, but without at least one
    // body there is nothing to colour.
    std::vector<GLObject*> selection = selectedObjects();
    std::vector<Body*> bodies = selectedBodies();
    if (bodies.empty())
        return;
    if (id == CanvasMenuIds::ResetColour) {
        submit(new ResetColourCommand(selection, instance_));
        return;
    }
    wxColour start;
    // The dialog starts from the first selected body that has a colour of its own, otherwise from
    // the skin's top body colour. Components from 0 to 1 are scaled to bytes and truncated, so 0.5
    // becomes 127.
    auto first = std::find_if(bodies.begin(), bodies.end(), [](Body* b) { return b->module->hasCustomBodyColour(); });
    if (first != bodies.end()) {
        const float* c = (*first)->module->getCustomBodyColour();
        start.Set(static_cast<unsigned char>(c[0] * 255), static_cast<unsigned char>(c[1] * 255),
                  static_cast<unsigned char>(c[2] * 255), static_cast<unsigned char>(c[3] * 255));
    } else {
        const RGBA top = skinColour("body.color.top");
        start.Set(static_cast<unsigned char>(top[0] * 255), static_cast<unsigned char>(top[1] * 255),
                  static_cast<unsigned char>(top[2] * 255), static_cast<unsigned char>(top[3] * 255));
    }
    if (answers_.colour)
        submit(new ChangeColourCommand(selection, instance_, answers_.colour(start)));
}

void PatchbayActions::saveCurrentGroup()
{
    saveGroupFile(canvas_->shownGroup());
}

void PatchbayActions::saveSelectedGroup()
{
    std::vector<Body*> bodies = selectedBodies();
    if (!bodies.empty())
        saveGroupFile(dynamic_cast<NodletGroup*>(bodies[0]->module));
}

std::string PatchbayActions::renamedDisplayPath(const std::string& path, const std::string& name)
{
    // The separator is two characters, a backslash and the letter t, not a tab; hence the 2 added
    // below to keep it. Only the part after the last one is replaced: with the name Pad,
    // Synths\tBass becomes Synths\tPad. A path without a separator is returned unchanged.
    const size_t at = path.rfind("\\t");
    if (path.size() < 2 || at == std::string::npos)
        return path;
    return path.substr(0, at + 2) + name;
}

void PatchbayActions::saveGroupFile(NodletGroup* group)
{
    if (!group || !answers_.groupFilePath)
        return;
    std::string path;
    if (!answers_.groupFilePath(group->getName() + ".ngrp", path))
        return;
    if (path.empty()) {
        if (answers_.showError)
            answers_.showError(std::string(_("Invalid file name").utf8_str()));
        return;
    }
    // The question is put only when a media pool is installed and lists at least one file;
    // otherwise no references are kept.
    bool keep = false;
    if (MediaPoolAccess* pool = MediaPoolAccess::installed()) {
        std::vector<std::string> names;
        pool->getFileNames(names);
        keep = !names.empty() && answers_.keepMediaPool && answers_.keepMediaPool();
    }
    group->prepareSave();
    // The group in the open patch takes the name of the file, before it is written, so that the
    // file carries the same name. A file called Bass.ngrp gives the name Bass and the type id
    // com.tarvik.groups.Bass; only the last extension is cut, so Bass.v2.ngrp gives Bass.v2.
    const std::string name = std::filesystem::path(path).stem().string();
    group->setTypeId("com.tarvik.groups." + name);
    group->rename(name);
    group->displayPath = renamedDisplayPath(group->displayPath, name);
    XMLSerializer writer;
    // Only a file written whole goes to the library (the writer told the
    // user otherwise).
    if (!writer.save(group, path, nullptr, keep))
        return;
    CatalogEntry entry;
    GroupFactory::instance()->addGroupFile(path, entry);
}

} // namespace tarvik
