#include "editor/gui/CanvasFrameTest.h"
#include "editor/canvas/patchbay/PatchbayDropTarget.h"
#include "document/xml/SerializerBase.h"
#include "editor/commands/history/MemoryClipboard.h"
#include "editor/commands/history/SelectionSnapshot.h"
#include "editor/commands/links/LinkNodletsBundleCommand.h"
#include "engine/services/MediaFiles.h"
#include "model/registry/Factory.h"
#include "support/LogCapture.h"
#include "widgets/dialogs/TextEntryDialog.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>

#include <cmath>

namespace tarvik::test {
namespace {

// The canvas in a frame over a real instance whose history is the editing
// one; modules come in by drops, edits go through the canvas's edit ids.
class PatchbayEditingTest : public CanvasFrameTest {
protected:
    void edit(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(canvas);
        canvas->GetEventHandler()->ProcessEvent(event);
    }
    void drawAndShoot(const std::string& name)
    {
        shootCanvas("edit-" + name + "-x" + std::to_string(int(std::lround(scale))));
    }
    void select(const std::vector<Nodlet*>& modules)
    {
        canvas->getScene()->deselectAll();
        for (Body* body : bodies())
            if (std::find(modules.begin(), modules.end(), body->module) != modules.end())
                body->setSelected(true);
    }
    std::vector<Nodlet*> modules()
    {
        std::vector<Nodlet*> out;
        for (const auto& [uid, module] : document->getRoot()->getChildMap())
            out.push_back(module);
        return out;
    }
};

// A palette entry or a drop that names no type: nothing is made and the
// registry is not asked (it would hand out a placeholder of no type).
TEST_F(PatchbayEditingTest, NoTypeGivenMakesNothing)
{
    LogCapture log;
    auto* drops = dynamic_cast<PatchbayDropTarget*>(canvas->GetDropTarget());
    ASSERT_NE(drops, nullptr);
    canvas->addNodlet("", 20, 20);
    EXPECT_FALSE(drops->OnDropText(100, 100, ""));
    EXPECT_FALSE(drops->OnDropText(100, 100, "\ncom.tarvik.Gain"));
    EXPECT_TRUE(root()->getChildMap().empty());
    EXPECT_EQ(history->size(), 0u);
    EXPECT_FALSE(log.contains("newInstance nothing found"));
    EXPECT_TRUE(log.contains("addNodlet: no nodlet type given"));
}

TEST_F(PatchbayEditingTest, DropLinkRenameCopyPasteCutDeleteThenUndoAllAndRedoAll)
{
    LogCapture quiet;
    NodletGroup* root = document->getRoot();
    const std::string empty = patchText();
    auto* drops = dynamic_cast<PatchbayDropTarget*>(canvas->GetDropTarget());
    ASSERT_NE(drops, nullptr);

    // Three modules dropped from the palette; the places are backing pixels,
    // the drop points window points.
    const wxPoint pixels[] = {{250, 180}, {520, 300}, {300, 480}};
    for (const wxPoint& p : pixels)
        ASSERT_TRUE(drops->OnDropText(int(p.x / scale), int(p.y / scale), "com.tarvik.Gain"));
    EXPECT_FALSE(drops->OnDropText(100, 50, "no.such.Type"));
    EXPECT_TRUE(quiet.contains("OnDropText: cannot create nodlet 0 : no.such.Type"));
    ASSERT_EQ(root->getChildMap().size(), 3u);
    std::vector<Nodlet*> dropped;  // in drop order, by place
    for (const wxPoint& p : pixels) {
        const Vec3f at = canvas->canvasPointAt(float(p.x), float(p.y));
        for (Nodlet* m : modules())
            if (std::fabs(m->getGeometry(0).x - at.x) < 0.5f && std::fabs(m->getGeometry(0).y - at.y) < 0.5f)
                dropped.push_back(m);
    }
    ASSERT_EQ(dropped.size(), 3u);
    EXPECT_EQ(bodies().size(), 3u);
    drawAndShoot("1-dropped");

    const std::vector<Link> bundle{Link{dropped[0]->getUID(), 0, dropped[1]->getUID(), 0},
                                   Link{dropped[1]->getUID(), 0, dropped[2]->getUID(), 1}};
    ASSERT_TRUE(history->submit(new LinkNodletsBundleCommand(root, bundle, instance.get())));
    EXPECT_EQ(cables(), 2u);
    drawAndShoot("2-linked");

    // F2 renames the selected module through the rename prompt.
    select({dropped[0]});
    onNextDialog([](wxDialog* dialog) {
        auto* entry = dynamic_cast<TextEntryDialog*>(dialog);
        ASSERT_NE(entry, nullptr);
        entry->textCtrl->SetValue("Input");
        key(entry->textCtrl, WXK_RETURN);
    });
    key(canvas, WXK_F2);
    ASSERT_TRUE(waitUntil([&] { return dropped[0]->getName() == "Input"; }));
    drawAndShoot("3-renamed");

    // Copy the first two, paste at the mouse: the anchor lands there.
    select({dropped[0], dropped[1]});
    canvas->getScene()->findCable(Link{dropped[0]->getUID(), 0, dropped[1]->getUID(), 0})->setSelected(true);
    edit(60004);
    EXPECT_EQ(canvas->pasteCount, 1);
    canvas->lastMouseX = 560;
    canvas->lastMouseY = 150;
    edit(60005);
    EXPECT_EQ(canvas->pasteCount, 2);
    ASSERT_EQ(root->getChildMap().size(), 5u);
    EXPECT_EQ(root->getLinks().size(), 3u);
    EXPECT_EQ(canvas->getScene()->selectedBodyCount(), 2);
    drawAndShoot("4-pasted");

    // Cut the pasted copies (selected after the paste), delete the third.
    edit(60003);
    EXPECT_EQ(canvas->pasteCount, 0);
    EXPECT_EQ(root->getChildMap().size(), 3u);
    select({dropped[2]});
    edit(60001);
    EXPECT_EQ(root->getChildMap().size(), 2u);
    EXPECT_EQ(cables(), 1u);
    drawAndShoot("5-cut-and-deleted");
    const std::string end = patchText();

    // Every step undone back to the empty patch, and redone to the end.
    int steps = 0;
    while (history->canUndo()) {
        ASSERT_TRUE(history->undo());
        ++steps;
    }
    EXPECT_EQ(steps, 8);  // 3 adds, link, copy, paste, cut, delete
    EXPECT_EQ(patchText(), empty);
    EXPECT_TRUE(bodies().empty());
    drawAndShoot("6-all-undone");
    while (history->canRedo())
        ASSERT_TRUE(history->redo());
    EXPECT_EQ(patchText(), end);
    EXPECT_EQ(bodies().size(), 2u);
    EXPECT_EQ(cables(), 1u);
    drawAndShoot("7-all-redone");

    // Saved through the document, opened again and saved: the same bytes.
    saveReopenAndSaveAgain("edited");
    drawAndShoot("8-reopened");
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(PatchbayEditingTest, NewMenuAndPaletteAddAtTheLastMousePosition)
{
    LogCapture quiet;
    std::vector<FactoryEntry> entries;
    Factory::instance()->getEntries(entries);
    size_t gain = 0;
    while (gain < entries.size() && entries[gain].typeId != "com.tarvik.Gain")
        ++gain;
    ASSERT_LT(gain, entries.size());
    canvas->lastMouseX = 300;
    canvas->lastMouseY = 200;
    edit(1000 + int(entries.size()));  // past the registry's list: nothing
    EXPECT_TRUE(modules().empty());
    edit(1000 + int(gain));
    ASSERT_EQ(modules().size(), 1u);
    const Vec3f at = canvas->canvasPointAt(300.0f, 200.0f);
    EXPECT_FLOAT_EQ(modules()[0]->getGeometry(0).x, at.x);
    EXPECT_FLOAT_EQ(modules()[0]->getGeometry(0).y, at.y);
    EXPECT_EQ(canvas->lastMouseX, 300);

    // Two palette double-clicks: the second 20 pixels right and down.
    Nodlet* before = modules()[0];
    canvas->addNodlet("com.tarvik.Gain", 20, 20);
    canvas->addNodlet("com.tarvik.Gain", 20, 20);
    EXPECT_EQ(canvas->lastMouseX, 340);
    std::vector<float> xs;
    std::vector<float> ys;
    for (Nodlet* m : modules())
        if (m != before)
            xs.push_back(m->getGeometry(0).x), ys.push_back(m->getGeometry(0).y);
    ASSERT_EQ(xs.size(), 2u);
    EXPECT_FLOAT_EQ(std::fabs(xs[1] - xs[0]), 20.0f);
    EXPECT_FLOAT_EQ(std::fabs(ys[1] - ys[0]), 20.0f);
    EXPECT_EQ(history->size(), 3u);
}

// Records what reaches the media pool.
class MediaRecorder : public MediaFiles {
public:
    MediaRecorder() { install(this); }
    ~MediaRecorder() override { install(nullptr); }
    int loadFile(const std::string& path) override
    {
        paths.push_back(path);
        return 0;
    }
    void removeFile(const std::string&) override {}
    std::vector<std::string> paths;
};

TEST_F(PatchbayEditingTest, DroppedFilesAreSortedByExtension)
{
    LogCapture quiet;
    MediaRecorder media;
    // A patch of two linked modules, saved once as a patch and once as a
    // group file.
    NodletGroup* root = document->getRoot();
    auto* drops = dynamic_cast<PatchbayDropTarget*>(canvas->GetDropTarget());
    ASSERT_TRUE(drops->OnDropText(100, 100, "com.tarvik.Gain"));
    ASSERT_TRUE(drops->OnDropText(200, 150, "com.tarvik.Gain"));
    std::vector<Nodlet*> made = modules();
    ASSERT_TRUE(root->linkNodlets(Link{made[0]->getUID(), 0, made[1]->getUID(), 0}, true));
    const std::string layout = folder / "Layout.NODLET";
    const std::string group = folder / "Pair.ngrp";
    ASSERT_TRUE(document->saveDocument(layout, nullptr, true, true));
    ASSERT_TRUE(document->saveDocument(group, nullptr, true, true));
    const std::string untitled = "Untitled";
    ASSERT_TRUE(document->openDocument(folder / "none.nodlet", &untitled) || document->getRoot());
    root = document->getRoot();
    canvas->setGroup(root);
    ASSERT_TRUE(root->getChildMap().empty());
    const size_t steps = history->size();

    drops->OnDropFiles({layout, group, folder / "missing.ngrp", folder / "Take 1.wav"});
    // The layout is one step with both modules and their link, the group
    // file one group module.
    EXPECT_EQ(history->size(), steps + 2);
    size_t groups = 0;
    for (const auto& [uid, module] : root->getChildMap())
        if (dynamic_cast<NodletGroup*>(module)) {
            ++groups;
            EXPECT_EQ(module->getName(), "Group");
        }
    EXPECT_EQ(root->getChildMap().size(), 3u);
    EXPECT_EQ(groups, 1u);
    EXPECT_EQ(root->getLinks().size(), 1u);
    EXPECT_EQ(media.paths, std::vector<std::string>{folder / "Take 1.wav"});
    drawAndShoot("9-files-dropped");
    ASSERT_TRUE(history->undo());
    ASSERT_TRUE(history->undo());
    EXPECT_TRUE(root->getChildMap().empty());
}

TEST_F(PatchbayEditingTest, EditItemsFollowTheSelectionAndTheClipboard)
{
    LogCapture quiet;
    auto* bar = new wxMenuBar;
    auto* menu = new wxMenu;
    menu->Append(5031, "Cut\tCtrl-X");
    menu->Append(5032, "Copy\tCtrl-C");
    menu->Append(5033, "Paste\tCtrl-V");
    bar->Append(menu, "&Edit");
    frame->SetMenuBar(bar);
    Clipboard::current()->clear();
    auto* drops = dynamic_cast<PatchbayDropTarget*>(canvas->GetDropTarget());
    ASSERT_TRUE(drops->OnDropText(100, 100, "com.tarvik.Gain"));
    canvas->updateEditMenus();
    EXPECT_FALSE(bar->IsEnabled(5031));
    EXPECT_FALSE(bar->IsEnabled(5033));
    select(modules());
    edit(60004);
    EXPECT_TRUE(bar->IsEnabled(5031));
    EXPECT_TRUE(bar->IsEnabled(5032));
    EXPECT_TRUE(bar->IsEnabled(5033));
    std::string text;
    ASSERT_TRUE(Clipboard::current()->getText(text));
    EXPECT_NE(text.find("<NodletSelection"), std::string::npos);
    // Undoing the copy takes its text off the clipboard again.
    ASSERT_TRUE(history->undo());
    canvas->updateEditMenus();
    EXPECT_FALSE(bar->IsEnabled(5033));
}

// The toolkit's clipboard gives back a selection's bytes as the patch file
// holds them: a name outside ASCII copies, cuts and pastes, and a selection
// another program offers as UTF-8 (under either declaration) pastes as it
// reads there.
TEST_F(PatchbayEditingTest, CopyCutAndPasteCarryANameOutsideAscii)
{
    LogCapture quiet;
    auto* drops = dynamic_cast<PatchbayDropTarget*>(canvas->GetDropTarget());
    ASSERT_TRUE(drops->OnDropText(100, 100, "com.tarvik.Gain"));
    Nodlet* module = modules().at(0);
    const std::string name = "Filtr\xC3\xA9 \xC3\x9F\xC2\xBD\xC2\xAB";
    module->setName(name);
    ASSERT_TRUE(waitUntil([&] { return module->getName() == name; }));
    auto named = [&] {
        size_t n = 0;
        for (Nodlet* m : modules())
            n += m->getName() == name;
        return n;
    };
    const std::string snapshot = SelectionSnapshot::write({module}, {});
    ASSERT_NE(snapshot.find("Filtr\xE9 \xDF\xBD\xAB"), std::string::npos);
    select({module});
    edit(60004);
    std::string held;
    ASSERT_TRUE(Clipboard::current()->getText(held));
    EXPECT_EQ(held, snapshot);
    edit(60005);
    ASSERT_EQ(named(), 2u);

    // The copy cut and pasted back.
    std::vector<Nodlet*> copies;
    for (Nodlet* m : modules())
        if (m != module)
            copies.push_back(m);
    select(copies);
    edit(60003);
    ASSERT_EQ(named(), 1u);
    edit(60005);
    ASSERT_EQ(named(), 2u);

    const std::string characters = SerializerBase::documentToUtf8(snapshot);
    std::string declaredUtf8 = characters;
    declaredUtf8.replace(declaredUtf8.find("ISO-8859-1"), 10, "UTF-8");
    size_t expected = 2;
    for (const std::string& offered : {characters, declaredUtf8}) {
        ASSERT_TRUE(wxTheClipboard->Open());
        wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(offered)));
        wxTheClipboard->Close();
        edit(60005);
        EXPECT_EQ(named(), ++expected) << offered;
    }
    EXPECT_TRUE(messages.messages.empty());
}

// A clipboard that counts how often its text is taken.
class CountingClipboard : public MemoryClipboard {
public:
    bool getText(std::string& out) override
    {
        ++reads;
        return MemoryClipboard::getText(out);
    }
    int reads = 0;
};

// The edit items tell a clipboard offering text from one offering none
// without taking the text: after a copy of a large patch that is megabytes
// read back and converted, most of the copy's time.
TEST_F(PatchbayEditingTest, EditItemsTellWhetherThereIsTextWithoutReadingIt)
{
    LogCapture quiet;
    auto* bar = new wxMenuBar;
    auto* menu = new wxMenu;
    menu->Append(5033, "Paste\tCtrl-V");
    bar->Append(menu, "&Edit");
    frame->SetMenuBar(bar);
    auto owned = std::make_unique<CountingClipboard>();
    CountingClipboard* clipboard = owned.get();
    Clipboard::install(std::move(owned));
    auto* drops = dynamic_cast<PatchbayDropTarget*>(canvas->GetDropTarget());
    ASSERT_TRUE(drops->OnDropText(100, 100, "com.tarvik.Gain"));
    select(modules());
    edit(60004);
    EXPECT_TRUE(bar->IsEnabled(5033));
    EXPECT_EQ(clipboard->reads, 0);
    // An empty text or none is nothing to paste.
    for (bool empty : {true, false}) {
        if (empty)
            clipboard->setText("");
        else
            clipboard->clear();
        canvas->updateEditMenus();
        EXPECT_FALSE(bar->IsEnabled(5033)) << empty;
    }
    EXPECT_EQ(clipboard->reads, 0);
    history->processor().ClearCommands();
    Clipboard::install(nullptr);
}

} // namespace
} // namespace tarvik::test
