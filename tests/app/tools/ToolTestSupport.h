/*
 * Supplies the fixture on which the tool window tests are built, with helpers to write WAV files
 * and to read or select list rows. It isolates a test from the process-wide state: preferences,
 * the RUVO factory, the media pool and the installed messenger are replaced in SetUp and released
 * or restored in TearDown.
 */
#pragma once
#include "document/media/MediaPool.h"
#include "files/HeaderBuilder.h"
#include "files/backend/RUVOFactory.h"
#include "files/backend/Sndfile.h"
#include "model/context/UserMessenger.h"
#include "platform/preferences/PPreferences.h"
#include "support/ScratchFolder.h"
#include "widgets/harness/GuiTest.h"
#include "support/ShownTexts.h"

#include <wx/listctrl.h>

#include <optional>
#include <string>
#include <vector>

namespace tarvik::test {

// Fresh settings, a media pool that reads audio files through the system's
// libsndfile, and recorded messages.
class ToolWindowTest : public GuiTest {
protected:
    void SetUp() override
    {
        // The folder override and the dropping of cached domains come before the GUI starts, so no
        // setting is read from the user's own store.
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
        // The folder override is still active here, as prefs lives until the fixture is destroyed.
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
    // Adds to the present selection and clears nothing; the pump lets the selection events reach
    // the window.
    static void selectRows(wxListCtrl* list, const std::vector<long>& rows)
    {
        for (long row : rows)
            list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        pump(20);
    }

    ScratchFolder folder;
    std::optional<ScopedEnv> prefs;
    ShownTexts messages;
    UserMessenger* previous = nullptr;
};

} // namespace tarvik::test
