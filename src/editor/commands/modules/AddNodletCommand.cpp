/*
 * Adds one module to a group, and on undo swaps the live object for its document in memory.
 * module_ selects the path in Do: while it is set, firstDo puts that object into the group; once
 * Undo has deleted the module and cleared the pointer, rebuild makes a new one from snapshot_ and
 * links_. Do and Undo look the group up by UID instead of keeping a pointer to it.
 */
#include "editor/commands/modules/AddNodletCommand.h"

#include "document/PresetSerializer.h"
#include "editor/commands/history/CommandCanvas.h"
#include "editor/commands/history/SelectionSnapshot.h"
#include "engine/NodletInstance.h"
#include "engine/services/DeviceControl.h"
#include "model/context/GraphChangeHold.h"
#include "model/groups/NodletGroup.h"
#include "model/module/Nodlet.h"
#include "model/parameters/Parameter.h"
#include "model/parameters/ParameterPool.h"
#include "platform/folders/Folders.h"
#include "platform/preferences/Settings.h"
#include "widgets/ResourceFolders.h"

namespace tarvik {

namespace {

bool isPlaying(NodletInstance* instance)
{
    DeviceControl* devices = DeviceControl::installed();
    return devices && instance && devices->isPlaying(instance, true);
}

std::string defaultPresetPath(const std::string& folder, const std::string& typeId)
{
    return folder + "/presets/default/" + typeId + ".nprs";
}

} // namespace

AddNodletCommand::AddNodletCommand(NodletGroup* group, Nodlet* module, NodletInstance* instance,
                                   int32_t modifiedBefore)
    : CommandBase(_("Add nodlet"), instance), groupUID_(group ? group->uidRef() : std::string()),
      moduleUID_(module ? module->uidRef() : std::string()), module_(module)
{
    if (modifiedBefore >= 0)
        keepModifiedFlag(modifiedBefore);
}

AddNodletCommand::~AddNodletCommand()
{
    // initialised_ turns true once a Do has added the module and stays true, so a module handed to
    // the group is not deleted here, nor is one that has a parent group already.
    if (module_ && !initialised_ && !module_->getParentGroup())
        delete module_;
}

bool AddNodletCommand::Do()
{
    markModified();
    NodletGroup* group = findGroup(groupUID_);
    if (!group)
        return false;
    if (!module_)
        return rebuild(group);
    return firstDo(group);
}

bool AddNodletCommand::firstDo(NodletGroup* group)
{
    Nodlet* module = module_;
    CommandCanvas* c = canvas();
    if (!initialised_) {
        requestRedraw();
        if (c)
            c->showArrowCursor();
        auto* inner = dynamic_cast<NodletGroup*>(module);
        // Compared before init, which is handed the outer group's settings; an inner group that
        // came with different settings is reset to the outer ones afterwards.
        const bool otherSettings = inner && inner->getDSPInfo() && inner->getDSPInfo() != group->getDSPInfo();
        const bool ok = module->init(instance_, group->getDSPInfo());
        if (otherSettings)
            inner->resetDSPInfo(group->getDSPInfo());
        loadDefaultPreset(module);
        if (c)
            c->showArrowCursor();
        if (!ok) {
            module->hideGUI();
            delete module;
            // With module_ cleared and snapshot_ still empty, a further Do ends in rebuild, which
            // returns false.
            module_ = nullptr;
            return false;
        }
    }
    auto* inner = dynamic_cast<NodletGroup*>(module);
    if (inner)
        inner->setParentGroup(group);
    group->addNodlet(module);
    module->acquire();
    if (inner) {
        // The name it had, not the UID the first request gave it; a group
        // file's unnamed root is called "Group".
        const std::string name = inner->getName().empty() ? std::string(_("Group").utf8_str()) : inner->getName();
        inner->requestRename(inner->uidRef());
        inner->requestRename(name);
    }
    registerModule(module);
    initialised_ = true;
    createBody(module, 100.0);
    requestRedraw();
    if (isPlaying(instance_))
        module->start();
    return true;
}

// Brings the module back after an Undo: the module is loaded first, its links are then made from
// links_, and the body and cables follow only if the scene shows this group.
bool AddNodletCommand::rebuild(NodletGroup* group)
{
    if (snapshot_.empty())
        return false;
    SelectionSnapshot::Loaded loaded = SelectionSnapshot::load(snapshot_, group, instance_, true);
    if (!loaded.built)
        return false;
    // The engine compiles the patch once for the module and its links.
    GraphChangeHold hold(getInstance());
    module_ = loaded.built;
    // Taken from the module built, as a load may give another UID when the saved one is in use.
    moduleUID_ = module_->uidRef();
    reopenWindows(loaded.windows);
    registerModule(module_);
    for (const Link& link : links_)
        group->linkNodlets(link, true);
    if (sceneShowing(group)) {
        createBody(module_, 100.0);
        std::vector<Link> links;
        // Cables follow the group's own list rather than links_, so a link that linkNodlets
        // refused gets none.
        NodletGroup::getLinksOf(group->getLinks(), moduleUID_, links);
        for (const Link& link : links)
            createCable(link, group);
    }
    requestRedraw();
    return true;
}

bool AddNodletCommand::Undo()
{
    restoreModified();
    if (!module_)
        return undone(false);
    NodletGroup* group = findGroup(groupUID_);
    Nodlet* module = findNodletByUID(moduleUID_);
    // The module must still be found in this very group; otherwise Undo fails before it touches
    // links or cables.
    if (!group || !module || module->getParentGroup() != group)
        return undone(false);
    module_ = module;
    // Written while the module is still in the group and its window parameter is unchanged, so
    // that the document keeps the open window for rebuild to show again.
    snapshot_ = SelectionSnapshot::writeSingle(module, group);

    links_.clear();
    NodletGroup::getLinksOf(group->getLinks(), moduleUID_, links_);
    removeCables(links_);
    GraphChangeHold hold(getInstance());
    if (!group->removeNodlet(moduleUID_, true, true))
        return undone(false);
    module->release();
    if (Parameter* open = module->getParameter(Nodlet::ParamOpenUI)) {
        module->setParameterBool(open, false);
        module->fireParameterUpdate(open, true);
    }
    removeBodies(module);
    // Unregistered while the object still exists, because both calls take its pointer and the
    // delete below ends it.
    if (auto* inner = dynamic_cast<NodletGroup*>(module))
        ParameterPool::instance()->unregisterGroup(inner, true);
    else
        ParameterPool::instance()->unregisterSource(module);
    requestRedraw();
    delete module;
    module_ = nullptr;
    return undone(true);
}

void AddNodletCommand::loadDefaultPreset(Nodlet* module)
{
    if (!module || !module->hasFlags(Nodlet::FlagPresets))
        return;
    const std::string& typeId = module->getTypeId();
    // The type id names a file: one that could leave the presets folder is
    // not looked up.
    if (typeId.empty() || typeId.find('/') != std::string::npos || typeId.find("..") != std::string::npos)
        return;
    std::string path = defaultPresetPath(ResourceFolders::applicationFolder(0), typeId);
    if (!wrap_FileExists(path)) {
        std::string base;
        readConfigStringValue(setting::Application_baseDir, base);
        if (base.empty())
            return;
        path = defaultPresetPath(base, typeId);
        if (!wrap_FileExists(path))
            return;
    }
    PresetSerializer reader;
    // Cleared only once a file has been found, so a module whose type has no default file keeps
    // the presets it has.
    module->clearPresets();
    reader.loadPresetsFromFile(*module, path);
    module->presetsLoaded();
    if (module->getPresets().empty())
        return;
    if (Parameter* number = module->getParameter(Nodlet::ParamPresetNumber)) {
        module->setParameterInt(number, 0);
        module->fireParameterUpdate(number, true);
    }
}

} // namespace tarvik
