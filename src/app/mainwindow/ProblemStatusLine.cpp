/*
 * Hands a problem's text to the attached window. One mutex guards the window pointer in attach, in
 * detach and through the whole of show, so a line is either posted before detach returns or
 * dropped.
 */
#include "app/mainwindow/ProblemStatusLine.h"

#include "app/mainwindow/NodletMainWindow.h"

#include <wx/app.h>
#include <wx/thread.h>

#include <mutex>

namespace tarvik {

namespace {
// The window stays alive while its line is posted: detach waits for the lock.
std::mutex statusLock;
NodletMainWindow* statusWindow = nullptr;
} // namespace

void ProblemStatusLine::show(const std::string& line)
{
    std::lock_guard<std::mutex> guard(statusLock);
    if (!statusWindow)
        return;
    // Off the GUI thread the top window is not asked for, so such a line is posted whichever
    // window is on top.
    if (wxIsMainThread() && (!wxTheApp || wxTheApp->GetTopWindow() != statusWindow))
        return;
    statusWindow->postStatusText(line.c_str());
}

void ProblemStatusLine::attach(NodletMainWindow* window)
{
    std::lock_guard<std::mutex> guard(statusLock);
    statusWindow = window;
}

void ProblemStatusLine::detach(NodletMainWindow* window)
{
    std::lock_guard<std::mutex> guard(statusLock);
    // A window that detaches after another has attached must not clear the newer one.
    if (statusWindow == window)
        statusWindow = nullptr;
}

NodletMainWindow* ProblemStatusLine::attached()
{
    std::lock_guard<std::mutex> guard(statusLock);
    return statusWindow;
}

} // namespace tarvik
