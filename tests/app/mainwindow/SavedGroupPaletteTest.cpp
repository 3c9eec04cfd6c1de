// A group saved from the canvas of the running main window is in its palette
// at once, without "Scan groups", and is made into the patch from there.
#include "app/mainwindow/RunningMainWindowTest.h"
#include "app/tools/ToolWindows.h"
#include "editor/canvas/Body.h"
#include "editor/canvas/Scene.h"
#include "editor/canvas/patchbay/CanvasMenuIds.h"
#include "editor/canvas/patchbay/Patchbay.h"
#include "editor/palette/NodletsTree.h"
#include "editor/support/GroupLibraryRegistry.h"
#include "editor/support/PaletteItem.h"
#include "model/groups/NodletGroup.h"
#include "support/LogCapture.h"
#include "widgets/buttons/TreeSearcher.h"
#include "widgets/controls/text/TextBox.h"

#include <wx/app.h>
#include <wx/timer.h>
#include <wx/treectrl.h>

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <optional>
#include <vector>

namespace tarvik::test {
namespace {

constexpr const char* kPatch =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<BoardLayout>\n<NodletGroup id=\"UID_1\" displayName=\"Root\">\n"
    "<NodletGroup id=\"UID_2\" displayName=\"Echo\">\n<Geometry x=\"200\" y=\"200\" w=\"100\" h=\"40\"/>\n"
    "<Nodlet id=\"UID_3\" type=\"com.tarvik.Constant\" displayName=\"440.0\">\n"
    "<Geometry x=\"40\" y=\"40\" w=\"100\" h=\"40\"/>\n</Nodlet>\n</NodletGroup>\n</NodletGroup>\n</BoardLayout>\n";

// Answers the next native file chooser (the toolkit's file dialog keeps no
// window in the toolkit's list) with the path, as typing it and pressing
// Save does; proposed receives the name it offered. The chooser takes a new
// folder in its own time, so the answer waits until it names the path (and
// cancels, failing the test, when it never does).
void answerFileChooser(const std::string& path, std::string& proposed)
{
    auto* timer = new wxTimer;
    timer->Bind(wxEVT_TIMER, [timer, path, &proposed, named = false, ticks = 0](wxTimerEvent&) mutable {
        GtkWidget* chooser = nullptr;
        GList* windows = gtk_window_list_toplevels();
        for (GList* at = windows; at; at = at->next)
            if (GTK_IS_FILE_CHOOSER(at->data) && gtk_widget_get_visible(GTK_WIDGET(at->data)))
                chooser = GTK_WIDGET(at->data);
        g_list_free(windows);
        if (!chooser)
            return;
        GtkFileChooser* files = GTK_FILE_CHOOSER(chooser);
        if (!named) {
            named = true;
            gchar* name = gtk_file_chooser_get_current_name(files);
            proposed = name ? name : "";
            g_free(name);
            const std::filesystem::path target(path);
            gtk_file_chooser_set_current_folder(files, target.parent_path().c_str());
            gtk_file_chooser_set_current_name(files, target.filename().c_str());
            return;
        }
        gchar* chosen = gtk_file_chooser_get_filename(files);
        const bool ready = chosen && path == chosen;
        g_free(chosen);
        if (!ready && ++ticks < 250)
            return;
        EXPECT_TRUE(ready) << "the file dialog never named " << path;
        timer->Stop();
        gtk_dialog_response(GTK_DIALOG(chooser), ready ? GTK_RESPONSE_ACCEPT : GTK_RESPONSE_CANCEL);
        wxTheApp->CallAfter([timer] { delete timer; });
    });
    timer->Start(20);
}

class SavedGroupPaletteTest : public RunningMainWindowTest {
protected:
    // A first start: the library's folder is there and holds no group yet.
    void SetUp() override
    {
        std::filesystem::create_directories(folder / "app/groups");
        registry.emplace(folder / "app");
        RunningMainWindowTest::SetUp();
        if (!window->palette()->isOpen()) {
            send(1011);
            pump(100);
        }
    }
    // The program's own tool windows, the group manager (another listener
    // of the registry) among them.
    void installTools() override { installToolWindows(); }
    void TearDown() override
    {
        RunningMainWindowTest::TearDown();
        registry.reset();
    }
    wxTreeItemId item(const std::vector<std::string>& labels) const
    {
        return paletteItem(window->palette()->tree(), labels);
    }
    std::vector<NodletGroup*> groupsOfType(const std::string& type) const
    {
        std::vector<NodletGroup*> found;
        for (const auto& [uid, module] : window->canvas()->getCurrentGroup()->getChildMap())
            if (auto* group = dynamic_cast<NodletGroup*>(module); group && group->getTypeId() == type)
                found.push_back(group);
        return found;
    }

    std::optional<GroupLibraryRegistry> registry;
};

// "Save selected group" on a group of the patch, answered in the file
// dialog; the palette offers the file at once (no "Scan groups"), and a
// double-click on its entry adds a group loaded from it.
TEST_F(SavedGroupPaletteTest, ASavedGroupIsInThePaletteAtOnceAndMadeFromIt)
{
    LogCapture quiet;
    ASSERT_TRUE(window->openPatch(folder.write("patch.nodlet", kPatch)));
    ASSERT_FALSE(item({"Groups"}).IsOk()) << "no group in the library yet";
    Patchbay* canvas = window->canvas();
    std::vector<NodletGroup*> echoes;
    for (const auto& [uid, module] : canvas->getCurrentGroup()->getChildMap())
        if (auto* group = dynamic_cast<NodletGroup*>(module))
            echoes.push_back(group);
    ASSERT_EQ(echoes.size(), 1u);
    NodletGroup* echo = echoes[0];
    Scene* scene = canvas->getScene();
    std::vector<Body*> bodies;
    scene->findBodies(scene->getChildren().begin(), scene->getChildren().end(), echo, bodies);
    ASSERT_EQ(bodies.size(), 1u);
    bodies[0]->setSelected(true);

    const std::string target = folder / "app/groups/Delay Line.ngrp";
    std::string proposed;
    answerFileChooser(target, proposed);
    wxCommandEvent save(wxEVT_MENU, CanvasMenuIds::SaveSelectedGroup);
    canvas->GetEventHandler()->ProcessEvent(save);
    pump(100);
    EXPECT_EQ(proposed, "Echo.ngrp");
    ASSERT_TRUE(std::filesystem::exists(target));
    EXPECT_EQ(echo->getTypeId(), "com.tarvik.groups.Delay Line");

    const wxTreeItemId leaf = item({"Groups", "Delay Line"});
    ASSERT_TRUE(leaf.IsOk()) << "the saved group is not in the palette without a scan";
    wxTreeCtrl* tree = window->palette()->tree();
    EXPECT_TRUE(tree->GetItemFont(leaf).GetStyle() == wxFONTSTYLE_ITALIC) << "the group font";
    // The palette's search finds it in the run that saved it, as typed, also
    // from an item the user selected below the new "Groups" folder: Return
    // finds a first match at once and goes from match to match (the
    // built-in Delay Line matches too).
    const wxTreeItemId below = item({"MIDI", "Step Sequencer"});
    ASSERT_TRUE(below.IsOk());
    tree->SelectItem(below);
    TextBox* field = window->palette()->searcher()->searchField();
    type(field, "Delay Line");
    key(field, WXK_RETURN);
    pump(50);
    EXPECT_EQ(std::string(tree->GetItemText(tree->GetSelection()).utf8_str()), "Delay Line")
        << "the first Return finds a match";
    std::vector<std::string> found;
    for (int i = 0; i < 6 && tree->GetSelection() != leaf; ++i) {
        key(field, WXK_RETURN);
        pump(50);
        found.push_back(std::string(tree->GetItemText(tree->GetSelection()).utf8_str()));
    }
    ASSERT_TRUE(tree->GetSelection() == leaf) << ::testing::PrintToString(found);
    tree->EnsureVisible(leaf);
    tree->SelectItem(leaf);
    pump(100);
    EXPECT_FALSE(screenshot(window, "palette-saved-group").empty());

    wxRect row;
    ASSERT_TRUE(tree->GetBoundingRect(leaf, row, true));
    doubleClick(tree, wxPoint(row.x + row.width / 2, row.y + row.height / 2));
    ASSERT_TRUE(waitUntil([&] { return groupsOfType("com.tarvik.groups.Delay Line").size() == 2; }))
        << "made from the palette";
    for (NodletGroup* group : groupsOfType("com.tarvik.groups.Delay Line"))
        EXPECT_EQ(group->getChildMap().size(), 1u) << group->getName();
}

} // namespace
} // namespace tarvik::test
