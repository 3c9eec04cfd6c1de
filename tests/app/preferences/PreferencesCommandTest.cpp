/*
 * Sends the Preferences menu command to a test frame that holds a real instance, document and
 * canvas, then changes settings in the dialog it opens. SetUp wires these together through
 * MainWindowParts and binds the commands to the frame. The dialog is modal, so the test hands over
 * its input steps before it sends the event and checks the results once the event returns.
 */
#include "PrefsFixture.h"

#include "app/mainwindow/MainWindowCommands.h"
#include "app/mainwindow/MainWindowParts.h"
#include "app/menus/MenuBar.h"
#include "app/preferences/DSPPane.h"
#include "app/preferences/UIPane.h"
#include "document/NodletDocument.h"
#include "editor/canvas/Cable.h"
#include "editor/canvas/patchbay/Patchbay.h"
#include "editor/commands/history/EditHistory.h"
#include "engine/NodletInstance.h"
#include "engine/idle/HostGUITimer.h"
#include "model/context/DSPInfo.h"

#include <wx/sizer.h>

namespace tarvik::test {
namespace {

// The main window's Preferences command over a real patch and canvas: the
// dialog's changes reach the running patch and the canvas before it closes.
class PreferencesCommandTest : public PrefsTest {
protected:
    void SetUp() override
    {
        PrefsTest::SetUp();
        HostGUITimer::instance()->setup();
        InstanceServices instanceServices;
        instanceServices.makeCommandProcessor = [] { return std::make_unique<EditHistory>(); };
        // The instance takes ownership of the document and the fixture keeps a plain pointer to
        // it. That pointer stays null until this factory has run, so openDocument may only be
        // called on it after the instance has been set up.
        instanceServices.makeDocument = [this](NodletInstance& owner, std::unique_ptr<CommandProcessor> commands) {
            auto made = std::make_unique<NodletDocument>(owner, std::move(commands));
            document = made.get();
            return made;
        };
        instance = std::make_unique<NodletInstance>(instanceServices);
        instance->init(44100, 256, "", false);
        const std::string untitled = "Untitled";
        document->openDocument(prefsFolder / "none.nodlet", &untitled);
        ASSERT_NE(document->getRoot(), nullptr);
        frame->SetClientSize(700, 500);
        canvas = new Patchbay(instance.get(), document->getRoot(), frame, wxID_ANY, wxDefaultPosition, wxDefaultSize);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(canvas, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Layout();
        instance->setCanvas(canvas);
        parts.frame = frame;
        parts.instance = instance.get();
        parts.canvas = canvas;
        commands = std::make_unique<MainWindowCommands>(parts);
        commands->bindTo(*frame);
        ASSERT_TRUE(waitUntil([&] { return canvas->framesDrawn() >= 1; }));
    }
    void TearDown() override
    {
        // The canvas was built with pointers to the instance and the document's root, so it goes
        // before them. The instance lets go of it first, while it still exists.
        instance->setCanvas(nullptr);
        canvas->Destroy();
        pump(20);
        commands.reset();
        instance.reset();
        HostGUITimer::destroy();
        // The step count is static and the test leaves it at 1, so it is set to 30 for the tests
        // that follow in this process.
        Cable::setSteps(30);
        PrefsTest::TearDown();
    }

    NodletDocument* document = nullptr;
    std::unique_ptr<NodletInstance> instance;
    Patchbay* canvas = nullptr;
    MainWindowParts parts;
    std::unique_ptr<MainWindowCommands> commands;
};

TEST_F(PreferencesCommandTest, AppliedChangesReachThePatchAndTheCanvas)
{
    // The test flips the check box whatever its state, so the later EXPECT_FALSE only holds if
    // zooming starts switched on.
    ASSERT_TRUE(canvas->wheelAsZoom());
    bool shown = false;
    onNext<PrefDialog>([&](PrefDialog* dialog) {
        shown = true;
        EXPECT_EQ(dialog->GetParent(), frame);
        chooseLabel(show<DSPPane>(*dialog, "DSP")->blockSizeField, "512");
        auto* ui = show<UIPane>(*dialog, "User Interface");
        toggle(ui->wheelZoomField);
        chooseLabel(ui->cableField, "Lines");
        pressApply(*dialog);
    });
    wxCommandEvent command(wxEVT_MENU, MenuIds::Preferences);
    frame->GetEventHandler()->ProcessEvent(command);
    EXPECT_TRUE(shown);
    // The choice must arrive both in the settings store and in the running instance, which started
    // with 256. The sample rate has to stay at 44100, since only the block size was touched.
    EXPECT_EQ(stored("DSP.bufferSize"), 512);
    EXPECT_EQ(instance->getDSPInfo()->bufferSize, 512u);
    EXPECT_EQ(instance->getDSPInfo()->intSampleRate, 44100u);
    EXPECT_FALSE(canvas->wheelAsZoom());
    EXPECT_EQ(Cable::steps(), 1);
    EXPECT_TRUE(log->contains("Preferences.apply change detected"));
}

} // namespace
} // namespace tarvik::test
