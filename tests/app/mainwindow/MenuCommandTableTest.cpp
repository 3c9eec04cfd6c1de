#include "app/mainwindow/NodletMainWindow.h"
#include "app/mainwindow/RunningMainWindowTest.h"
#include "app/menus/CommandManager.h"
#include "app/menus/MenuBar.h"
#include "app/menus/MenuCommand.h"
#include "devices/manager/DeviceManager.h"
#include "editor/canvas/Body.h"
#include "editor/canvas/Scene.h"
#include "editor/canvas/gl/GLObject.h"
#include "editor/canvas/patchbay/Patchbay.h"
#include "engine/NodletInstance.h"

#include <wx/dialog.h>
#include <wx/timer.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace tarvik {
namespace {

// Ends every modal dialog that comes up while it lives.
class DialogCanceller : public wxTimer {
public:
    DialogCanceller() { Start(20); }
    void Notify() override
    {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog->IsModal())
                dialog->EndModal(wxID_CANCEL);
    }
};

// Every command of the table, sent to the main window as the program builds
// it, reaches a handler there that takes it. A module is selected before
// each command (so Delete and Cut have something to act on), the patch
// counts as changed, every save question is answered with Cancel, saves go
// to files of the scratch folder, and modal dialogs are cancelled.
class MenuCommandTableTest : public test::RunningMainWindowTest {
protected:
    void TearDown() override
    {
        if (DeviceManager* devices = DeviceManager::existing(); devices && devices->isPlaying(instance.get(), true))
            devices->playStop(instance.get(), false);
        RunningMainWindowTest::TearDown();
    }
    void selectAModule()
    {
        Patchbay* canvas = window->canvas();
        if (!canvas)
            return;
        bool any = false;
        for (GLObject* child : canvas->getScene()->getChildren())
            any = any || dynamic_cast<Body*>(child) != nullptr;
        if (!any)
            canvas->createNodletAt("com.tarvik.Gain", 100, 100, "test", true);
        for (GLObject* child : canvas->getScene()->getChildren())
            if (auto* body = dynamic_cast<Body*>(child))
                body->setSelected(true);
    }
};

TEST_F(MenuCommandTableTest, EveryCommandOfTheTableIsHandledByTheMainWindow)
{
    int questions = 0;
    window->questionHook = [&](const std::string&) {
        ++questions;
        return int(wxID_CANCEL);
    };
    int saves = 0;
    window->fileDialogHook = [&](const std::string&, const std::string&, bool forSaving) {
        return forSaving ? std::string(folder / ("saved" + std::to_string(++saves) + ".nodlet")) : std::string();
    };
    window->parts().showAbout = [](wxWindow*) {};
    window->commands().askFindText = [](wxWindow*, std::string&) { return false; };
    DialogCanceller canceller;
    std::set<int> ids;
    for (const MenuCommand& command : menuCommands()) {
        EXPECT_TRUE(ids.insert(command.id).second) << "twice in the table: " << command.id;
        window->Show(true);
        selectAModule();
        instance->setModifiedFlag(1);
        window->canvas()->SetFocus();
        pump(5);
        wxCommandEvent event(wxEVT_MENU, command.id);
        event.SetEventObject(window);
        EXPECT_TRUE(window->GetEventHandler()->ProcessEvent(event)) << "not handled: " << command.id;
        pump(5);
    }
    canceller.Stop();
    EXPECT_GE(questions, 1);
    EXPECT_GE(saves, 1);
}

TEST(MenuCommandTable, KeysNameEachBindingOnceAndFillTheKeyTable)
{
    std::set<std::string> names;
    size_t keys = 0;
    for (const MenuCommand& command : menuCommands())
        for (const MenuKey& key : command.keys)
            if (key.name) {
                EXPECT_TRUE(names.insert(key.name).second) << key.name;
                EXPECT_NE(key.keyCode, 0) << key.name;
                ++keys;
            }
    EXPECT_EQ(keys, CommandManager::kCommandCount);
}

} // namespace
} // namespace tarvik
