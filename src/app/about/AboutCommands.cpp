/*
 * Connects the about box to this window's parts, and registers the version check through the
 * window class under its menu id; that handler ignores the window it is given.
 */
#include "app/about/AboutCommands.h"

#include "app/about/AboutDialog.h"
#include "app/about/VersionCheck.h"
#include "app/mainwindow/NodletMainWindow.h"
#include "app/menus/MenuBar.h"

namespace tarvik {

void installAboutCommands(NodletMainWindow& window)
{
    window.parts().showAbout = &AboutDialog::show;
    NodletMainWindow::registerDialog(MenuIds::VersionCheck, [](wxWindow*) { VersionCheck::run(); });
}

} // namespace tarvik
