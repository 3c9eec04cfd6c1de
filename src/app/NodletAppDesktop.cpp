/*
 * Routes desktop events into the application: paths from later starts and power messages arrive
 * through callbacks of the object in desktop_, and each path ends in DocumentOpener together with
 * startupDone and pendingDocument. The callbacks capture this application, so stopDesktopRequests
 * has to run before it goes.
 */
#include "app/NodletApp.h"

#include "app/desktop/DesktopRequests.h"
#include "app/desktop/MainWindowOpenTarget.h"
#include "app/mainwindow/NodletMainWindow.h"
#include "engine/idle/HostGUITimer.h"
#include "platform/power/PPowerEvents.h"
#include "util/Log.h"

namespace tarvik {

void NodletApp::openDocument(const std::string& path)
{
    // The cast gives null while there is no main window, or when it is another kind of frame; the
    // target is then built on null.
    MainWindowOpenTarget target(dynamic_cast<NodletMainWindow*>(mainWindow_));
    DocumentOpener::open(path, target, startupDone, pendingDocument);
}

void NodletApp::openPendingDocument()
{
    MainWindowOpenTarget target(dynamic_cast<NodletMainWindow*>(mainWindow_));
    DocumentOpener::openPending(target, pendingDocument);
}

void NodletApp::onOpenDocumentEvent(const std::vector<std::string>& paths)
{
    if (mainWindow_) {
        mainWindow_->Raise();
        mainWindow_->SetFocus();
    }
    for (const std::string& path : paths) {
        Log::info("OpenDoc AppleEvent: %s", path.c_str());
        openDocument(path);
    }
}

void NodletApp::onSystemPower(uint32_t message)
{
    DesktopRequests::onSystemPower(message);
}

void NodletApp::startDesktopRequests()
{
    desktop_ = std::make_unique<DesktopRequests>();
    if (!desktop_->listen(DesktopRequests::socketPath(), [this](const std::vector<std::string>& files) {
            onOpenDocumentEvent(files);
        }))
        Log::info("Not listening for files of later starts");
    std::unique_ptr<PPowerEvents::Backend> power = PPowerEvents::logind();
    if (!power) {
        Log::info("No system power notifications");
        // Stands in for the missing back end, so watchPower gets one either way.
        power = std::make_unique<PPowerEvents::InProcess>();
    }
    desktop_->watchPower(std::move(power), [this](uint32_t message) { onSystemPower(message); });
}

void NodletApp::stopDesktopRequests()
{
    if (!desktop_)
        return;
    // The timer's list is left before the object is deleted, or it would keep a dangling pointer.
    if (HostGUITimer* timer = HostGUITimer::existing())
        timer->removeGuiIdleListener(desktop_.get());
    desktop_->stop();
    desktop_.reset();
}

} // namespace tarvik
