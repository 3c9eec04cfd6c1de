#pragma once
#include "document/media/MediaPool.h"
#include "files/HeaderBuilder.h"
#include "files/backend/RUVOFactory.h"
#include "files/backend/Sndfile.h"
#include "model/context/UserMessenger.h"
#include "platform/preferences/PPreferences.h"
#include "support/ScratchFolder.h"
#include "widgets/harness/GuiTest.h"

#include <wx/dnd.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <optional>
#include <string>
#include <vector>

namespace tarvik::test {

// Messages the windows show, answered with `answer` (false: Cancel).
class ToolMessages : public UserMessenger {
public:
    bool showMessage(const std::string& text, Kind kind, int, bool) override
    {
        shown.push_back(text);
        kinds.push_back(kind);
        return answer;
    }
    void showAlert(const std::string& message, const std::string&, Kind) override { shown.push_back(message); }
    std::vector<std::string> shown;
    std::vector<Kind> kinds;
    bool answer = true;
};

// Fresh settings, a media pool that reads audio files through the system's
// libsndfile, and recorded messages.
class ToolWindowTest : public GuiTest {
protected:
    void SetUp() override
    {
        prefs.emplace("NODLET_PREFERENCES_DIR", folder / "prefs");
        PPreferences::forgetAllDomains();
        GuiTest::SetUp();
        RUVO::Factory::destroy();
        ASSERT_TRUE(RUVO::Factory::instance()->attachSndfile(Sndfile::kSystemLibrary));
        MediaPool::destroy();
        previous = UserMessenger::installed();
        UserMessenger::install(&messages);
    }
    void TearDown() override
    {
        GuiTest::TearDown();
        UserMessenger::install(previous);
        MediaPool::destroy();
        RUVO::Factory::destroy();
        PPreferences::forgetAllDomains();
    }
    std::string wav(const std::string& name, int frames = 64)
    {
        return folder.write(name, makeWav(1, 44100, ramp(1, frames)));
    }
    static std::vector<std::string> column(wxListCtrl* list, int c)
    {
        std::vector<std::string> out;
        for (long i = 0; i < list->GetItemCount(); ++i)
            out.push_back(list->GetItemText(i, c).utf8_string());
        return out;
    }
    // Drags a file onto the target window with the mouse: a real drag
    // session of the toolkit, started from a small window of its own in a
    // corner of the screen and steered by synthesized pointer input.
    static wxDragResult dragFile(const std::string& path, wxWindow* target)
    {
        auto* corner = new wxFrame(nullptr, wxID_ANY, "drag source", wxPoint(0, 0), wxSize(140, 140));
        auto* source = new wxPanel(corner);
        corner->Show();
        pump(200);
        wxDragResult result = wxDragError;
        bool started = false;
        int step = 0;
        wxTimer steer;
        steer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            wxUIActionSimulator sim;
            const wxPoint from = source->GetScreenRect().GetPosition() + wxPoint(40, 40);
            const wxRect area = target->GetScreenRect();
            const wxPoint to = area.GetPosition() + wxPoint(area.width / 2, area.height / 2);
            ++step;
            if (step <= 10)
                sim.MouseMove(from + (to - from) * step / 10);
            else if (step <= 13)
                sim.MouseMove(to + wxPoint(step, 0));
            else if (step == 14)
                sim.MouseUp();
        });
        source->Bind(wxEVT_LEFT_DOWN, [&](wxMouseEvent&) {
            if (started)
                return;
            started = true;
            wxFileDataObject data;
            data.AddFile(wxString::FromUTF8(path));
            wxDropSource drag(data, source);
            steer.Start(60);
            result = drag.DoDragDrop(wxDrag_CopyOnly);
            steer.Stop();
        });
        mouseDown(source, wxPoint(40, 40));
        waitUntil([&] { return started && step >= 14; }, 5000);
        pump(200);
        corner->Destroy();
        pump(50);
        return result;
    }
    static void selectRows(wxListCtrl* list, const std::vector<long>& rows)
    {
        for (long row : rows)
            list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        pump(20);
    }

    ScratchFolder folder;
    std::optional<ScopedEnv> prefs;
    ToolMessages messages;
    UserMessenger* previous = nullptr;
};

} // namespace tarvik::test
