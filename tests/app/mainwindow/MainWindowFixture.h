/*
 * Starts a complete main window for each test and takes it down again. SetUp swaps in a recording
 * messenger, builds an instance whose document factory also hands the fixture a pointer, opens an
 * untitled patch, and only then creates and shows the window. Tests act through send and savedAs
 * and read the outcome from title, status and messages. TearDown stops playback and closes the
 * window before it frees the instance and puts the earlier messenger back.
 */
#pragma once
#include "app/mainwindow/FrameGeometry.h"
#include "app/mainwindow/NodletMainWindow.h"
#include "devices/manager/DeviceManager.h"
#include "document/NodletDocument.h"
#include "editor/commands/history/EditHistory.h"
#include "engine/NodletInstance.h"
#include "engine/idle/HostGUITimer.h"
#include "model/context/UserMessenger.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"
#include "widgets/harness/GuiTest.h"

#include <wx/statusbr.h>

#include <memory>
#include <string>
#include <vector>

namespace tarvik::test {

// The user messages of a test, recorded instead of shown.
class MainWindowMessages : public UserMessenger {
public:
    bool showMessage(const std::string& text, Kind, int, bool) override
    {
        texts.push_back(text);
        return true;
    }
    void showAlert(const std::string& message, const std::string&, Kind) override { texts.push_back(message); }
    std::vector<std::string> texts;
};

// The main window as start-up builds it, over a real instance and document
// with an untitled patch, shown on the virtual display.
class MainWindowFixture : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        HostGUITimer::instance()->setup();
        // Read before install replaces it. TearDown puts this pointer back, so nothing reaches the
        // messages member once the fixture is gone.
        previousMessenger = UserMessenger::installed();
        UserMessenger::install(&messages);
        InstanceServices services;
        services.makeCommandProcessor = [] { return std::make_unique<EditHistory>(); };
        services.makeDocument = [this](NodletInstance& owner, std::unique_ptr<CommandProcessor> commands) {
            auto made = std::make_unique<NodletDocument>(owner, std::move(commands));
            // Keeps a plain pointer while ownership goes to the caller; it must not be used after
            // TearDown resets the instance.
            document = made.get();
            return made;
        };
        instance = std::make_unique<NodletInstance>(services);
        instance->init(44100, 512, "", false);
        const std::string untitled = "Untitled";
        LogCapture quiet;
        document->openDocument(folder / "none.nodlet", &untitled);
        window = new NodletMainWindow(instance.get(), "Tarvik Nodlet");
        // In the order of start-up.
        window->buildGUI();
        window->updateTitle();
        FrameGeometry::restore(window);
        window->Show(true);
        pump(50);
    }
    void TearDown() override
    {
        // A test may never have created the device manager, so it is only looked up here, and
        // playback stops while the instance still exists.
        if (DeviceManager* devices = DeviceManager::existing(); devices && devices->isPlaying(instance.get(), true))
            devices->playStop(instance.get(), false);
        // Cleared before onClose, so the patch no longer counts as changed when the window closes.
        instance->setModifiedFlag(0);
        window->onClose(false);
        pump(50);
        GuiTest::TearDown();
        instance.reset();
        HostGUITimer::destroy();
        UserMessenger::install(previousMessenger);
    }
    // Saves the patch as a file the document owns.
    std::string savedAs(const std::string& name)
    {
        const std::string path = folder / name;
        EXPECT_TRUE(window->savePatch(path, false));
        return path;
    }
    std::string status(int field) const { return window->GetStatusBar()->GetStatusText(field).utf8_string(); }
    std::string title() const { return window->GetTitle().utf8_string(); }
    void send(int id)
    {
        // ProcessEvent runs the handler before it returns, so a test can check the effects at
        // once. Its result is dropped: an id that nobody handles goes unnoticed here.
        wxCommandEvent command(wxEVT_MENU, id);
        command.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(command);
    }

    ScratchFolder folder;
    MainWindowMessages messages;
    UserMessenger* previousMessenger = nullptr;
    std::unique_ptr<NodletInstance> instance;
    NodletDocument* document = nullptr;
    NodletMainWindow* window = nullptr;
};

} // namespace tarvik::test
