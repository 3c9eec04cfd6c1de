/*
 * Follows parameter links through a real main window: made with the Link button, learnt from a
 * MIDI controller, then saved, reopened and compared. LinkAppFactory registers two module types
 * whose parameters get linked, and the fixture adds a MIDI port and the Parameters tool window
 * around them. The Factory and its setup are shared by the whole process, so SetUp rebuilds them
 * before the window exists and TearDown puts the standard setup back after the window is gone.
 */
#include "app/mainwindow/RunningMainWindowTest.h"
#include "app/parameters/ParameterWindows.h"
#include "editor/commands/history/EditHistory.h"
#include "editor/canvas/Body.h"
#include "editor/canvas/patchbay/Patchbay.h"
#include "editor/canvas/Scene.h"
#include "editor/commands/modules/AddNodletCommand.h"
#include "editor/dialogs/LearnDialog.h"
#include "editor/gui/MIDIPortSupport.h"
#include "editor/parameters/ParameterPoolWindow.h"
#include "model/groups/NodletGroup.h"
#include "model/parameters/ParameterPool.h"
#include "devices/midi/MIDIDeviceFactory.h"
#include "model/registry/Factory.h"
#include "model/registry/FactorySetup.h"
#include "model/registry/NodletFactory.h"
#include "platform/preferences/Settings.h"
#include "support/PoolTestSupport.h"
#include "support/TestModule.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tarvik {
namespace {

// An "LFO" (Rate, Depth) and a "Filter" (Cutoff, Resonance) of the test's
// own types, made again by type when a saved patch is opened.
class LinkAppFactory : public NodletFactory {
public:
    // The registry is handed a pointer to this object with each entry, so the factory has to
    // outlive its entries. Calling list() here and in the destructor runs this class's own
    // version, and both calls must yield the same entries for the removal to match.
    LinkAppFactory()
    {
        std::vector<FactoryEntry> entries;
        list(entries);
        for (const FactoryEntry& entry : entries)
            Factory::instance()->addEntry(this, entry);
    }
    ~LinkAppFactory() override
    {
        std::vector<FactoryEntry> entries;
        list(entries);
        for (const FactoryEntry& entry : entries)
            Factory::instance()->removeEntry(entry);
    }
    void list(std::vector<FactoryEntry>& out) override
    {
        out.emplace_back("com.tarvik.test.LFO", "LFO", "Test\tLFO");
        out.emplace_back("com.tarvik.test.Filter", "Filter", "Test\tFilter");
    }
    // An unknown type id gives null. Opening a saved patch comes back here with the stored id, so
    // the two ids must stay equal to those in list().
    Nodlet* create(NodletContext*, const std::string& typeId) override
    {
        const bool lfo = typeId == "com.tarvik.test.LFO";
        if (!lfo && typeId != "com.tarvik.test.Filter")
            return nullptr;
        auto* module = new test::TestModule(typeId, lfo ? "LFO" : "Filter");
        module->setInstanceName(lfo ? "LFO" : "Filter");
        module->pins(SignalSample, lfo ? 0 : 1, 1);
        // The order of these two calls fixes the parameter indices the test relies on after
        // reopening: Rate and Cutoff are 0, Depth and Resonance are 1.
        module->addReal(lfo ? "Rate" : "Cutoff", 0.5, 0.0, 1.0);
        module->addReal(lfo ? "Depth" : "Resonance", 0.5, 0.0, 1.0);
        return module;
    }
    void clear() override {}
};

// The main window as the program builds it, with the link window as its
// Parameters tool window and an in-process MIDI input port "Keys".
class ParameterLinksAppTest : public test::RunningMainWindowTest {
protected:
    void SetUp() override
    {
        ports.addPort("Keys");
        // The MIDI ports are offered as modules, so the patch opens with them.
        FactorySetup setup = FactorySetup::standard();
        setup.midiDevices = MIDIDeviceFactory::source();
        Factory::setSetup(setup);
        // Dropping the current Factory makes the next instance() call build one from the setup
        // just given. The LinkAppFactory is created after this, as entries added earlier would be
        // lost with the old Factory.
        Factory::destroy();
        factory = std::make_unique<LinkAppFactory>();
        RunningMainWindowTest::SetUp();
    }
    void installTools() override { installParameterWindows(); }
    void TearDown() override
    {
        RunningMainWindowTest::TearDown();
        // The window goes first because its patch holds modules this factory made. The factory
        // goes before Factory::destroy(), since its destructor still calls Factory::instance() to
        // remove its entries.
        factory.reset();
        Factory::setSetup(FactorySetup::standard());
        Factory::destroy();
        MIDIDeviceFactory::destroy();
    }
    // Adds a module to the root group through the edit history, as an edit by the user would be.
    // The checks are EXPECT because gtest's ASSERT macros cannot be used in a function that
    // returns a value. The returned pointer is good only until another patch is opened.
    Nodlet* add(const std::string& type)
    {
        Nodlet* module = Factory::instance()->newInstance(instance.get(), type, "");
        EXPECT_NE(module, nullptr) << type;
        EXPECT_TRUE(EditHistory::of(instance.get())->submit(
            new AddNodletCommand(document->getRoot(), module, instance.get())));
        return module;
    }
    Nodlet* byName(const std::string& name) const
    {
        for (const auto& [uid, child] : document->getRoot()->getChildMap())
            if (child->getName() == name)
                return child;
        return nullptr;
    }
    // Null when there is no such tool window or it has another type, so the test asserts on it
    // once before relying on it.
    ParameterPoolWindow* links() const
    {
        return dynamic_cast<ParameterPoolWindow*>(window->toolWindow(1010));
    }
    // Searches only the direct children of the module's node and returns an invalid item when the
    // name is missing, so callers check IsOk().
    wxTreeItemId parameterNode(wxTreeCtrl* tree, ParameterPoolGUI::Tree side, Nodlet* module,
                               const std::string& name) const
    {
        const wxTreeItemId node = links()->moduleItem(side, module->getUID());
        wxTreeItemIdValue cookie;
        for (wxTreeItemId c = tree->GetFirstChild(node, cookie); c.IsOk(); c = tree->GetNextChild(node, cookie))
            if (tree->GetItemText(c) == name)
                return c;
        return {};
    }
    // Joins the two columns of each row into one string, so that the whole list, order included,
    // can be compared in one go before and after reopening.
    std::vector<std::string> rows() const
    {
        std::vector<std::string> out;
        wxListCtrl* list = links()->linkList();
        for (long row = 0; row < list->GetItemCount(); ++row)
            out.push_back(list->GetItemText(row, 0).utf8_string() + " -> " + list->GetItemText(row, 1).utf8_string());
        return out;
    }
    // The scene is refreshed first so that a module just added has a body to select. The context
    // menu is prepared last, when the selection is in place. A failed ASSERT here leaves only this
    // helper, not the calling test.
    void selectOnCanvas(Nodlet* module)
    {
        Patchbay* canvas = window->canvas();
        canvas->populateScene();
        canvas->getScene()->deselectAll();
        std::vector<Body*> found;
        canvas->getScene()->findBodies(canvas->getScene()->getChildren().begin(),
                                       canvas->getScene()->getChildren().end(), module, found);
        ASSERT_FALSE(found.empty());
        found[0]->setSelected(true);
        canvas->prepareContextMenu();
    }

    test::MIDIPorts ports;
    std::unique_ptr<LinkAppFactory> factory;
    test::RecordingMessenger messages;
};

TEST_F(ParameterLinksAppTest, LinkInTheWindowLearnFromTheCanvasSaveAndReopen)
{
    Nodlet* lfo = add("com.tarvik.test.LFO");
    Nodlet* filter = add("com.tarvik.test.Filter");
    std::string keysType;
    std::vector<FactoryEntry> entries;
    Factory::instance()->getEntries(entries);
    // The port's full type id is not known in advance, so it is found by display name. The prefix
    // check passes over any other kind of entry that is also called "Keys".
    for (const FactoryEntry& e : entries)
        if (e.getDisplayName() == "Keys" && e.getTypeId().find("MidiInput_") == 0)
            keysType = e.getTypeId();
    auto* keys = dynamic_cast<MIDIDevice*>(add(keysType));
    ASSERT_NE(keys, nullptr);
    keys->start();  // as playing would

    // Tools > Parameters shows the window, which already lists the modules.
    ASSERT_NE(links(), nullptr);
    EXPECT_FALSE(links()->IsShown());
    EXPECT_TRUE(window->GetMenuBar()->IsEnabled(1010));
    send(1010);
    pump(50);
    ASSERT_TRUE(links()->IsShown());

    // The LFO's rate onto the filter's cut-off, with the Link button.
    wxTreeCtrl* sources = links()->sourceTree();
    wxTreeCtrl* targets = links()->targetTree();
    const wxTreeItemId rate = parameterNode(sources, ParameterPoolGUI::SourceTree, lfo, "Rate");
    const wxTreeItemId cutoff = parameterNode(targets, ParameterPoolGUI::TargetTree, filter, "Cutoff");
    ASSERT_TRUE(rate.IsOk() && cutoff.IsOk());
    sources->SelectItem(rate);
    targets->SelectItem(cutoff);
    pump(20);
    click(links()->FindWindow(ParameterPoolWindow::IdLink));
    pump(50);
    ASSERT_EQ(links()->linkList()->GetItemCount(), 1);

    // The filter's resonance learnt from controller 74 of Keys, from the
    // canvas's Control from MIDI.
    selectOnCanvas(filter);
    // The menu command id is 30000 plus the parameter's position among the visible ones, so at
    // position 1 Resonance would be 30001. If the name is not found the value stays -1 and the
    // check after the loop stops the test.
    std::vector<Parameter*> visible;
    filter->getVisibleParameters(visible);
    int resonance = -1;
    for (size_t i = 0; i < visible.size(); ++i)
        if (visible[i]->getName() == "Resonance")
            resonance = 30000 + int(i);
    ASSERT_GE(resonance, 30000);
    // The handler is set before the command is sent, because the modal dialog keeps
    // ProcessWindowEvent from returning until it has been closed.
    onNextDialog([&](wxDialog* dialog) {
        screenshot(dialog, "links-learn-dialog");
        auto* learning = dynamic_cast<LearnDialog*>(dialog);
        ASSERT_NE(learning, nullptr);
        // The controller message is sent only once the device is learning, or it could pass by
        // unnoticed.
        ASSERT_TRUE(waitUntil([&] { return keys->isLearning(); }));
        ports.controlChange(0, keys, 0, 74, 90);
        // Without this cancel, a message that was never learnt would leave the modal dialog open
        // and the test hanging. With it, the row count of 2 fails instead.
        if (!waitUntil([&] { return learning->hasLearned(); }))
            learning->EndModal(LearnDialog::kCancelId);
    });
    wxCommandEvent learn(wxEVT_MENU, resonance);
    window->canvas()->ProcessWindowEvent(learn);
    pump(50);
    const std::vector<std::string> before = rows();
    ASSERT_EQ(before.size(), 2u);
    EXPECT_NE(before[1].find("Resonance"), std::string::npos);
    // False counts only the top level, which is one node per module, so opened or closed parameter
    // nodes do not change the number.
    const size_t modulesBefore = sources->GetChildrenCount(sources->GetRootItem(), false);
    // Locate Parameters Target (1069) shows the selected module among the
    // targets.
    selectOnCanvas(filter);
    send(1069);
    EXPECT_TRUE(targets->IsSelected(links()->moduleItem(ParameterPoolGUI::TargetTree, filter->getUID())));
    screenshot(links(), "links-window");

    // Saved and opened again: the same links, rows and texts.
    const std::string path = folder / "links.nodlet";
    ASSERT_TRUE(window->savePatch(path, false));
    ASSERT_TRUE(window->openPatch(path));
    pump(50);
    // Opening the patch made new modules, so the earlier lfo and filter pointers must not be used
    // any more and the modules are looked up by name.
    Nodlet* lfo2 = byName("LFO");
    Nodlet* filter2 = byName("Filter");
    ASSERT_TRUE(lfo2 && filter2);
    EXPECT_EQ(rows(), before);
    // Equal row texts alone would not show what the links are attached to. Comparing pointers
    // proves that they lead to the parameters of the reopened modules.
    const std::vector<ParameterLink> made = ParameterPool::instance()->getLinks();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0].producer, lfo2->getParameter(0));
    EXPECT_EQ(made[0].listener, filter2->getParameter(0));
    EXPECT_EQ(made[1].listener, filter2->getParameter(1));
    // One node per module, as before.
    EXPECT_TRUE(links()->moduleItem(ParameterPoolGUI::SourceTree, lfo2->getUID()).IsOk());
    EXPECT_EQ(sources->GetChildrenCount(sources->GetRootItem(), false), modulesBefore);
    screenshot(links(), "links-window-reopened");

    // Closing hides it; closing the main window stores where it was.
    links()->SetSize(650, 620);
    pump(50);
    // The size is read back instead of assuming 650 by 620, because the window system may adjust
    // what was asked for.
    const wxSize size = links()->GetSize();
    links()->Close();
    pump(20);
    EXPECT_FALSE(links()->IsShown());
    closeWindow();
    // Starting from 0 by 0 makes the comparison fail if closing stored no size.
    int32_t w = 0, h = 0;
    readConfigIntValue("ParameterPoolGUI.w", w);
    readConfigIntValue("ParameterPoolGUI.h", h);
    EXPECT_EQ(wxSize(w, h), size);
}

} // namespace
} // namespace tarvik
