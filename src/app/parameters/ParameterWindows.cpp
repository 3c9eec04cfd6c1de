/*
 * Registers a maker that builds the parameter window and then puts back its saved geometry, all at
 * the time the maker is called.
 */
#include "app/parameters/ParameterWindows.h"

#include "app/mainwindow/FrameGeometry.h"
#include "app/mainwindow/NodletMainWindow.h"
#include "app/menus/MenuBar.h"
#include "editor/parameters/ParameterPoolWindow.h"

namespace tarvik {

void installParameterWindows()
{
    NodletMainWindow::registerToolWindow(MenuIds::Parameters, [](wxWindow* parent) -> wxFrame* {
        auto* window = new ParameterPoolWindow(parent, wxDefaultPosition, wxSize(600, 600));
        // Must follow construction: 600 x 600 is only the starting size.
        FrameGeometry::restore(window);
        return window;
    });
}

} // namespace tarvik
