/*
 * Gives each test its own settings folder and services that record their calls in the fixture's
 * vectors, and drives the dialog's controls with synthesized clicks and keys. A test's body runs
 * inside a modal loop: runDialog does this for the dialog it builds, and a self-deleting timer
 * does it for a dialog that other code opens.
 */
#include "PrefsFixture.h"

#include "platform/preferences/PPreferences.h"
#include "platform/preferences/Settings.h"
#include "widgets/controls/CheckBox.h"
#include "widgets/controls/Choice.h"

#include <wx/app.h>
#include <wx/timer.h>

#include <filesystem>

namespace tarvik::test {

void PrefsTest::SetUp()
{
    GuiTest::SetUp();
    // The folder is redirected before the loaded domains are dropped, so that settings read
    // afterwards come from the scratch folder.
    prefsEnv = std::make_unique<ScopedEnv>("NODLET_PREFERENCES_DIR", prefsFolder.path());
    PPreferences::forgetAllDomains();
    services = PrefServices{};
    // The order is user, local, network. An empty entry means that folder is not known, and the
    // skin installation then offers no choice for it.
    services.appFolders = {prefsFolder / "user", prefsFolder / "local", ""};
    services.resetDSP = [this](int rate, int block, int fft, int overlap, int precise) {
        resets.push_back({rate, block, fft, overlap, precise});
    };
    services.postConfigChanged = [this](const std::string& key, const std::string& value) {
        events.emplace_back(key, value);
    };
    services.showMessage = [this](const std::string& text, UserMessenger::Kind) { messages.push_back(text); };
    services.rebuildFactory = [this](Factory::Role role) { rebuilt.push_back(role); };
    log = std::make_unique<LogCapture>();
}

void PrefsTest::TearDown()
{
    log.reset();
    PPreferences::forgetAllDomains();
    prefsEnv.reset();
    GuiTest::TearDown();
}

int PrefsTest::runDialog(const std::function<void(PrefDialog&)>& body)
{
    PrefDialog dialog(frame, services);
    dialog.flush = [this] {
        ++flushes;
        flushConfig();
    };
    return runModal(dialog, [&] { body(dialog); });
}

void PrefsTest::toggle(CheckBoxPrefField* field)
{
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_NE(field, nullptr);
    const bool before = field->isChecked();
    CheckBox* box = field->checkBox();
    // The box itself sits at the left end of the expanded control.
    click(box, wxPoint(8, box->GetSize().y / 2));
    ASSERT_TRUE(waitUntil([&] { return field->isChecked() != before; }, 2000)) << field->label;
}

void PrefsTest::choose(ChoicePrefField* field, int index)
{
    ASSERT_NE(field, nullptr);
    Choice* choice = field->choice();
    // The selection is read again after every key, so the direction follows from where it stands:
    // with one entry per key, going from 1 to 4 takes three Down keys. The limit of 40 ends the
    // loop if the control does not respond.
    for (int tries = 0; tries < 40 && choice->GetSelection() != index; ++tries) {
        key(choice, choice->GetSelection() < index ? WXK_DOWN : WXK_UP);
        pump(10);
    }
    ASSERT_EQ(choice->GetSelection(), index) << field->label;
}

void PrefsTest::chooseLabel(ChoicePrefField* field, const std::string& label)
{
    ASSERT_NE(field, nullptr);
    const int index = field->choice()->FindString(wxString::FromUTF8(label), true);
    ASSERT_NE(index, wxNOT_FOUND) << label;
    choose(field, index);
}

namespace {

// Looks for a matching dialog every 20 ms and serves one match only. Nobody keeps a pointer to it,
// so whatever the two functions capture by reference must live until the match.
class DialogOfWatcher : public wxTimer {
public:
    DialogOfWatcher(std::function<bool(wxDialog*)> isIt, std::function<void(wxDialog*)> body)
        : isIt_(std::move(isIt)), body_(std::move(body))
    {
        Start(20);
    }
    void Notify() override
    {
        for (wxWindow* window : wxTopLevelWindows) {
            auto* dialog = dynamic_cast<wxDialog*>(window);
            if (dialog && dialog->IsModal() && dialog->IsShownOnScreen() && isIt_(dialog)) {
                // pump and the body both process events, so a timer still running could enter
                // Notify again and run the body twice.
                Stop();
                GuiTest::pump(30);
                body_(dialog);
                // Deletion waits for the event loop because this object's own method is still
                // running.
                wxTheApp->CallAfter([this] { delete this; });
                return;
            }
        }
    }

private:
    std::function<bool(wxDialog*)> isIt_;
    std::function<void(wxDialog*)> body_;
};

} // namespace

void PrefsTest::onDialogOf(const std::function<bool(wxDialog*)>& isIt, const std::function<void(wxDialog*)>& body)
{
    new DialogOfWatcher(isIt, body);
}

void PrefsTest::pressApply(PrefDialog& dialog)
{
    click(dialog.FindWindow(wxID_OK));
}

int PrefsTest::stored(const std::string& key)
{
    int32_t value = -999;
    readConfigIntValue(key, value);
    return value;
}

std::string PrefsTest::storedText(const std::string& key)
{
    std::string value = "<missing>";
    readConfigStringValue(key, value);
    return value;
}

void PrefsTest::store(const std::string& key, int value)
{
    writeConfigIntValue(key, value);
}

void PrefsTest::freshStore()
{
    // Removing a file that does not exist is no error here, so this also works before anything was
    // stored. The file goes first, leaving nothing for the forgotten domains to be read from
    // again.
    std::filesystem::remove(PPreferences::filePathFor("com.tarvik.nodlet"));
    PPreferences::forgetAllDomains();
}

bool PrefsTest::storeFileWritten() const
{
    return std::filesystem::exists(PPreferences::filePathFor("com.tarvik.nodlet"));
}

} // namespace tarvik::test
