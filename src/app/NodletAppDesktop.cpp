#include "app/NodletApp.h"

#include "app/desktop/DesktopRequests.h"
#include "app/desktop/DocumentOpener.h"
#include "app/mainwindow/NodletMainWindow.h"
#include "document/media/MediaPool.h"
#include "engine/idle/HostGUITimer.h"
#include "platform/power/PPowerEvents.h"
#include "util/Log.h"

namespace tarvik {

namespace {

// The application's parts as the opener needs them.
class AppDocumentTarget : public DocumentOpener::Target {
public:
    explicit AppDocumentTarget(wxFrame* frame) : window_(dynamic_cast<NodletMainWindow*>(frame)) {}

    bool hasInstance() const override { return NodletApp::instance() != nullptr; }
    bool hasMainWindow() const override { return window_ != nullptr; }
    bool askSaveChanges() override { return window_->askSaveChanges(false); }
    void openPatch(const std::string& path) override { window_->openFile(path); }
    void loadMedia(const std::string& path) override { MediaPool::instance()->loadFile(path); }

private:
    NodletMainWindow* window_;
};

} // namespace

void NodletApp::openDocument(const std::string& path)
{
    AppDocumentTarget target(mainWindow_);
    DocumentOpener::open(path, target, startupDone, pendingDocument);
}

void NodletApp::openPendingDocument()
{
    AppDocumentTarget target(mainWindow_);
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
        power = std::make_unique<PPowerEvents::InProcess>();
    }
    desktop_->watchPower(std::move(power), [this](uint32_t message) { onSystemPower(message); });
}

void NodletApp::stopDesktopRequests()
{
    if (!desktop_)
        return;
    if (HostGUITimer* timer = HostGUITimer::existing())
        timer->removeGuiIdleListener(desktop_.get());
    desktop_->stop();
    desktop_.reset();
}

} // namespace tarvik
