/*
 * Carries out the opener's decisions on the main window and the media pool.
 */
#include "app/desktop/MainWindowOpenTarget.h"

#include "app/NodletApp.h"
#include "app/mainwindow/NodletMainWindow.h"
#include "document/media/MediaPool.h"

namespace tarvik {

// Without a window the application itself is asked, so media can load before the window exists.
bool MainWindowOpenTarget::hasInstance() const
{
    return window_ ? window_->parts().instance != nullptr : NodletApp::instance() != nullptr;
}

// Needs a window, as openPatch does; DocumentOpener checks hasMainWindow before calling either.
bool MainWindowOpenTarget::askSaveChanges()
{
    return window_->askSaveChanges(false);
}

void MainWindowOpenTarget::openPatch(const std::string& path)
{
    window_->openFile(path);
}

void MainWindowOpenTarget::loadMedia(const std::string& path)
{
    MediaPool::instance()->loadFile(path);
}

} // namespace tarvik
