#pragma once
#include "app/mainwindow/FrameGeometry.h"
#include "app/mainwindow/NodletMainWindow.h"
#include "document/NodletDocument.h"
#include "editor/support/EditedInstance.h"
#include "engine/NodletInstance.h"
#include "engine/idle/HostGUITimer.h"
#include "support/ScratchFolder.h"
#include "widgets/harness/GuiTest.h"

#include <memory>

namespace tarvik::test {

// The main window as the program builds it, shown over a real instance
// (44100 Hz, block 512) whose history is the editing one, with an untitled
// patch. installTools runs before the window is made, where the program
// registers its tool windows.
class RunningMainWindowTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        HostGUITimer::instance()->setup();
        instance = makeEditedInstance(document, folder);
        installTools();
        window = new NodletMainWindow(instance.get(), "Tarvik Nodlet");
        window->buildGUI();
        window->updateTitle();
        FrameGeometry::restore(window);
        window->Show(true);
        pump(50);
    }
    void TearDown() override
    {
        closeWindow();
        GuiTest::TearDown();
        instance.reset();
        HostGUITimer::destroy();
    }
    virtual void installTools() {}
    // Closes the main window without the save question; once.
    void closeWindow()
    {
        if (!window)
            return;
        instance->setModifiedFlag(0);
        window->onClose(false);
        pump(50);
        window = nullptr;
    }
    // Sends a menu command to the main window.
    void send(int id)
    {
        wxCommandEvent command(wxEVT_MENU, id);
        command.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(command);
    }

    ScratchFolder folder;
    std::unique_ptr<NodletInstance> instance;
    NodletDocument* document = nullptr;
    NodletMainWindow* window = nullptr;
};

} // namespace tarvik::test
