#pragma once
#include "document/MediaPoolAccess.h"
#include "engine/services/PatchDocument.h"

#include <memory>
#include <string>
#include <vector>

namespace tarvik {

class CommandProcessor;
class Nodlet;
class NodletGroup;
class NodletInstance;

// The open patch of an instance, without its window: owns the root group
// and the undo history, opens patch files into a fresh root group, clears
// the patch and saves it safely. The GUI document wraps it (window title,
// canvas, main window rectangle, file dialogs).
//
// Opening never leaves the document pointing at a file it could not read:
// a later save then asks for a name instead of overwriting that file with
// an empty patch. Saving replaces the file only with a wholly written one
// and keeps the former version as "<path>.previous".
//
// Every change a save would hold marks the instance modified; among them
// each change of the media pool outside a load, and a load that found a
// media file under another path.
//
// Threads: GUI thread; opening runs while processing is stopped. The media
// pool's notice may come from any thread that changed the pool.
class NodletDocument : public PatchDocument, public MediaPoolAccess::Watcher {
public:
    NodletDocument(NodletInstance& instance, std::unique_ptr<CommandProcessor> commands);
    ~NodletDocument() override;
    NodletDocument(const NodletDocument&) = delete;
    NodletDocument& operator=(const NodletDocument&) = delete;

    // PatchDocument
    GroupAccess* getRootGroup() override;
    std::string getPath() override { return documentPath; }
    // True when the file became the patch; false when the document got a
    // new empty patch instead (missing, unreadable or malformed file, or a
    // group file), after telling the user why (a missing file only logs).
    bool openDocument(const std::string& path, const std::string* name) override;
    bool saveDocument(const std::string& path, const ScreenRect* rect, bool rememberPath,
                      bool clearModified) override;
    std::string getDefaultLayoutPath(bool mustExist) override;
    // MediaPoolAccess::Watcher: the pool's files are saved with the patch.
    void mediaPoolChanged() override;

    // Deletes the patch, forgets the path and the pending windows, and
    // empties the media pool when "Application.clearMediapoolOnFileLoading"
    // is 1.
    void clear();
    NodletGroup* getRoot() const { return root_.get(); }
    CommandProcessor* getCommands() const { return commands_.get(); }
    // Modules whose windows the patch wants open once it is shown (filled
    // by an open without a main window; the GUI document opens them).
    std::vector<Nodlet*>& getPendingWindows() { return pendingWindows; }

    // The backing scale of the canvas that shows the patch (set by the main
    // window; before its canvas exists, the scale of the display it will
    // show on): written with saves, scales positions of patches saved at
    // another scale. -1 without a canvas.
    double canvasScale = -1.0;
    std::string documentPath;
    std::vector<Nodlet*> pendingWindows;
    // Why the last saveDocument failed: the system error number (0 when it
    // succeeded or the failure had none).
    int lastSaveError = 0;

    // The default patch: the "DefaultLayout" value when set (and existing,
    // when asked), else "<application folder>/<file>" when that folder is
    // not the base folder (and the file exists, when asked), else
    // "<base folder>/layouts/<file>". The file is "defaultReWire.nodlet" in
    // slave mode, else "default.nodlet".
    static std::string defaultLayoutPath(bool requireExisting, bool slaveMode, const std::string& defaultLayout,
                                         const std::string& applicationFolder, const std::string& baseDir);
    // The first application folder: <application data>/Tarvik/Nodlet.
    static std::string applicationFolder();

private:
    void makeEmptyRoot();

    NodletInstance& instance_;
    std::unique_ptr<CommandProcessor> commands_;
    std::unique_ptr<NodletGroup> root_;
};

} // namespace tarvik
