#include "app/MessageWindow.h"

#include "app/WindowManagerCloses.h"
#include "app/mainwindow/ProgramIcon.h"
#include "engine/idle/HostGUITimer.h"
#include "engine/idle/GuiIdleList.h"
#include "widgets/dialogs/MessageDialog.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/arrstr.h>
#include <wx/artprov.h>
#include <wx/evtloop.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include <gtk/gtk.h>

#include <chrono>
#include <utility>
#include <vector>

namespace tarvik {

namespace {

bool isModalDialog(wxWindow* window)
{
    auto* dialog = dynamic_cast<wxDialog*>(window);
    return dialog && dialog->IsModal();
}

// The alerts whose modal run has not returned yet, innermost last.
std::vector<wxDialog*> runningAlerts;
// The loop that was active when endModalDialogs last ended a dialog.
wxEventLoopBase* endedLoop = nullptr;

// A dialog was ended and the loop running it has not returned yet. Ending
// the one below meanwhile would end the loop above it instead.
bool unwinding()
{
    if (!runningAlerts.empty() && !runningAlerts.back()->IsModal())
        return true;
    return endedLoop && wxEventLoopBase::GetActive() == endedLoop;
}

} // namespace

wxDialog* innermostModalDialog()
{
    wxDialog* last = nullptr;
    for (wxWindow* window : wxTopLevelWindows)
        if (isModalDialog(window))
            last = static_cast<wxDialog*>(window);
    return last;
}

} // namespace tarvik

namespace tarvik::nodlet {

namespace {

// The longest head of word (at least one character) that fits width; a cut
// just after a '/' is taken when one falls in its second half.
size_t fittingHead(wxWindow* window, const wxString& word, int width)
{
    size_t low = 1, high = word.length();
    while (low < high) {
        const size_t mid = (low + high + 1) / 2;
        if (window->GetTextExtent(word.Left(mid)).x <= width)
            low = mid;
        else
            high = mid - 1;
    }
    const size_t slash = word.Left(low).find_last_of('/');
    return slash != wxString::npos && slash + 1 > low / 2 && slash + 1 < word.length() ? slash + 1 : low;
}

// The text in lines no wider than width: broken at spaces, and inside a
// word (a long path) that is wider on its own.
wxString wrapToWidth(wxWindow* window, const wxString& text, int width)
{
    wxString out;
    for (const wxString& paragraph : wxSplit(text, '\n', '\0')) {
        wxString line;
        for (wxString word : wxSplit(paragraph, ' ', '\0')) {
            const wxString joined = line.empty() ? word : line + " " + word;
            if (window->GetTextExtent(joined).x <= width) {
                line = joined;
                continue;
            }
            if (!line.empty())
                out += line + "\n";
            while (word.length() > 1 && window->GetTextExtent(word).x > width) {
                const size_t head = fittingHead(window, word, width);
                out += word.Left(head) + "\n";
                word = word.Mid(head);
            }
            line = word;
        }
        out += line + "\n";
    }
    out.RemoveLast();
    return out;
}

// The text's width: 420 pixels, less where the screen is narrow.
int messageTextWidth()
{
    const int screen = wxDisplay(0u).GetClientArea().width;
    return std::max(120, std::min(420, screen - 160));
}

// The alert of one message on screen: the handle of its record while it
// runs, and the record's clock.
class AlertWindow : public wxDialog, public MessageDialog::Alert, public GuiIdleListener {
public:
    AlertWindow(const UserMessages::Alert& alert, MessageDialog& record)
        : wxDialog(nullptr, wxID_ANY, wxString::FromUTF8(alert.title))
        , record_(record)
    {
        wxString text = wxString::FromUTF8(alert.text);
        if (text.empty() && !alert.text.empty())
            text = wxString(alert.text.c_str(), wxConvLocal);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(new wxStaticBitmap(this, wxID_ANY,
                                    wxArtProvider::GetBitmap(alert.style == UserMessages::Critical ? wxART_ERROR
                                                                                                   : wxART_INFORMATION,
                                                             wxART_MESSAGE_BOX)),
                 0, wxALL, 12);
        auto* texts = new wxBoxSizer(wxVERTICAL);
        auto* title = new wxStaticText(this, wxID_ANY, wxString::FromUTF8(alert.title));
        title->SetFont(title->GetFont().Bold());
        texts->Add(title, 0, wxBOTTOM, 6);
        auto* body = new wxStaticText(this, wxID_ANY, wxString());
        body->SetLabel(wrapToWidth(body, text, messageTextWidth()));
        texts->Add(body, 0);
        row->Add(texts, 1, wxTOP | wxRIGHT | wxBOTTOM, 12);
        auto* buttons = new wxBoxSizer(wxHORIZONTAL);
        buttons->AddStretchSpacer();
        if (alert.withCancel)
            buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxRIGHT, 8);
        ok_ = new wxButton(this, wxID_OK, "OK");
        ok_->SetDefault();
        buttons->Add(ok_, 0);
        auto* column = new wxBoxSizer(wxVERTICAL);
        column->Add(row, 1, wxEXPAND);
        column->Add(buttons, 0, wxEXPAND | wxALL, 12);
        SetSizerAndFit(column);
        // The kind's picture inside, the program's on the window.
        if (const wxIconBundle icons = ProgramIcon::icons(); !icons.IsEmpty())
            SetIcons(icons);
        Centre();
        // A clock of its own, not the GUI timer's list: the alert may come
        // from inside a tick of the GUI timer, which does not tick again
        // until that tick returns.
        HostGUITimer* timer = HostGUITimer::existing();
        if (timer && timer->getGuiIdleList()) {
            clock_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
                const auto now = std::chrono::steady_clock::now();
                OnIdle(std::chrono::duration<double, std::milli>(now - last_).count());
                last_ = now;
            });
            last_ = std::chrono::steady_clock::now();
            clock_.Start(kTickMs);
        }
    }
    ~AlertWindow() override { clock_.Stop(); }

    int buttonCount() const override { return FindWindow(wxID_CANCEL) ? 2 : 1; }
    void pressFirstButton() override
    {
        wxCommandEvent press(wxEVT_BUTTON, wxID_OK);
        press.SetEventObject(ok_);
        ok_->GetEventHandler()->ProcessEvent(press);
    }

    // The record is ticked only while this is the innermost modal dialog:
    // ending an outer one would end the loop of the one above it instead.
    // Time passes meanwhile, so it goes as soon as the one above it has
    // gone.
    void OnIdle(double elapsedMs) override
    {
        waitedMs_ += elapsedMs;
        if (!IsModal() || unwinding() || runningAlerts.back() != this || innermostModalDialog() != this)
            return;
        const double waited = waitedMs_;
        waitedMs_ = 0.0;
        record_.OnIdle(waited);
    }

private:
    static constexpr int kTickMs = 100;
    MessageDialog& record_;
    wxButton* ok_ = nullptr;
    wxTimer clock_;
    std::chrono::steady_clock::time_point last_;
    double waitedMs_ = 0.0;
};

} // namespace

std::function<void(wxWindow*)> closeWhileUp;
// CloseRequestsWatched that live.
int watchers = 0;

// The wx window whose toolkit window is window, null when none.
wxWindow* topLevelOf(GdkWindow* window)
{
    for (wxWindow* top : wxTopLevelWindows)
        if (GtkWidget* widget = top->GetHandle(); widget && gtk_widget_get_window(widget) == window)
            return top;
    return nullptr;
}

// From the main loop, not from inside the toolkit's reading of X events.
// An alert that went meanwhile leaves the request to the window, as the
// toolkit would have given it.
gboolean passCloseRequest(gpointer data)
{
    auto* window = static_cast<GdkWindow*>(data);
    if (wxWindow* top = topLevelOf(window)) {
        if ((!runningAlerts.empty() || watchers > 0) && closeWhileUp)
            closeWhileUp(top);
        else
            top->Close();
    }
    g_object_unref(window);
    return G_SOURCE_REMOVE;
}

// A modal alert holds the toolkit's grab, under which a close request for
// another window is dropped before any handler sees it: the request is
// handed to closeWhileUp instead. Taken where the X events are read, so
// that the toolkit's yields (which put its own event handler back) cannot
// let one through to the grab.
bool takeCloseRequest(GdkWindow* window)
{
    if ((runningAlerts.empty() && watchers == 0) || !closeWhileUp)
        return false;
    wxWindow* top = topLevelOf(window);
    // The dialog that runs closes as the toolkit closes it.
    if (!top || (!runningAlerts.empty() && top == runningAlerts.back()) || isModalDialog(top))
        return false;
    g_idle_add_full(G_PRIORITY_DEFAULT, &passCloseRequest, g_object_ref(window), nullptr);
    return true;
}

void watchCloseRequests()
{
    WindowManagerCloses::watch(&takeCloseRequest);
}

void unwatchCloseRequestsWhenNoneUp()
{
    if (runningAlerts.empty() && watchers == 0)
        WindowManagerCloses::unwatch();
}

} // namespace tarvik::nodlet

namespace tarvik {

bool showMessageWindow(const UserMessages::Alert& alert)
{
    nodlet::MessageDialog record(alert.title, alert.text, alert.style, alert.withCancel ? 1 : 0);
    record.autoClose = true;
    record.timeout = nodlet::MessageDialog::kTimeoutMs;
    nodlet::AlertWindow dialog(alert, record);
    runningAlerts.push_back(&dialog);
    nodlet::watchCloseRequests();
    record.alert->handle = &dialog;
    const bool ok = dialog.ShowModal() == wxID_OK;
    record.alert->handle = nullptr;
    runningAlerts.pop_back();
    nodlet::unwatchCloseRequestsWhenNoneUp();
    return ok;
}

void showFromEventLoop(std::function<void()> show)
{
    if (wxTheApp)
        wxTheApp->CallAfter(std::move(show));
    else
        show();
}

CloseRequestsWatched::CloseRequestsWatched()
{
    ++nodlet::watchers;
    nodlet::watchCloseRequests();
}

CloseRequestsWatched::~CloseRequestsWatched()
{
    --nodlet::watchers;
    nodlet::unwatchCloseRequestsWhenNoneUp();
}

void onCloseRequestWhileAlertUp(std::function<void(wxWindow*)> handler)
{
    nodlet::closeWhileUp = std::move(handler);
}

} // namespace tarvik

namespace tarvik {

void endModalDialogs()
{
    if (unwinding())
        return;
    if (wxDialog* innermost = innermostModalDialog()) {
        endedLoop = wxEventLoopBase::GetActive();
        innermost->EndModal(wxID_CANCEL);
    }
    // Dialogs the toolkit runs itself (the message boxes) are not in the
    // list above.
    GList* windows = gtk_window_list_toplevels();
    for (GList* at = windows; at; at = at->next)
        if (GTK_IS_DIALOG(at->data) && gtk_window_get_modal(GTK_WINDOW(at->data)))
            gtk_dialog_response(GTK_DIALOG(at->data), GTK_RESPONSE_CANCEL);
    g_list_free(windows);
    closeOpenMenus();
}

void closeOpenMenus()
{
    // Each open menu sits in a popup window of its own; a popup menu's loop
    // returns once its menu is dismissed, as Escape would.
    std::vector<GtkMenuShell*> open;
    GList* windows = gtk_window_list_toplevels();
    for (GList* at = windows; at; at = at->next) {
        GtkWidget* child = GTK_IS_BIN(at->data) ? gtk_bin_get_child(GTK_BIN(at->data)) : nullptr;
        if (child && GTK_IS_MENU(child) && gtk_widget_get_visible(child))
            open.push_back(GTK_MENU_SHELL(child));
    }
    g_list_free(windows);
    for (GtkMenuShell* menu : open)
        gtk_menu_shell_cancel(menu);
}

namespace {

constexpr guint kEndEveryMs = 20;
std::function<bool()> endingWhile;
guint endingSource = 0;

gboolean endNextModalDialog(gpointer)
{
    if (!endingWhile || !endingWhile() || atMainLoopLevel()) {
        endingWhile = nullptr;
        endingSource = 0;
        return G_SOURCE_REMOVE;
    }
    endModalDialogs();
    return G_SOURCE_CONTINUE;
}

} // namespace

void endModalDialogsWhile(std::function<bool()> still)
{
    endingWhile = std::move(still);
    if (!endingWhile) {
        if (endingSource != 0)
            g_source_remove(endingSource);
        endingSource = 0;
        return;
    }
    endModalDialogs();
    if (endingSource == 0)
        endingSource = g_timeout_add(kEndEveryMs, &endNextModalDialog, nullptr);
}

bool atMainLoopLevel()
{
    wxEventLoopBase* active = wxEventLoopBase::GetActive();
    if (!active || !wxTheApp || active != wxTheApp->GetMainLoop() || active->IsYielding())
        return false;
    // A loop that runs the main context from inside an event of the main
    // loop (a popup menu's, a scan's steps) is not the main loop's own
    // level, though the toolkit still counts the main loop active.
    if (g_main_depth() > 1)
        return false;
    for (wxWindow* window : wxTopLevelWindows)
        if (isModalDialog(window))
            return false;
    return true;
}

} // namespace tarvik
