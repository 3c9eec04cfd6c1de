/*
 * Manages the lifetime of one patch: opening builds a new root group from a file, saving writes
 * that group out, and clearing drops it with everything that refers to it. openDocument always
 * ends with a usable root, falling back to an empty one, and brackets its work with the instance's
 * loading flag. That flag also keeps media pool notices raised by the load from marking the patch
 * modified. The remembered path changes only along with the outcome of an open, a save or a clear,
 * since it decides where a later save goes.
 */
#include "document/NodletDocument.h"

#include "document/MediaPoolAccess.h"
#include "document/xml/XMLSerializer.h"
#include "engine/services/CommandProcessor.h"
#include "engine/NodletInstance.h"
#include "model/context/UserMessenger.h"
#include "model/registry/Factory.h"
#include "model/groups/NodletGroup.h"
#include "model/parameters/Parameter.h"
#include "model/parameters/ParameterPool.h"
#include "platform/folders/Folders.h"
#include "util/Log.h"
#include "platform/preferences/Settings.h"

namespace tarvik {

NodletDocument::NodletDocument(NodletInstance& instance, std::unique_ptr<CommandProcessor> commands)
    : instance_(instance), commands_(std::move(commands))
{
    MediaPoolAccess::addWatcher(this);
}

NodletDocument::~NodletDocument()
{
    Log::info("NodletDocument dtor in");
    // Unregistered before the patch is torn down; removal waits for a notice in progress, so none
    // reaches a half-destroyed document.
    MediaPoolAccess::removeWatcher(this);
    root_.reset();
}

void NodletDocument::mediaPoolChanged()
{
    // A load's own files are what the patch already says; a path that
    // moved is marked when the load ends.
    if (instance_.getLoading() == 0)
        instance_.pushEvent(InstanceEvent::Modified, nullptr);
}

GroupAccess* NodletDocument::getRootGroup()
{
    return root_.get();
}

std::string NodletDocument::applicationFolder()
{
    std::string base;
    // An empty result means there is no such folder, and defaultLayoutPath then skips that
    // candidate.
    if (!wrap_FindFolder(kFolderApplicationData, kDomainUser, base) || base.empty())
        return std::string();
    return base + "/Tarvik/Nodlet";
}

std::string NodletDocument::defaultLayoutPath(bool requireExisting, bool slaveMode, const std::string& defaultLayout,
                                              const std::string& appFolder, const std::string& baseDir)
{
    const std::string file = slaveMode ? "defaultReWire.nodlet" : "default.nodlet";
    // With requireExisting, a configured layout whose file is gone falls through to the next
    // candidates instead of being returned.
    if (!defaultLayout.empty() && (!requireExisting || wrap_FileExists(defaultLayout)))
        return defaultLayout;
    if (!appFolder.empty() && appFolder != baseDir) {
        const std::string candidate = appFolder + "/" + file;
        if (!requireExisting || wrap_FileExists(candidate))
            return candidate;
    }
    // Last resort, returned without an existence check even with requireExisting. With no
    // configured layout and no file in the application folder, a base folder "/b" outside slave
    // mode gives "/b/layouts/default.nodlet".
    return baseDir + "/layouts/" + file;
}

std::string NodletDocument::getDefaultLayoutPath(bool mustExist)
{
    std::string defaultLayout;
    if (readInfoPlistStringValue("DefaultLayout", defaultLayout) && !defaultLayout.empty())
        Log::info("Default layout for instance: %s", defaultLayout.c_str());
    std::string baseDir;
    readConfigStringValue("Application.baseDir", baseDir);
    Factory* factory = Factory::existing();
    // The setup value stands in while no factory exists yet.
    const bool slave = factory ? factory->isSlaveMode() : Factory::setup().slaveMode;
    return defaultLayoutPath(mustExist, slave, defaultLayout, applicationFolder(), baseDir);
}

void NodletDocument::clear()
{
    // The patch goes silent while it closes (its first change holds the
    // blocks): faded out first, and in again once the next one plays.
    if (root_)
        instance_.fadeOutBlocks();
    root_.reset();
    // These are plain pointers to modules of the group just deleted, so they must go with it.
    // Afterwards root_ is null until a caller puts a new root in place.
    pendingWindows.clear();
    documentPath.clear();
    int32_t clearPool = 0;
    readConfigIntValue("Application.clearMediapoolOnFileLoading", clearPool);
    if (clearPool == 1)
        if (MediaPoolAccess* pool = MediaPoolAccess::installed())
            pool->unloadAll();
}

void NodletDocument::makeEmptyRoot()
{
    root_ = std::make_unique<NodletGroup>(nullptr);
    root_->init(&instance_, instance_.getDSPInfo());
}

// The file is read from path, but the document remembers name when one is given. A missing file
// still takes over name, while one that exists but fails to load leaves the path empty, as clear
// set it.
bool NodletDocument::openDocument(const std::string& path, const std::string* name)
{
    // Raised before clear, because emptying the pool there may send notices that mediaPoolChanged
    // has to ignore.
    instance_.setLoading(1);
    clear();
    bool loaded = false;
    bool missing = false;
    bool mediaMoved = false;
    if (!wrap_FileExists(path)) {
        Log::error("openDocument file:%s not found!", path.c_str());
        missing = true;
    } else {
        XMLSerializer serializer;
        serializer.mainLayout = true;
        serializer.displayScaleFactor = canvasScale;
        root_ = serializer.load(path, &instance_, &pendingWindows);
        // Copied out because the serializer is gone by the time the modified flag is set.
        mediaMoved = serializer.mediaMoved;
        if (!root_) {
            UserMessenger::message(serializer.loadFailureText(path), UserMessenger::Error);
        } else if (!root_->getConnectors(Nodlet::Inputs).empty() || !root_->getConnectors(Nodlet::Outputs).empty()) {
            UserMessenger::message("Cannot open a group as main layout\nPlease add it as a regular nodlet from the "
                                   "palette",
                                   UserMessenger::Error);
            // The group did load, so it and the windows it queued are discarded here; the empty
            // root is made further down.
            clear();
        } else {
            loaded = true;
            instance_.setOffline(serializer.fileOffline);
            serializer.tellMissingTypes();
        }
    }
    if (!loaded)
        makeEmptyRoot();
    // A file that could not be read is never the document's file: saving
    // must not replace it with the empty patch.
    if (loaded)
        documentPath = name ? *name : path;
    else if (missing && name)
        documentPath = *name;

    // From here on root_ is non-null, either the loaded patch or the empty one, and both go
    // through the same closing steps.
    root_->finishLoad();
    if (instance_.getMainWindowLink()) {
        // With a main window the queued module windows open now. Without one the list is kept for
        // getPendingWindows, and its pointers hold until the next clear.
        for (Nodlet* module : pendingWindows) {
            if (Parameter* open = module->getParameter(Nodlet::ParamOpenUI)) {
                module->setParameterBool(open, true);
                // Setting the value and announcing it are separate calls; both are made for each
                // window.
                module->fireParameterUpdate(open, true);
            }
        }
        pendingWindows.clear();
    }
    // A media file found elsewhere is saved under its new path, so the next
    // open finds it without asking.
    instance_.setModifiedFlag(loaded && mediaMoved ? 1 : 0);
    ParameterPool::instance()->registerGroup(root_.get(), false);
    instance_.setLoading(0);
    instance_.pushEvent(InstanceEvent::Redraw, nullptr);
    int32_t update = 0;
    readConfigIntValue("OSC.updateOnLoad", update);
    if (update == 1) {
        Log::info("OSCUpdateAll");
        root_->sendParametersOSC();
    }
    return loaded;
}

bool NodletDocument::saveDocument(const std::string& path, const ScreenRect* rect, bool rememberPath,
                                  bool clearModified)
{
    bool ok = false;
    if (root_) {
        root_->prepareSave();
        // Without a rectangle the root keeps the geometry it has.
        if (rect)
            root_->setGeometry(NodletRect{float(rect->x), float(rect->y), float(rect->width), float(rect->height)},
                               0);
        XMLSerializer serializer;
        serializer.mainLayout = true;
        serializer.keepPrevious = true;
        serializer.canvasScale = canvasScale;
        ok = serializer.save(root_.get(), path, &instance_, true);
        lastSaveError = ok ? 0 : serializer.saveErrorNumber;
        if (!ok)
            Log::error("saveDocument FAILED!");
    }
    // A failed save with rememberPath empties the path rather than keeping the old one. Without
    // rememberPath, as for a copy, the path stays as it was either way.
    if (rememberPath)
        documentPath = ok ? path : std::string();
    // After a failure the patch stays marked as modified, since its changes are not on disk.
    if (clearModified && ok)
        instance_.setModifiedFlag(0);
    return ok;
}

} // namespace tarvik
