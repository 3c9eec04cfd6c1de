/*
 * Starts and stops playing, switches offline mode and autosave, and composes the window title. The
 * button, key and menu handlers for play all end in togglePlay, which asks the device manager for
 * a new state and then sets the controls from its answer. The autosave counters and the process
 * count set here are read by the periodic refreshGUI and autosaveTick.
 */
#include "app/mainwindow/NodletMainWindow.h"

#include "app/NodletApp.h"
#include "app/StartupTexts.h"
#include "app/mainwindow/MainWindowRules.h"
#include "devices/manager/DeviceManager.h"
#include "document/NodletDocument.h"
#include "engine/NodletInstance.h"
#include "model/context/UserMessenger.h"
#include "model/groups/NodletGroup.h"
#include "platform/preferences/Settings.h"
#include "util/Log.h"
#include "widgets/buttons/PToggleButton.h"

namespace tarvik {

namespace {

bool rewireMode()
{
    NodletApp* app = NodletApp::current();
    return app && app->slaveMode;
}

} // namespace

// Asks the device manager whether this window's instance is playing. With lock false only an
// existing manager is asked, and having none counts as not playing; refreshGUI uses that form on
// its ticks.
bool NodletMainWindow::processing(bool lock)
{
    DeviceManager* devices = lock ? DeviceManager::instance() : DeviceManager::existing();
    return devices && instance_ && devices->isPlaying(instance_, lock);
}

void NodletMainWindow::flipPlayButton()
{
    if (!playButton_)
        return;
    // The toolkit asserts when a window releases a mouse capture it does not hold, so HasCapture
    // is checked first.
    if (playButton_->isToggled() && playButton_->HasCapture())
        playButton_->ReleaseMouse();
    playButton_->toggle();
    playButton_->Update();
}

// The controls follow what the device manager reports after each try, so
// a start that failed never leaves them showing "on".
void NodletMainWindow::togglePlay(bool fromButton, bool fromMenu)
{
    DeviceManager* devices = DeviceManager::instance();
    if (devices->isPlaying(instance_, true)) {
        if (devices->playStop(instance_, false)) {
            setStatus(3, _("Stopped"));
            // refreshGUI fills fields 1 and 2 only while playing, so without this the last load or
            // time would stay on show.
            setStatus(1, wxEmptyString);
            setStatus(2, wxEmptyString);
        } else {
            Log::error("toggle, stop failure");
        }
    } else {
        if (devices->playStop(instance_, true)) {
            setStatus(3, _("Playing"));
            // The count at the start is the zero point for the offline time: with 5000 here and
            // 5400 later, refreshGUI works from 400.
            processStartCount_ = devices->getProcessCount(instance_);
        } else {
            Log::error("toggle, play failure");
        }
    }
    (void)fromButton;
    (void)fromMenu;
    const bool playing = devices->isPlaying(instance_, true);
    // flipPlayButton inverts the button rather than setting it, so it may run only when button and
    // manager disagree.
    if (playButton_ && playButton_->isToggled() != playing)
        flipPlayButton();
    checkMenuItem(1031, playing);
}

void NodletMainWindow::checkOfflineCapable(bool offline)
{
    if (rewireMode())
        return;
    if (offline) {
        std::string list;
        if (NodletDocument* doc = document())
            MainWindowRules::listOfflineIncapable(doc->getRoot(), list);
        if (!list.empty()) {
            const std::string text = std::string(
                                         _("These nodlets can't run in offline mode. Please remove them from the graph.")
                                             .utf8_str()
                                             .data()) +
                                     "\n\n" + list;
            UserMessenger::message(text, UserMessenger::Error);
            // The toolkit has already ticked the item by the time its event arrives, so a refusal
            // must untick it.
            checkMenuItem(1025, false);
            return;
        }
    }
    instance_->setOffline(offline);
    DeviceManager::instance()->setOffline(instance_, offline);
    checkMenuItem(1025, offline);
}

void NodletMainWindow::setAutoSave(bool on)
{
    autoSaveEnabled_ = on;
    // Time counted earlier is dropped, so the first save comes a whole period after switching on.
    autoSaveElapsed_ = 0.0;
    int32_t seconds = 300;
    readConfigIntValue("Application.autoSaveTime", seconds);
    // The setting is in seconds while autosaveTick counts milliseconds: the initial 300 becomes
    // 300000.
    autoSavePeriod_ = double(seconds) * 1000.0;
    updateTitle();
}

void NodletMainWindow::updateTitle()
{
    MainWindowRules::TitleParts parts;
    if (NodletDocument* doc = document())
        parts.path = doc->getPath();
    parts.onlyShowFilename = onlyShowFilename_;
    readInfoPlistStringValue("MainWindowTitle", parts.customTitle);
    parts.rewireMode = rewireMode();
    parts.is64Bit = StartupTexts::is64Bit();
    parts.modified = instance_ && instance_->getModifiedFlag() == 1;
    parts.autoSave = autoSaveEnabled_;
    SetTitle(wxString::FromUTF8(MainWindowRules::title(parts)));
}

void NodletMainWindow::onPlayButton(wxCommandEvent&)
{
    Log::info("play toggle button");
    togglePlay(true, false);
}

void NodletMainWindow::onPlayKey(wxCommandEvent&)
{
    Log::info("play toggle key shortcut");
    togglePlay(false, false);
}

void NodletMainWindow::onPlayMenu(wxCommandEvent&)
{
    Log::info("play toggle menu");
    togglePlay(false, true);
}

void NodletMainWindow::onOfflineProcessing(wxCommandEvent& event)
{
    checkOfflineCapable(event.IsChecked());
}

void NodletMainWindow::onAutoSave(wxCommandEvent& event)
{
    setAutoSave(event.IsChecked());
}

} // namespace tarvik
