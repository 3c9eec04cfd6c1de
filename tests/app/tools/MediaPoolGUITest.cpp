/*
 * Tests the media pool window together with the real MediaPool singleton, which the base fixture
 * recreates for each test. Files are written to the scratch folder and loaded through the pool,
 * and the window has to follow by itself: rows, the memory label, button states and the waveform
 * frame are read back after each change. Other tests go the opposite way and act on the window, by
 * the delete key, a drop, the add command or a column sort, then check the pool and the recorded
 * messages. Windows are ended with Destroy(), while the pool stays alive until the fixture's
 * teardown.
 */
#include "app/tools/MediaPoolGUI.h"
#include "app/tools/ToolTestSupport.h"
#include "platform/preferences/Settings.h"
#include "widgets/buttons/PButton.h"
#include "widgets/harness/ModalAnswers.h"
#include "widgets/wave/WaveViewFrame.h"

#include <wx/dnd.h>
#include <wx/notebook.h>

#include <cmath>

namespace tarvik {
namespace {

class MediaPoolGUITest : public test::ToolWindowTest {
protected:
    MediaPoolGUI* open()
    {
        auto* window = new MediaPoolGUI(frame);
        window->Show();
        pump(50);
        return window;
    }
    // Converts to UTF-8 so that the text can be compared with plain std::string values.
    static std::string label(MediaPoolGUI* window) { return window->ramText().utf8_string(); }
    // Two periods of a loud sine, for a waveform one can see.
    std::string sine(const std::string& name, int frames)
    {
        std::vector<int16_t> samples;
        // The phase runs from 0 to 4 pi over the file, hence two periods. With 4000 frames a
        // period takes 2000, and the first peak, at frame 500, is 26000, which fits a 16-bit
        // sample.
        for (int i = 0; i < frames; ++i)
            samples.push_back(int16_t(26000.0 * std::sin(4.0 * 3.141592653589793 * i / frames)));
        return folder.write(name, test::makeWav(1, 44100, samples));
    }
};

TEST_F(MediaPoolGUITest, RowsAndMemoryFollowThePool)
{
    MediaPool* pool = MediaPool::instance();
    MediaPoolGUI* empty = open();
    // A window opened on an empty pool reads "0 kb", while one whose last file has just left reads
    // "0 bytes", as checked further down. A change to the label must keep both texts.
    EXPECT_EQ(label(empty), "Audio Files RAM Usage: 0 kb");
    empty->Destroy();
    // Files pooled before the window are listed and counted.
    const std::string first = wav("first.wav", 100);
    ASSERT_EQ(pool->loadFile(first), MediaPool::Loaded);
    MediaPoolGUI* window = open();
    EXPECT_EQ(column(window->list(0), 0), std::vector<std::string>{first});
    // The number is taken from the window itself, so the check covers the wording and the unit and
    // not a fixed size per file.
    EXPECT_EQ(label(window), "Audio Files RAM Usage: " + std::to_string(window->audioRamBytes()) + " bytes");

    const std::string second = wav("second.wav", 200);
    ASSERT_EQ(pool->loadFile(second), MediaPool::Loaded);
    // The window is already open here, so the new row shows that it follows the pool without being
    // reopened.
    EXPECT_EQ(column(window->list(0), 1), (std::vector<std::string>{"first.wav", "second.wav"}));
    const uint64_t both = window->audioRamBytes();
    EXPECT_GT(both, 0u);
    EXPECT_NE(label(window).find("Audio Files RAM Usage: "), std::string::npos);
    ASSERT_TRUE(pool->removeFile(second));
    ASSERT_TRUE(pool->removeFile(first));
    EXPECT_EQ(window->list(0)->GetItemCount(), 0);
    EXPECT_EQ(label(window), "Audio Files RAM Usage: 0 bytes");
    // Its place is kept under its window name.
    window->SetSize(120, 140, 700, 420);
    pump(50);
    // Reads the size back because the window manager may grant another one than was asked for; the
    // stored width is compared with the real one.
    const wxSize size = window->GetSize();
    window->Destroy();
    // wxWidgets deletes a top-level window later, from the event loop, so the events must run
    // before the stored width is read.
    pump(50);
    int32_t width = -1;
    readConfigIntValue("MediaPool.w", width);
    EXPECT_EQ(width, size.x);
}

TEST_F(MediaPoolGUITest, DeleteRemovesTheUnusedFilesAndNamesTheUsedOne)
{
    MediaPool* pool = MediaPool::instance();
    MediaPoolGUI* window = open();
    const std::string a = wav("a.wav"), b = wav("b.wav"), c = wav("c.wav");
    for (const std::string& path : {a, b, c})
        ASSERT_EQ(pool->loadFile(path), MediaPool::Loaded);
    // Gives b a reference count of 1 while a and c stay at 0, which makes b the one file that the
    // delete must refuse.
    ASSERT_TRUE(pool->addRef(b));
    wxListCtrl* list = window->list(0);
    selectRows(list, {0, 1, 2});
    EXPECT_TRUE(window->removeButton()->IsEnabled());
    key(list, WXK_DELETE);
    // The key press travels through the event queue, so the result is awaited. Two of the three
    // rows go and the used one stays.
    ASSERT_TRUE(waitUntil([&] { return list->GetItemCount() == 1; }));
    EXPECT_EQ(column(list, 0), std::vector<std::string>{b});
    EXPECT_EQ(list->GetItemState(0, wxLIST_STATE_SELECTED), 0);
    EXPECT_EQ(messages.shown, std::vector<std::string>{b + " is used by a nodlet."});
    // A count of -1 means that the pool does not hold the file; a pooled file that nobody uses has
    // 0.
    EXPECT_EQ(pool->getRefCount(a), -1);
    EXPECT_EQ(pool->getRefCount(b), 1);
    pool->removeRef(b);
    window->Destroy();
}

TEST_F(MediaPoolGUITest, ColumnsSortUpThenDownAndClearTheSelection)
{
    MediaPool* pool = MediaPool::instance();
    MediaPoolGUI* window = open();
    // Loaded as 10, 9, 100, an order that neither sort direction leaves unchanged.
    ASSERT_EQ(pool->loadFile(wav("ten.wav", 10)), MediaPool::Loaded);
    ASSERT_EQ(pool->loadFile(wav("nine.wav", 9)), MediaPool::Loaded);
    ASSERT_EQ(pool->loadFile(wav("hundred.wav", 100)), MediaPool::Loaded);
    wxListCtrl* list = window->list(0);
    selectRows(list, {1});
    EXPECT_TRUE(window->viewButton()->IsEnabled());

    // Column 6 is "Frames": numbers, not texts.
    window->sortColumn(0, 6);
    // A sort by text would give 10, 100, 9 instead.
    EXPECT_EQ(column(list, 6), (std::vector<std::string>{"9", "10", "100"}));
    // Sorting drops the selection, and the buttons that depend on it have to go off at the same
    // time.
    EXPECT_EQ(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), -1);
    EXPECT_FALSE(window->removeButton()->IsEnabled());
    EXPECT_FALSE(window->viewButton()->IsEnabled());
    // The same column again reverses the order. Moving on to another column, as below, starts
    // upwards again.
    window->sortColumn(0, 6);
    EXPECT_EQ(column(list, 6), (std::vector<std::string>{"100", "10", "9"}));
    // "Filename" sorts by text.
    window->sortColumn(0, 1);
    EXPECT_EQ(column(list, 1), (std::vector<std::string>{"hundred.wav", "nine.wav", "ten.wav"}));
    window->Destroy();
}

TEST_F(MediaPoolGUITest, WaveformFollowsTheSelectionAndLeavesWithItsFile)
{
    MediaPool* pool = MediaPool::instance();
    MediaPoolGUI* window = open();
    const std::string one = wav("one.wav"), two = sine("two.wav", 4000);
    ASSERT_EQ(pool->loadFile(one), MediaPool::Loaded);
    ASSERT_EQ(pool->loadFile(two), MediaPool::Loaded);
    // Nothing selected: the button does nothing.
    window->viewWaveform();
    EXPECT_EQ(window->waveFrame(), nullptr);

    wxListCtrl* list = window->list(0);
    selectRows(list, {0});
    EXPECT_TRUE(window->viewButton()->IsEnabled());
    // The buttons follow the visible page: page 1 has no selected row, so both go off, and coming
    // back to page 0 finds its selection still there.
    window->notebook()->SetSelection(1);
    pump(20);
    EXPECT_FALSE(window->viewButton()->IsEnabled());
    EXPECT_FALSE(window->removeButton()->IsEnabled());
    window->notebook()->SetSelection(0);
    pump(20);
    EXPECT_TRUE(window->viewButton()->IsEnabled());

    window->viewWaveform();
    ASSERT_NE(window->waveFrame(), nullptr);
    EXPECT_EQ(window->waveFrame()->GetTitle(), "one.wav");
    // selectRows() only adds rows, so row 0 is deselected first to leave two.wav as the single
    // selection.
    list->SetItemState(0, 0, wxLIST_STATE_SELECTED);
    selectRows(list, {1});
    // The open frame switches to the newly selected file without another call of viewWaveform().
    EXPECT_EQ(window->waveFrame()->GetTitle(), "two.wav");
    pump(100);
    EXPECT_FALSE(screenshot(window->waveFrame(), "media-pool-waveform").empty());
    ASSERT_TRUE(pool->removeFile(two));
    // Removing the file on display empties the frame but leaves it open; it goes only when it is
    // closed below.
    EXPECT_EQ(window->waveFrame()->GetTitle(), "");
    EXPECT_EQ(window->wavePath(), "");
    window->waveFrame()->Close(true);
    ASSERT_TRUE(waitUntil([&] { return window->waveFrame() == nullptr; }));
    window->Destroy();
}

TEST_F(MediaPoolGUITest, AddingAndDroppingReportTheirFailures)
{
    MediaPoolGUI* window = open();
    const std::string missing = folder / "missing.wav";
    const std::string text = folder.write("notes.txt", "not audio");
    const std::string good = wav("good.wav");

    MediaPoolGUI::addFiles({missing});
    EXPECT_EQ(messages.shown, std::vector<std::string>{"File not found : " + missing});
    messages.shown.clear();
    // The drop target is called directly, so the handler is tested without a real drag.
    auto* target = static_cast<wxFileDropTarget*>(window->list(0)->GetDropTarget());
    ASSERT_NE(target, nullptr);
    wxArrayString dropped;
    for (const std::string& path : {missing, text, good})
        dropped.Add(wxString::FromUTF8(path));
    EXPECT_TRUE(target->OnDropFiles(0, 0, dropped));
    // The missing path passes silently in a drop, although addFiles() reports it. The unsupported
    // file gives the only message, and good.wav, last in the list, is still added after both
    // failures.
    EXPECT_EQ(messages.shown, std::vector<std::string>{"Unsupported file format " + text});
    EXPECT_EQ(column(window->list(0), 0), std::vector<std::string>{good});
    window->Destroy();
}

// "Add file(s)" offers every type the pool reads, "All Files" first: a
// Creative Voice File and a Sun/NeXT file chosen in it join the pool.
TEST_F(MediaPoolGUITest, TheAddDialogOffersEveryTypeThePoolReads)
{
    MediaPool* pool = MediaPool::instance();
    pool->buildWildcards();
    MediaPoolGUI* window = open();
    const std::string voc = folder.write("files/take.voc", test::makeVoc());
    const std::string au = folder.write("files/take.au", test::makeAu(1, 8000, test::ramp(1, 400)));
    test::ModalAnswers dialogs;
    // The answer is queued before the command is sent, because the dialog opens while the event is
    // being processed.
    dialogs.answer(wxID_OK, {voc, au});
    wxCommandEvent add(wxEVT_MENU, MediaPoolGUI::AddId);
    window->ProcessWindowEvent(add);
    ASSERT_EQ(dialogs.seen.size(), 1u);
    const std::string& wildcard = dialogs.seen[0].wildcard;
    EXPECT_EQ(dialogs.seen[0].message, "Choose media file(s)");
    EXPECT_EQ(wildcard.rfind("All Files|*.*|", 0), 0u) << wildcard;
    // The bars on both sides make a pattern match as a whole. The last one has no closing bar, so
    // it accepts any pattern that begins with *.pv.
    for (const char* pattern : {"|*.voc|", "|*.au|", "|*.wav|", "|*.mid|", "|*.pv"})
        EXPECT_NE(wildcard.find(pattern), std::string::npos) << pattern << " in " << wildcard;
    EXPECT_EQ(pool->getRefCount(voc), 0);
    EXPECT_EQ(pool->getRefCount(au), 0);
    EXPECT_EQ(window->list(0)->GetItemCount(), 2);
    EXPECT_TRUE(messages.shown.empty());
    window->Destroy();
}

// Every heading shows whole in a window without rows ("Sample Rate" was cut).
TEST_F(MediaPoolGUITest, HeadingsShowWholeWithoutRows)
{
    MediaPoolGUI* window = open();
    for (int kind = 0; kind < 3; ++kind) {
        wxListCtrl* list = window->list(kind);
        // Starts at 1, so the first column, which holds the full path, is not checked.
        for (int c = 1; c < list->GetColumnCount(); ++c) {
            wxListItem heading;
            heading.SetMask(wxLIST_MASK_TEXT);
            list->GetColumn(c, heading);
            const int shown = list->GetColumnWidth(c);
            EXPECT_GE(shown, list->GetTextExtent(heading.GetText()).x + 8) << heading.GetText().utf8_string();
        }
    }
    window->Destroy();
}

// A missing file put back replaces its "missing" row in place.
TEST_F(MediaPoolGUITest, AMissingFileBackTakesItsRowInPlace)
{
    MediaPool* pool = MediaPool::instance();
    const std::string gone = folder / "gone.wav";
    pool->noteMissing(gone);
    // Loaded after the missing file, so that a row replaced in place can be told from one removed
    // and appended, which would end up last.
    ASSERT_EQ(pool->loadFile(wav("after.wav")), MediaPool::Loaded);
    MediaPoolGUI* window = open();
    wxListCtrl* list = window->list(0);
    ASSERT_EQ(list->GetItemCount(), 2);
    ASSERT_EQ(column(list, 2)[0], "missing");
    const uint64_t before = window->audioRamBytes();
    // Writes to the very path held in gone, so the load below concerns the entry already marked as
    // missing.
    wav("gone.wav", 100);
    ASSERT_EQ(pool->loadFile(gone), MediaPool::Loaded);
    EXPECT_EQ(column(list, 0), (std::vector<std::string>{gone, folder / "after.wav"}));
    EXPECT_EQ(column(list, 2)[0], column(list, 2)[1]);
    EXPECT_GT(window->audioRamBytes(), before);
    window->Destroy();
}

} // namespace
} // namespace tarvik
