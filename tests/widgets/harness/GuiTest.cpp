/*
 * Drives real windows from the test's own thread: input is synthesized through the X server, and
 * pump runs the toolkit's events by hand because no main loop is running. Input helpers end in
 * settle, so their effects have normally been handled when they return, and waitUntil pumps until
 * a condition holds. Modal dialogs and drags block in loops of their own, so whatever steers them
 * is armed as a timer beforehand. SetUp and TearDown bracket each test by emptying GuiProblems,
 * which ties a recorded problem to the test it came from.
 */
#include "widgets/harness/GuiTest.h"

#include "widgets/harness/ClippedChildren.h"
#include "widgets/harness/GuiProblems.h"
#include "widgets/windows/ModuleWindow.h"

#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/dnd.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace tarvik::test {

namespace {

// Turns a point in the window into screen coordinates. For a window of 480 by 360 at (40, 60) on
// the screen, the default gives (240, 180) inside it and so (280, 240).
wxPoint pointIn(wxWindow* window, wxPoint at)
{
    if (at == wxDefaultPosition) {
        const wxSize size = window->GetSize();
        at = wxPoint(size.x / 2, size.y / 2);
    }
    return window->GetScreenPosition() + at;
}

// Lets synthesized input reach the windows: a round trip to the X server
// makes sure it has turned the input into events for us, then the loop
// handles them.
void settle()
{
    gdk_display_sync(gdk_display_get_default());
    GuiTest::pump(15);
}

} // namespace

void GuiTest::SetUp()
{
    // Problems from before this test are taken out first, so that TearDown reports only what came
    // during it.
    for (const std::string& left : GuiProblems::take())
        ADD_FAILURE() << "before the test: " << left;
    frame = new wxFrame(nullptr, wxID_ANY, "Nodlet test", wxPoint(40, 60), wxSize(480, 360));
    frame->Show();
    // A failed assertion here makes the test framework skip the test's body, while TearDown still
    // runs.
    ASSERT_TRUE(waitUntil([this] { return frame->IsShownOnScreen(); }));
    pump(20);
}

void GuiTest::TearDown()
{
    // Every module window a test left on screen shows all of itself, also
    // in tests that take no screenshot of it.
    bool moduleWindows = false;
    for (wxWindow* window : wxTopLevelWindows)
        moduleWindows = moduleWindows || (dynamic_cast<ModuleWindow*>(window) && window->IsShown());
    if (moduleWindows) {
        pump(30);
        for (wxWindow* window : wxTopLevelWindows)
            if (dynamic_cast<ModuleWindow*>(window) && window->IsShown())
                for (const std::string& clipped : clippedChildren(window))
                    ADD_FAILURE() << clipped;
    }
    // Destroying a top-level window queues it, and the deletion comes in the event handling of the
    // pump below. The problems are taken after that, so those raised by destructors count against
    // this test too.
    for (wxWindow* window : wxTopLevelWindows)
        window->Destroy();
    frame = nullptr;
    pump(10);
    for (const std::string& problem : GuiProblems::take())
        ADD_FAILURE() << problem;
}

// The deadline is looked at after a round of work, so pump(0) still handles one full round. It is
// a minimum: the inner loop empties the GTK queue first, however long that takes. The short sleep
// keeps a longer pump from spinning the processor.
void GuiTest::pump(int milliseconds)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        wxTheApp->ProcessPendingEvents();
        while (gtk_events_pending())
            gtk_main_iteration_do(FALSE);
        wxTheApp->ProcessIdle();
        if (Clock::now() >= end)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

bool GuiTest::showInFrame(wxWindow* content)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(content, 1, wxEXPAND);
    frame->SetSizer(sizer);
    frame->Fit();
    const bool shown = waitUntil([&] { return content->IsShownOnScreen(); });
    pump(100);
    return shown;
}

// The condition is tested before the clock, so it gets a last look after the final pump. One that
// already holds returns at once, with no events handled.
bool GuiTest::waitUntil(const std::function<bool()>& condition, int timeoutMilliseconds)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    while (!condition()) {
        if (Clock::now() >= end)
            return false;
        pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The pixels are read from the root window, so whatever covers the window is in the picture as
// well. That is why the window is redrawn and the display synced before reading.
std::string GuiTest::screenshot(wxWindow* window, const std::string& name)
{
    window->Refresh();
    window->Update();
    pump(60);
    for (const std::string& clipped : clippedChildren(window))
        ADD_FAILURE() << name << ": " << clipped;
    GdkWindow* root = gdk_get_default_root_window();
    gdk_display_sync(gdk_window_get_display(root));
    wxRect rect = window->GetScreenRect();
    // Only the part on the screen is read: a window 100 wide at x = -20 gives x = 0 and width 80.
    // One wholly outside leaves an empty rectangle and no picture.
    rect.Intersect(wxRect(0, 0, gdk_window_get_width(root), gdk_window_get_height(root)));
    if (rect.IsEmpty())
        return {};
    GdkPixbuf* pixels = gdk_pixbuf_get_from_window(root, rect.x, rect.y, rect.width, rect.height);
    if (!pixels)
        return {};
    std::filesystem::create_directories(NODLET_SCREENSHOT_DIR);
    const std::string path = std::string(NODLET_SCREENSHOT_DIR) + "/" + name + ".png";
    GError* error = nullptr;
    const bool saved = gdk_pixbuf_save(pixels, path.c_str(), "png", &error, nullptr);
    if (error)
        g_error_free(error);
    g_object_unref(pixels);
    return saved ? path : std::string();
}

// ShowModal blocks until the dialog ends, so the watchdog and the dialog watcher are both set up
// before it; their timers fire inside the modal loop.
int GuiTest::runModal(wxDialog& dialog, const std::function<void()>& body)
{
    wxTimer watchdog;
    watchdog.Bind(wxEVT_TIMER, [&dialog](wxTimerEvent&) {
        // EndModal is only valid for a dialog that is running modally.
        if (dialog.IsModal()) {
            ADD_FAILURE() << "the dialog was still open after 8 s";
            dialog.EndModal(wxID_ABORT);
        }
    });
    watchdog.StartOnce(8000);
    onNextDialog([&dialog, &body](wxDialog* shown) {
        EXPECT_EQ(shown, &dialog) << "another dialog came up first";
        body();
    });
    const int result = dialog.ShowModal();
    watchdog.Stop();
    return result;
}

namespace {

// Polls for the next modal dialog and hands it over once; deletes itself.
class DialogWatcher : public wxTimer {
public:
    explicit DialogWatcher(std::function<void(wxDialog*)> body)
        : body_(std::move(body))
    {
        Start(20);
    }
    void Notify() override
    {
        for (wxWindow* window : wxTopLevelWindows) {
            auto* dialog = dynamic_cast<wxDialog*>(window);
            if (dialog && dialog->IsModal() && dialog->IsShownOnScreen()) {
                // The pump and the body handle events, timers included; a timer still running
                // would find the same dialog and call the body again.
                Stop();
                GuiTest::pump(30);
                body_(dialog);
                // Deletion waits until this call has returned, since the timer's code is still
                // running on the object. The return then leaves the window list, which the body
                // may have changed.
                wxTheApp->CallAfter([this] { delete this; });
                return;
            }
        }
    }

private:
    std::function<void(wxDialog*)> body_;
};

} // namespace

void GuiTest::onNextDialog(const std::function<void(wxDialog*)>& body)
{
    // No pointer is kept: the watcher owns itself until it has served a dialog.
    new DialogWatcher(body);
}

void GuiTest::mouseMove(wxWindow* window, wxPoint at)
{
    wxUIActionSimulator sim;
    sim.MouseMove(pointIn(window, at));
    settle();
}

void GuiTest::mouseDown(wxWindow* window, wxPoint at)
{
    mouseMove(window, at);
    wxUIActionSimulator sim;
    sim.MouseDown();
    settle();
}

// The pointer moves while the button is still held, so mouseDown at one point and mouseUp at
// another make a drag.
void GuiTest::mouseUp(wxWindow* window, wxPoint at)
{
    mouseMove(window, at);
    wxUIActionSimulator sim;
    sim.MouseUp();
    settle();
}

// The release comes without another move, so no motion gets between press and release.
void GuiTest::click(wxWindow* window, wxPoint at)
{
    mouseDown(window, at);
    wxUIActionSimulator sim;
    sim.MouseUp();
    settle();
}

void GuiTest::doubleClick(wxWindow* window, wxPoint at)
{
    mouseMove(window, at);
    wxUIActionSimulator sim;
    sim.MouseDblClick();
    settle();
}

// Without a window manager, X may send keys to the window under the pointer, hence the move before
// the focus. Settling after SetFocus lets the focus change take effect before the key arrives.
void GuiTest::key(wxWindow* window, int keyCode, int modifiers)
{
    mouseMove(window);
    window->SetFocus();
    settle();
    wxUIActionSimulator sim;
    sim.Char(keyCode, modifiers);
    settle();
}

void GuiTest::type(wxWindow* window, const std::string& text)
{
    mouseMove(window);
    window->SetFocus();
    settle();
    wxUIActionSimulator sim;
    sim.Text(text.c_str());
    settle();
}

// The press reaches the source panel, whose handler starts the drag and blocks in DoDragDrop; the
// steer timer keeps ticking inside that loop and moves the pointer. The result starts as
// wxDragError, which is what the caller gets if no drag began.
int GuiTest::dragFiles(const std::vector<std::string>& paths, wxWindow* target)
{
    auto* corner = new wxFrame(nullptr, wxID_ANY, "drag source", wxPoint(0, 0), wxSize(140, 140));
    auto* source = new wxPanel(corner);
    corner->Show();
    pump(200);
    wxDragResult result = wxDragError;
    bool started = false;
    int step = 0;
    wxTimer steer;
    steer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        wxUIActionSimulator sim;
        const wxPoint from = source->GetScreenRect().GetPosition() + wxPoint(40, 40);
        const wxRect area = target->GetScreenRect();
        const wxPoint to = area.GetPosition() + wxPoint(area.width / 2, area.height / 2);
        // Ten ticks lead to the target, three nudge the pointer sideways over it, and the
        // fourteenth releases. From (40, 40) to (240, 140), tick 3 is at (100, 70); multiplying
        // before dividing by 10 keeps the integer steps exact.
        ++step;
        if (step <= 10)
            sim.MouseMove(from + (to - from) * step / 10);
        else if (step <= 13)
            sim.MouseMove(to + wxPoint(step, 0));
        else if (step == 14)
            sim.MouseUp();
    });
    source->Bind(wxEVT_LEFT_DOWN, [&](wxMouseEvent&) {
        if (started)
            return;
        started = true;
        wxFileDataObject data;
        for (const std::string& path : paths)
            data.AddFile(wxString::FromUTF8(path));
        // The file list lives on the stack, which suffices because DoDragDrop returns only when
        // the drag is over.
        wxDropSource drag(data, source);
        steer.Start(60);
        result = drag.DoDragDrop(wxDrag_CopyOnly);
        steer.Stop();
    });
    mouseDown(source, wxPoint(40, 40));
    waitUntil([&] { return started && step >= 14; }, 5000);
    pump(200);
    corner->Destroy();
    pump(50);
    return result;
}

// The window must outlive the recorder, whose destructor unbinds from it.
CommandRecorder::CommandRecorder(wxWindow* window, const wxEventTypeTag<wxCommandEvent>& type)
    : window_(window)
    , type_(type)
{
    window_->Bind(type_, &CommandRecorder::record, this);
}

CommandRecorder::~CommandRecorder()
{
    window_->Unbind(type_, &CommandRecorder::record, this);
}

// The event is not skipped, so it counts as handled and goes no further than this recorder. The
// callback's argument refers into the vector and holds only until another command is recorded.
void CommandRecorder::record(wxCommandEvent& event)
{
    commands_.push_back({event.GetId(), event.GetInt(), event.GetExtraLong()});
    if (onCommand)
        onCommand(commands_.back());
}

} // namespace tarvik::test
