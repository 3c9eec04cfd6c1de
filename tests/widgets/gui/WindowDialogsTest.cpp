/*
 * Drives the progress, preset and parameter link dialogs and checks both what their widgets show
 * and what happens to the model behind them. Progress is tested at two levels: dialogs built
 * directly from style bits, and the shared DialogProgress, used as begin, update, end, whose Look
 * decides buttons, times, size and whether other windows take input. The preset and link tests
 * call the handlers with hand-made events and run a modal loop only for OK. DialogProgress, the
 * installed listener and the parameter pool outlive a single test, so the tests end, put back or
 * unlink what they used.
 */
#include "widgets/harness/GuiTest.h"
#include "document/xml/XMLSerializer.h"
#include "model/context/DSPInfo.h"
#include "model/groups/NodletGroup.h"
#include "model/parameters/ParameterPool.h"
#include "support/FakeNodletContext.h"
#include "support/LogCapture.h"
#include "support/ModuleBench.h"
#include "support/TestModule.h"
#include "widgets/progress/DialogProgress.h"
#include "widgets/progress/ProgressListenerDialog.h"
#include "widgets/windows/DeletePresetsDialog.h"
#include "widgets/windows/ParameterLinksManagementDialog.h"
#include "widgets/windows/PresetsDialog.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <thread>
#include <gdk/gdk.h>
#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>

namespace tarvik::test {
namespace {

using ProgressDialogTest = GuiTest;

TEST_F(ProgressDialogTest, StyleBitsButtonsTimesAndCancel)
{
    // Style 6: no buttons, no times; the maximum hides it; the close box is
    // refused.
    {
        wxwxProgressDialog dialog("Updating", "Scanning", 3, wxwxProgressDialog::AppModal | wxwxProgressDialog::AutoHide);
        EXPECT_EQ(dialog.cancelButton(), nullptr);
        EXPECT_EQ(dialog.elapsedLabel(), nullptr);
        EXPECT_EQ(dialog.state(), wxwxProgressDialog::Uncancellable);
        EXPECT_FALSE(dialog.Close());
        EXPECT_TRUE(dialog.IsShown());
        EXPECT_TRUE(dialog.Update(1, "one"));
        EXPECT_EQ(dialog.gauge()->GetValue(), 1);
        EXPECT_EQ(dialog.messageLabel()->GetLabel(), "one");
        // Value 3 equals the maximum, so AutoHide hides the dialog. The object stays usable: a
        // further update at the maximum still returns true, which tells the caller to go on.
        EXPECT_TRUE(dialog.Update(3));
        EXPECT_FALSE(dialog.IsShown());
        EXPECT_TRUE(dialog.Update(3));
    }
    // A loader's dialog with style 0 can still be cancelled, also by its
    // close box; the times read 0:00:00 and Unknown.
    {
        ProgressListenerDialog dialog("MediaPool loading...", "take.wav", 100,
                                      wxwxProgressDialog::ElapsedTime | wxwxProgressDialog::EstimatedTime);
        ASSERT_NE(dialog.cancelButton(), nullptr);
        EXPECT_EQ(dialog.elapsedLabel()->GetLabel(), "0:00:00");
        // A pulse carries no value, so there is no rate to work out a total from and the estimate
        // stays Unknown.
        EXPECT_TRUE(dialog.Pulse());
        EXPECT_EQ(dialog.estimatedLabel()->GetLabel(), "Unknown");
        // Ten seconds ago, counted from now: the clock may have passed a
        // second since the dialog was made.
        dialog.startTime = static_cast<unsigned long>(std::time(nullptr)) - 10;
        // Ten seconds for 50 of 100 steps gives an estimated total of 10 * 100 / 50 = 20 seconds.
        // The label holds the whole duration, not the time left.
        EXPECT_TRUE(dialog.Update(50));
        EXPECT_EQ(dialog.estimatedLabel()->GetLabel(), "0:00:20");
        // Here the close box counts as Cancel. The dialog remembers it, and the worker learns of
        // it from the false that its next Update returns.
        dialog.Close();
        EXPECT_EQ(dialog.state(), wxwxProgressDialog::Canceled);
        EXPECT_FALSE(dialog.Update(60));
        EXPECT_FALSE(dialog.cancelButton()->IsEnabled());
    }
    // No gauge below a maximum of 1.
    wxwxProgressDialog pulse("Working", "", 0, wxwxProgressDialog::CanSkip);
    EXPECT_EQ(pulse.gauge(), nullptr);
    ASSERT_NE(pulse.skipButton(), nullptr);
    bool skip = false;
    wxCommandEvent pressed(wxEVT_BUTTON, wxwxProgressDialog::kSkipId);
    // The press is only recorded here; the next Pulse reports it through its out parameter. Its
    // return value stays true, because skipping one item does not cancel the whole task.
    pulse.OnSkip(pressed);
    EXPECT_TRUE(pulse.Pulse("", &skip));
    EXPECT_TRUE(skip);
}

// A small module that carries the preset flag and has one parameter, so the preset dialogs can be
// tested without a real plug-in.
class PresetsModule : public TestModule {
public:
    PresetsModule() : TestModule("com.tarvik.test.Presets", "Presets")
    {
        setInstanceName("Presets");
        flags(Nodlet::FlagPresets);
        addReal("Level", 0.5, 0.0, 1.0);
    }
};

// Returns the names in the module's own order, so that one vector comparison checks both which
// presets exist and how they are sorted.
std::vector<std::string> names(Nodlet& module)
{
    std::vector<std::string> out;
    module.getPresetNames(out);
    return out;
}

// A plug-in scan runs plug-in code under its dialog: the program's other
// windows take no input until it ends; a loader's dialog leaves them be.
TEST_F(ProgressDialogTest, AScanDisablesTheOtherWindowsUntilItEnds)
{
    frame->Show();
    pump(50);
    DialogProgress& progress = DialogProgress::instance();
    const struct {
        ProgressListener::Look look;
        bool othersEnabled;
    } cases[] = {{ProgressListener::Look::Scan, false},
                 {ProgressListener::Look::Timed, true},
                 {ProgressListener::Look::Cancellable, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.look));
        // Each round starts with the frame enabled, since the round before checked that end() gave
        // it back. The state is read after begin() and again after update(), as a step must not
        // change it either.
        progress.begin("Updating VST plugins cache", "Processing : ", 3, c.look);
        ASSERT_NE(progress.dialog(), nullptr);
        EXPECT_TRUE(progress.dialog()->IsEnabled());
        EXPECT_EQ(frame->IsEnabled(), c.othersEnabled);
        EXPECT_TRUE(progress.update(1, "one.so"));
        EXPECT_EQ(frame->IsEnabled(), c.othersEnabled);
        progress.end();
        EXPECT_TRUE(frame->IsEnabled());
    }
    // A scan begun over another one leaves the windows as the second wants.
    progress.begin("Updating VST plugins cache", "", 2, ProgressListener::Look::Scan);
    // The second begin() comes without an end() for the scan, so it must itself undo the
    // disabling. Otherwise the frame would stay locked under a dialog that wants it enabled.
    progress.begin("Loading patch", "", 2, ProgressListener::Look::Timed);
    EXPECT_TRUE(frame->IsEnabled());
    progress.end();
}

TEST_F(ProgressDialogTest, ALargePatchLoadsUnderTheProgressDialog)
{
    ASSERT_EQ(ProgressListener::installed(), &DialogProgress::instance());
    // Forwards to the installed dialog and looks at it half-way.
    struct Watch : ProgressListener {
        void begin(const std::string& title, const std::string& message, int64_t maximum, Look look) override
        {
            DialogProgress::instance().begin(title, message, maximum, look);
        }
        bool update(int64_t value, const std::string& message) override
        {
            // Forwarded before anything is read, so the gauge and label already show this value
            // when the fields below are filled.
            const bool going = DialogProgress::instance().update(value, message);
            wxwxProgressDialog* dialog = DialogProgress::instance().dialog();
            // Half-way through the 1000 modules. If the loader never reported exactly 500, the
            // fields would keep their starting values and the checks after the load would fail.
            if (value == 500 && dialog) {
                shown = dialog->IsShown();
                title = dialog->GetTitle().ToStdString();
                text = dialog->messageLabel()->GetLabel().ToStdString();
                // A missing gauge gives -1, which cannot be mistaken for a gauge standing at 0.
                gauge = dialog->gauge() ? dialog->gauge()->GetValue() : -1;
                cancel = dialog->cancelButton() != nullptr;
                picture = GuiTest::screenshot(dialog, "patch-loading-progress");
            }
            return going;
        }
        void end() override { DialogProgress::instance().end(); }
        // The starting values are the opposite of what the test expects, so a look that never
        // happened cannot pass as a good one.
        bool shown = false, cancel = true;
        std::string title, text, picture;
        int gauge = 0;
    } watch;
    ProgressListener::install(&watch);
    std::string modules;
    // The ids run from UID_700000 to UID_700999, distinct from one another and from the group's
    // UID_699999.
    for (int i = 0; i < 1000; ++i)
        modules += "<Nodlet id=\"UID_" + std::to_string(700000 + i) + "\" type=\"com.tarvik.test.Preset\"/>\n";
    DSPInfo dsp(44100, 64, 512, 2, 0, 0);
    FakeNodletContext context(&dsp);
    {
        LogCapture quiet;
        XMLSerializer serializer;
        auto root = serializer.loadText("<BoardLayout><NodletGroup id=\"UID_699999\">" + modules +
                                            "</NodletGroup></BoardLayout>",
                                        &context, nullptr);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->getChildMap().size(), 1000u);
    }
    // The pointer to watch is replaced while watch still exists; from here on the dialog is driven
    // directly.
    ProgressListener::install(&DialogProgress::instance());
    EXPECT_TRUE(watch.shown);
    EXPECT_EQ(watch.title, "Loading patch");
    EXPECT_EQ(watch.text, "Building 1000 modules");
    EXPECT_EQ(watch.gauge, 500);
    EXPECT_FALSE(watch.cancel);  // a half-built patch cannot be given back
    EXPECT_NE(watch.picture, "");
    EXPECT_EQ(DialogProgress::instance().dialog(), nullptr);

    // Cancellable tasks get the loaders' dialog with its Cancel button and
    // no times.
    DialogProgress::instance().begin("MediaPool loading...", "take.wav", 4000000000LL, ProgressListener::Look::Cancellable);
    ASSERT_NE(DialogProgress::instance().dialog(), nullptr);
    EXPECT_NE(DialogProgress::instance().dialog()->cancelButton(), nullptr);
    EXPECT_EQ(DialogProgress::instance().dialog()->elapsedLabel(), nullptr);
    EXPECT_EQ(DialogProgress::instance().dialog()->estimatedLabel(), nullptr);
    EXPECT_EQ(DialogProgress::instance().dialog()->remainingLabel(), nullptr);
    EXPECT_TRUE(DialogProgress::instance().update(2000000000LL, ""));
    EXPECT_EQ(DialogProgress::instance().dialog()->gauge()->GetValue(),
              DialogProgress::instance().dialog()->gauge()->GetRange() / 2);
    DialogProgress::instance().end();
}

// What the screen shows of the window now, handling no event first: the
// share of dark (text) and of light (background) pixels.
struct Shown {
    // Shares from 0 to 1 of the window's pixels. Both stay 0 when the screen cannot be read, so a
    // check for a minimum share then fails.
    double dark = 0, light = 0;
};
Shown shownNow(wxWindow* window, const std::string& name)
{
    // Reads the root window rather than the dialog, so the picture holds what is really on the
    // screen, including areas the dialog has not painted.
    GdkWindow* root = gdk_get_default_root_window();
    // Waits until the display has carried out the drawing requests already sent. It runs no event
    // handlers, so it cannot cause the very repaint the caller wants to prove.
    gdk_display_sync(gdk_window_get_display(root));
    const wxRect rect = window->GetScreenRect();
    GdkPixbuf* pixels = gdk_pixbuf_get_from_window(root, rect.x, rect.y, rect.width, rect.height);
    Shown shown;
    if (!pixels)
        return shown;
    std::filesystem::create_directories(NODLET_SCREENSHOT_DIR);
    gdk_pixbuf_save(pixels, (std::string(NODLET_SCREENSHOT_DIR) + "/" + name + ".png").c_str(), "png", nullptr,
                    nullptr);
    // Rows may be padded, so the step from one row to the next is the stride and not width times
    // channels. The channel count is 4 instead of 3 if the picture has alpha.
    const int channels = gdk_pixbuf_get_n_channels(pixels), stride = gdk_pixbuf_get_rowstride(pixels);
    const guchar* bytes = gdk_pixbuf_get_pixels(pixels);
    const int w = gdk_pixbuf_get_width(pixels), h = gdk_pixbuf_get_height(pixels);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const guchar* p = bytes + y * stride + x * channels;
            // Mean of red, green and blue, 0 to 255. A pixel of 60, 80, 70 has level 70 and counts
            // as dark; levels from 80 to 200 count as neither, so the two shares need not add up
            // to 1.
            const int level = (p[0] + p[1] + p[2]) / 3;
            shown.dark += level < 80;
            shown.light += level > 200;
        }
    // The caller owns the pixbuf that GDK returned. The bytes pointer is invalid after this, but
    // the width and height were copied earlier.
    g_object_unref(pixels);
    shown.dark /= double(w) * h;
    shown.light /= double(w) * h;
    return shown;
}

// A scan's dialog: the message and the bar, no times and no button, 600 x
// 180; it keeps painting while the probe holds the GUI thread.
TEST_F(ProgressDialogTest, AScanWaitingForItsProbeKeepsItsWideDialogPainted)
{
    DialogProgress& progress = DialogProgress::instance();
    progress.begin("Updating VST plugins cache", "Processing : ", 3, ProgressListener::Look::Scan);
    wxwxProgressDialog* dialog = progress.dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->elapsedLabel(), nullptr);
    EXPECT_EQ(dialog->estimatedLabel(), nullptr);
    EXPECT_EQ(dialog->remainingLabel(), nullptr);
    EXPECT_EQ(dialog->cancelButton(), nullptr);
    EXPECT_EQ(dialog->state(), wxwxProgressDialog::Uncancellable);
    EXPECT_EQ(dialog->GetSize(), wxSize(DialogProgress::kScanWidth, DialogProgress::kScanHeight));
    progress.update(0, "Processing : /usr/lib/vst/slow-to-load.so");
    // The probe holds the GUI thread 1.1 s; the scan hands out a share
    // every 40 ms as the probe runner does.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1100);
    // No events are pumped here on purpose: idle() is the only chance the dialog gets to paint, at
    // most about 27 times in 1100 ms.
    while (std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        progress.idle();
    }
    const Shown shown = shownNow(dialog, "scan-progress-waiting");
    // An unpainted dialog would miss one of these: the light share needs its background drawn, the
    // dark share its text. The text limit is low because letters cover very little of the area.
    EXPECT_GT(shown.light, 0.5);   // the dialog's face
    EXPECT_GT(shown.dark, 0.002);  // its text
    // The bar follows the dialog's width and leaves 32 pixels of the client area free in total.
    EXPECT_EQ(dialog->gauge()->GetSize().x, dialog->GetClientSize().x - 32);
    EXPECT_TRUE(progress.update(3, ""));
    // Reaching the maximum only hides the dialog. The pointer is still used here, before end()
    // closes the task.
    EXPECT_FALSE(dialog->IsShown());
    progress.end();

    // The group catalogue's: as wide, with a Cancel button and no times,
    // left where it was centred.
    progress.begin("Updating groups cache", "Processing: ", 3, ProgressListener::Look::Catalogue);
    ASSERT_NE(progress.dialog(), nullptr);
    EXPECT_EQ(progress.dialog()->elapsedLabel(), nullptr);
    EXPECT_EQ(progress.dialog()->remainingLabel(), nullptr);
    EXPECT_NE(progress.dialog()->cancelButton(), nullptr);
    EXPECT_EQ(progress.dialog()->GetSize(), wxSize(DialogProgress::kScanWidth, DialogProgress::kScanHeight));
    EXPECT_TRUE(progress.update(2, ""));
    EXPECT_TRUE(progress.update(3, ""));
    EXPECT_FALSE(progress.dialog()->IsShown());
    progress.end();

    // A patch's loading keeps its times.
    progress.begin("Loading patch", "Building 3 modules", 3, ProgressListener::Look::Timed);
    ASSERT_NE(progress.dialog(), nullptr);
    EXPECT_NE(progress.dialog()->elapsedLabel(), nullptr);
    EXPECT_EQ(progress.dialog()->cancelButton(), nullptr);
    progress.end();
}

using PresetDialogsTest = GuiTest;

TEST_F(PresetDialogsTest, OrganizeReordersAndFlipsOnlyOnOkAndDeleteRemovesChosen)
{
    ModuleBench bench;
    auto& module = bench.load(new PresetsModule);
    for (int i = 0; i < 5; ++i)
        module.addPreset(false, true);
    // Renames by index, so the presets are A to E at rows 0 to 4 and the row numbers below can be
    // read as letters.
    for (uint32_t i = 0; i < 5; ++i)
        module.renamePreset(i, std::string(1, static_cast<char>('A' + i)));

    {
        PresetsDialog dialog(frame, &module);
        // The target row counts in the list without B: taking B out leaves A, C, D, E, and index 3
        // there lies between D and E, so the result is A, C, D, B, E.
        dialog.dropText(3, false, "1,1-"); // B onto the upper half of D
        dialog.list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        wxCommandEvent toggle(wxEVT_MENU, PresetsDialog::kToggleId);
        dialog.onToggleReadOnly(toggle);
        EXPECT_EQ(dialog.list->GetItemText(0, 1), "X");
        // The list already shows the new state, but the module must keep its old order until OK;
        // closing the dialog another way would otherwise leave half an edit behind.
        EXPECT_EQ(names(module), (std::vector<std::string>{"A", "B", "C", "D", "E"}));
        wxCommandEvent ok(wxEVT_MENU, wxID_OK);
        // onOk is called from inside the modal loop because it ends that loop, which needs one to
        // be running.
        runModal(dialog, [&] {
            screenshot(&dialog, "presets-dialog");
            dialog.onOk(ok);
        });
    }
    EXPECT_EQ(names(module), (std::vector<std::string>{"A", "C", "D", "B", "E"}));
    EXPECT_TRUE(module.getPresets()[0]->isReadOnly());

    {
        DeletePresetsDialog dialog(frame, &module);
        // After the first dialog the order is A, C, D, B, E, so rows 1 and 3 are C and B, and A,
        // D, E remain. Two rows that are not neighbours show up a deletion that forgets how later
        // rows move up.
        for (long row : {1L, 3L})
            dialog.list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        wxCommandEvent remove(wxEVT_MENU, DeletePresetsDialog::kDeleteId);
        dialog.onDelete(remove);
        EXPECT_EQ(dialog.list->GetItemCount(), 3);
        wxCommandEvent ok(wxEVT_MENU, wxID_OK);
        runModal(dialog, [&] {
            screenshot(&dialog, "delete-presets-dialog");
            dialog.onOk(ok);
        });
    }
    EXPECT_EQ(names(module), (std::vector<std::string>{"A", "D", "E"}));
}

TEST_F(PresetDialogsTest, LinksDialogRemovesTheRowsPairNotAShiftedOne)
{
    ModuleBench a;
    ModuleBench b;
    auto& one = a.load(new TestModule("com.tarvik.test.One", "One"));
    auto& two = b.load(new TestModule("com.tarvik.test.Two", "Two"));
    one.setInstanceName("Osc 1");
    two.setInstanceName("LFO 2");
    // load() hands back a reference to a base type, so the cast is needed to reach addReal.
    Parameter* frequency = static_cast<TestModule&>(one).addReal("Frequency", 0.5, 0.0, 1.0);
    Parameter* rate = static_cast<TestModule&>(two).addReal("Rate", 0.5, 0.0, 1.0);
    Parameter* depth = static_cast<TestModule&>(two).addReal("Depth", 0.5, 0.0, 1.0);
    Parameter* shape = static_cast<TestModule&>(two).addReal("Shape", 0.5, 0.0, 1.0);
    ParameterPool* pool = ParameterPool::instance();
    // All three links share frequency as their source, so only the listener tells them apart and a
    // removal must pick the right pair.
    ASSERT_TRUE(pool->link(frequency, rate, nullptr, true));
    ASSERT_TRUE(pool->link(frequency, depth, nullptr, true));
    ASSERT_TRUE(pool->link(frequency, shape, nullptr, true));
    std::vector<ParameterLink> links;
    pool->findLink(frequency, links);
    ASSERT_EQ(links.size(), 3u);

    ParameterLinksManagementDialog dialog(frame, links);
    EXPECT_EQ(dialog.linksList->GetItemText(0), "Osc 1.Frequency->LFO 2.Rate");
    // With no row selected there is nothing to remove, so the button starts disabled.
    EXPECT_FALSE(dialog.FindWindow(ParameterLinksManagementDialog::kRemoveId)->IsEnabled());
    wxCommandEvent remove(wxEVT_BUTTON, ParameterLinksManagementDialog::kRemoveId);
    for (int i = 0; i < 2; ++i) {
        // Row 1 is Depth the first time; once it is gone Shape moves up and is row 1 the second
        // time. Looking the row up in the list as it was at the start would hit Depth again and
        // leave Shape linked.
        dialog.linksList->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        dialog.onRemove(remove);
    }
    // Emptied first, so that the count below covers only what the pool finds now.
    links.clear();
    pool->findLink(frequency, links);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].listener, rate);
    // The pool is shared, while the modules belong to this test, so the link that is left must go
    // before they do.
    pool->unlinkParameter(frequency);
}

} // namespace
} // namespace tarvik::test
