/*
 * Carries out the document commands of the main window: new, open, import, save, recent files and
 * closing. Replacing the patch runs in a fixed order: the user is asked about changes, processing
 * stops, the document loads, the canvas gets the new root, the edit history is cleared, and
 * processing may start again. Both save commands end in savePatch, which refuses the shipped
 * default patches and puts the document's path back after a failed write. Handlers bound to menu
 * events stay thin and call the public methods, which report cancel or failure as false. Closing
 * reuses the save question and then takes the window apart step by step.
 */
#include "app/mainwindow/NodletMainWindow.h"

#include "app/UserMessages.h"
#include "app/mainwindow/FrameGeometry.h"
#include "app/mainwindow/MainWindowRules.h"
#include "devices/manager/DeviceManager.h"
#include "document/NodletDocument.h"
#include "document/xml/XMLSerializer.h"
#include "editor/canvas/patchbay/Patchbay.h"
#include "editor/commands/history/EditHistory.h"
#include "editor/commands/groups/MergeGroupCommand.h"
#include "editor/palette/NodletsTree.h"
#include "engine/NodletInstance.h"
#include "engine/idle/HostGUITimer.h"
#include "model/context/UserMessenger.h"
#include "model/groups/NodletGroup.h"
#include "model/parameters/Parameter.h"
#include "platform/folders/Folders.h"
#include "platform/preferences/Settings.h"
#include "util/Log.h"

#include <wx/config.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>

#include <cstdlib>

namespace tarvik {

namespace {

// The default patches that come with the program, in the base folder.
bool isShippedDefault(const std::string& path)
{
    std::string baseDir;
    readConfigStringValue("Application.baseDir", baseDir);
    // Without a base folder there is nothing to compare with, so no path counts as shipped and
    // saving is not refused.
    if (baseDir.empty())
        return false;
    for (const char* file : {"default.nodlet", "defaultReWire.nodlet"})
        if (MainWindowRules::isShippedPatch(path, baseDir + "/layouts/" + file))
            return true;
    return false;
}

// An empty path counts as a missing folder, so callers need no check of their own.
bool folderExists(const std::string& path)
{
    return !path.empty() && wxDirExists(wxString::FromUTF8(path));
}

// The UTF-8 buffer is a temporary that lives to the end of the statement, so the text is copied
// into the returned string before it goes.
std::string utf8(const wxString& text)
{
    return std::string(text.utf8_str().data());
}

} // namespace

// True also covers the cases where nothing is asked: the setting is on, there is no document, or
// the modified flag is not 1.
bool NodletMainWindow::askSaveChanges(bool fromQuit)
{
    int32_t neverAsk = 0;
    readConfigIntValue("Application.neverAskAboutChanges", neverAsk);
    if (neverAsk == 1) {
        Log::info("neverAskAboutChanges is ON");
        return true;
    }
    // Quit requests from scripts carry no save answer here: the user is asked.
    if (fromQuit)
        appleScriptSaveAnswer_ = 2;
    NodletDocument* doc = document();
    if (!doc || instance_->getModifiedFlag() != 1)
        return true;
    const wxString text = _("Save changes to ") + wxString::FromUTF8(doc->getPath());
    int answer = wxID_CANCEL;
    if (questionHook) {
        answer = questionHook(utf8(text));
    } else {
        wxMessageDialog question(this, text, "Tarvik Nodlet", wxYES_NO | wxCANCEL | wxICON_QUESTION);
        answer = question.ShowModal();
    }
    switch (answer) {
    case wxID_CANCEL:
        return false;
    case wxID_NO:
        // Clearing the flag drops the changes, so a second question before the next edit returns
        // at once.
        instance_->setModifiedFlag(0);
        return true;
    default:
        // A save that failed or was cancelled keeps the patch where it is.
        return MainWindowRules::hasFile(doc->getPath()) ? saveCommand() : saveAsCommand();
    }
}

// Returns true with path filled in. On cancel path is overwritten with an empty string, so
// whatever the caller had in it is gone.
bool NodletMainWindow::selectFile(int kind, bool forSaving, std::string& path, const std::string& defaultName)
{
    std::string folder;
    wxString wildcard;
    if (kind == 2) {
        folder = NodletDocument::applicationFolder();
        if (!folder.empty())
            folder += "/groups";
        wildcard = _("Nodlet groups (*.ngrp)|*.ngrp");
    } else {
        std::string nodletDir, baseDir;
        readConfigStringValue("Application.nodletDir", nodletDir);
        readConfigStringValue("Application.baseDir", baseDir);
        const char* home = std::getenv("HOME");
        folder = MainWindowRules::patchDialogFolder(forSaving, nodletDir, baseDir, home ? home : "",
                                                    [](const std::string& f) { return folderExists(f); });
        wildcard = "Nodlet files (*.nodlet)|*.nodlet";
    }
    // A remembered folder may have been deleted since; an empty one leaves the choice of starting
    // place to the dialog.
    if (!folderExists(folder))
        folder.clear();
    if (fileDialogHook) {
        path = fileDialogHook(folder, defaultName, forSaving);
    } else {
        const long style = forSaving ? wxFD_SAVE | wxFD_OVERWRITE_PROMPT : wxFD_OPEN;
        wxFileDialog dialog(this, _("Select a file"), wxString::FromUTF8(folder), wxString::FromUTF8(defaultName),
                            wildcard, style, wxDefaultPosition, wxDefaultSize, "filedlg");
        path = dialog.ShowModal() == wxID_OK ? utf8(dialog.GetPath()) : std::string();
    }
    if (path.empty())
        return false;
    // Only patch files move the remembered folder: choosing /music/a/song.nodlet stores /music/a,
    // while a group file leaves the setting alone.
    if (kind == 0)
        writeConfigStringValue("Application.nodletDir", utf8(wxFileName(wxString::FromUTF8(path)).GetPath()));
    return true;
}

// Doesn't ask about unsaved changes; onOpen and onRecentFile do that before calling.
bool NodletMainWindow::openPatch(const std::string& path)
{
    // Checked before anything is stopped or replaced, so a missing file leaves the present patch
    // shown and playing.
    if (!wrap_FileExists(path)) {
        UserMessenger::message(utf8(_("The specified file cannot be found")), UserMessenger::Error);
        return false;
    }
    const bool wasPlaying = stopForLoading("openFile");
    NodletDocument* doc = document();
    const bool loaded = doc && doc->openDocument(path, nullptr);
    if (loaded) {
        addToRecentFiles(path);
        takePatchPlace();
    } else if (doc) {
        // A file that could not be read is not the document's file.
        doc->documentPath = utf8(_(MainWindowRules::untitled()));
    }
    // Done after a failed load too: the canvas must show whatever root the document holds now, not
    // the group it showed before.
    if (Patchbay* view = canvas(); view && doc) {
        view->setGroup(doc->getRoot());
        centred_ = false;
    }
    // The recorded steps belong to the patch that was replaced, and undoing them on the new one
    // would act on the wrong modules.
    if (EditHistory* history = EditHistory::of(instance_))
        history->clear();
    checkOfflineCapable(instance_->isOffline());
    updateTitle();
    restartAfterLoading(wasPlaying, "openFile");
    return loaded;
}

// Loads the default layout like any patch, but under the untitled name, so a later Save asks for a
// file instead of writing over the layout.
void NodletMainWindow::newDocument()
{
    if (!askSaveChanges(false))
        return;
    const bool wasPlaying = stopForLoading("onNew");
    checkOfflineCapable(false);
    if (NodletDocument* doc = document()) {
        const std::string path = doc->getDefaultLayoutPath(true);
        const std::string name = utf8(_(MainWindowRules::untitled()));
        // If the layout can't be opened, the name is set by hand and the rest still runs, so
        // canvas, history and title match the document.
        if (!doc->openDocument(path, &name)) {
            Log::error("onNew default:%s not found!", path.c_str());
            doc->documentPath = name;
        } else {
            takePatchPlace();
        }
        if (Patchbay* view = canvas()) {
            view->setGroup(doc->getRoot());
            centred_ = false;
        }
    }
    if (EditHistory* history = EditHistory::of(instance_))
        history->clear();
    updateTitle();
    restartAfterLoading(wasPlaying, "onNew");
}

// Returns whether processing was running. The caller must hand that result to restartAfterLoading,
// since togglePlay only flips the state and can't tell whether a start is wanted.
bool NodletMainWindow::stopForLoading(const char* caller)
{
    if (!processing(true))
        return false;
    Log::info("%s Processing is on, so stopping audio", caller);
    togglePlay(false, false);
    return true;
}

void NodletMainWindow::restartAfterLoading(bool wasPlaying, const char* caller)
{
    if (!wasPlaying)
        return;
    // Starts from 1, which means restart; a stored 0 leaves processing stopped after the load.
    int32_t autoProcess = 1;
    readConfigIntValue("Application.autoProcess", autoProcess);
    if (autoProcess != 0) {
        Log::info("%s Processing at startup is on, so starting audio", caller);
        togglePlay(false, false);
    }
}

// Adds the file's modules to the open patch instead of replacing it: processing isn't stopped
// here, and the document keeps its path and its place in the recent files.
bool NodletMainWindow::importPatch(const std::string& path)
{
    if (!wrap_FileExists(path))
        return false;
    XMLSerializer serializer;
    std::vector<Nodlet*> windows;
    std::unique_ptr<NodletGroup> loaded = serializer.load(path, instance_, &windows);
    if (!loaded)
        return false;
    loaded->finishLoad();
    openSavedWindows(windows);
    EditHistory* history = EditHistory::of(instance_);
    if (!history)
        return false;
    // Going through the history makes the import one edit command. The loaded group's ownership
    // moves into that command.
    return history->submit(new MergeGroupCommand(std::move(loaded), instance_));
}

bool NodletMainWindow::savePatch(const std::string& path, bool asCopy)
{
    NodletDocument* doc = document();
    if (!doc || refusesShippedPatch(path))
        return false;
    // Read before the write, because a copy must leave the flag as it was: with 1 before, the
    // patch still counts as changed after the copy, and closing still asks.
    const int32_t modified = instance_->getModifiedFlag();
    const NodletRect frame = getGeometry();
    ScreenRect rect{int(frame.x), int(frame.y), int(frame.w), int(frame.h)};
    const std::string formerPath = doc->getPath();
    // A normal save passes true for both last arguments, a copy false for both.
    if (!doc->saveDocument(path, &rect, !asCopy, !asCopy)) {
        // The document keeps its file: a later Save tries it again. A patch
        // too large to be opened again was refused with its own reason.
        doc->documentPath = formerPath;
        // Above kMaxModules the reason has already been shown, so a second message is left out.
        if (XMLSerializer::savedModuleCount(doc->getRoot()) <= XMLSerializer::kMaxModules)
            UserMessenger::message(MainWindowRules::saveFailureText(doc->lastSaveError), UserMessenger::Error);
        return false;
    }
    if (asCopy) {
        instance_->setModifiedFlag(modified);
        return true;
    }
    addToRecentFiles(path);
    if (!path.empty())
        updateTitle();
    return true;
}

void NodletMainWindow::openedAtStart(const std::string& path)
{
    addToRecentFiles(path);
    takePatchPlace();
}

void NodletMainWindow::addToRecentFiles(const std::string& path)
{
    fileHistory_.AddFileToHistory(wxString::FromUTF8(path));
    // On disk at once: no later ending of the program can lose it.
    if (wxConfigBase* config = wxConfigBase::Get()) {
        fileHistory_.Save(*config);
        config->Flush();
    }
}

void NodletMainWindow::takePatchPlace()
{
    NodletDocument* doc = document();
    NodletGroup* root = doc ? doc->getRoot() : nullptr;
    // Without a root, or when setGeometry turns the rectangle down, the window stays where it is.
    if (!root || !setGeometry(root->getGeometry(0)))
        return;
    // The patch's place, not the stored one, is where the window manager
    // must leave a window coming up.
    FrameGeometry::keepPlace(this);
}

// Writes straight to the document's file when it has one that isn't shipped; an untitled or
// shipped patch goes through the file dialog. If the user picks a shipped file there, savePatch
// still refuses it.
bool NodletMainWindow::saveCommand()
{
    NodletDocument* doc = document();
    if (!doc)
        return false;
    // The shipped default patch stays as shipped: saving it asks for a file.
    if (MainWindowRules::hasFile(doc->getPath()) && !isShippedDefault(doc->getPath()))
        return savePatch(doc->getPath(), false);
    NodletGroup* group = shownGroup();
    std::string path;
    if (!selectFile(0, true, path, MainWindowRules::saveProposal(group ? group->getName() : std::string())))
        return false;
    return savePatch(MainWindowRules::withPatchExtension(path), false);
}

bool NodletMainWindow::saveAsCommand()
{
    NodletDocument* doc = document();
    if (!doc || !canvas())
        return false;
    NodletGroup* group = shownGroup();
    const std::string proposal =
        MainWindowRules::saveAsProposal(doc->getPath(), group ? group->getName() : std::string());
    std::string path;
    if (!selectFile(0, true, path, proposal))
        return false;
    return savePatch(MainWindowRules::withPatchExtension(path), false);
}

bool NodletMainWindow::refusesShippedPatch(const std::string& path)
{
    if (!isShippedDefault(path))
        return false;
    UserMessenger::message("The default patch that comes with Nodlet cannot be replaced; please save under "
                           "another name.",
                           UserMessenger::Error);
    return true;
}

void NodletMainWindow::onNew(wxCommandEvent&)
{
    newDocument();
}

void NodletMainWindow::onOpen(wxCommandEvent&)
{
    if (!askSaveChanges(false))
        return;
    std::string path;
    if (selectFile(0, false, path, "New Document"))
        openPatch(path);
}

void NodletMainWindow::onSave(wxCommandEvent&)
{
    saveCommand();
}

void NodletMainWindow::onSaveAs(wxCommandEvent& event)
{
    // After a cancel or failure the event is passed on, so other handlers may still see it.
    if (!saveAsCommand())
        event.Skip();
}

void NodletMainWindow::onSetAsDefault(wxCommandEvent&)
{
    NodletDocument* doc = document();
    if (!doc || !canvas())
        return;
    const NodletRect frame = getGeometry();
    ScreenRect rect{int(frame.x), int(frame.y), int(frame.w), int(frame.h)};
    const std::string path = doc->getPath();
    // Calls saveDocument directly, not savePatch, so the default layout enters neither the recent
    // files nor the title.
    const bool ok = doc->saveDocument(doc->getDefaultLayoutPath(false), &rect, false, false);
    // Put back on success and failure alike, so the next Save goes to the user's own file and not
    // to the default layout.
    doc->documentPath = path;
    if (!ok)
        UserMessenger::message(MainWindowRules::saveFailureText(doc->lastSaveError), UserMessenger::Error);
}

void NodletMainWindow::onImport(wxCommandEvent&)
{
    std::string path;
    if (selectFile(0, false, path, "New Document"))
        importPatch(path);
}

void NodletMainWindow::onRecentFile(wxCommandEvent& event)
{
    // Menu ids run on from wxID_FILE1, so wxID_FILE1 + 2 gives entry 2. An id below the first
    // wraps to a huge number and fails the range check too.
    const size_t index = size_t(event.GetId() - wxID_FILE1);
    if (index >= fileHistory_.GetCount())
        return;
    if (!askSaveChanges(false))
        return;
    openPatch(utf8(fileHistory_.GetHistoryFile(index)));
}

void NodletMainWindow::onClearFileHistory(wxCommandEvent&)
{
    // Removing entry 0 moves the others up, so the next one is again at 0 until the list is empty.
    while (fileHistory_.GetCount() > 0)
        fileHistory_.RemoveFileFromHistory(0);
}

void NodletMainWindow::onCloseWindowEvent(wxCloseEvent& event)
{
    // onClose returns false only when canVeto was true, so Veto is never called on an event that
    // doesn't allow it.
    if (!onClose(event.CanVeto()))
        event.Veto();
}

void NodletMainWindow::closeWithoutAsking()
{
    skipSaveQuestion_ = true;
    // Forced, so the close event can't be vetoed; the flag set before it keeps the question from
    // appearing.
    Close(true);
}

bool NodletMainWindow::onClose(bool canVeto)
{
    // A second close request during the teardown reports success without running it twice.
    if (closing_)
        return true;
    // When the close can't be vetoed the question still appears, but Cancel no longer stops the
    // closing.
    if (!skipSaveQuestion_ && !askSaveChanges(true) && canVeto)
        return false;
    closing_ = true;
    // From here on nothing is shown: an alert up once the window has gone
    // (the messages stacked at start-up, late on a slow machine) would hold
    // the program with no window left to close.
    if (auto* messages = dynamic_cast<UserMessages*>(UserMessenger::installed()))
        messages->setClosing();
    // Audio stops before the canvas and windows are taken down, while the instance is still whole.
    if (DeviceManager* devices = DeviceManager::existing(); devices && devices->isPlaying(instance_, true))
        devices->playStop(instance_, false);
    Log::info("NodletMainWindow closing...");
    // Stops the ticks, so refreshGUI isn't called on a window that is being torn down.
    if (HostGUITimer* timer = HostGUITimer::existing())
        timer->removeGuiIdleListener(this);
    Hide();
    writeConfigIntValue("MainWindow.maximized", IsMaximized() ? 1 : 0);
    // A maximized or minimized window's rectangle isn't its normal one, so the one stored earlier
    // is kept.
    if (!IsMaximized() && !IsIconized())
        FrameGeometry::save(this);
    Patchbay* view = canvas();
    // The canvas lets go of the group before the module windows close, and is itself destroyed
    // last.
    if (view)
        view->setGroup(nullptr);
    if (NodletDocument* doc = document(); doc && doc->getRoot())
        doc->getRoot()->closeWindows(doc->getPendingWindows());
    tearDown();
    if (wxConfigBase* config = wxConfigBase::Get()) {
        fileHistory_.Save(*config);
        config->Flush();
    }
    flushConfig();
    if (view) {
        // The instance must drop its pointer before the canvas is destroyed, or canvas users would
        // reach a dead window.
        instance_->setCanvas(nullptr);
        view->Destroy();
    }
    // The toolkit deletes a frame later, once pending events are done, so returning to the caller
    // is still valid.
    Destroy();
    return true;
}

} // namespace tarvik
