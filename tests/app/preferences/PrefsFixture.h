#pragma once
#include "app/preferences/PrefDialog.h"
#include "app/preferences/PrefField.h"
#include "app/preferences/PrefPane.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"
#include "widgets/harness/GuiTest.h"

#include <wx/notebook.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tarvik::test {

// The preferences dialog over a fresh settings store and recording services
// (DSP resets, instance events, messages, factory rebuilds, switches).
class PrefsTest : public GuiTest {
protected:
    struct Reset {
        int rate, block, fft, overlap, precise;
        bool operator==(const Reset&) const = default;
    };

    void SetUp() override;
    void TearDown() override;

    // Builds the dialog, runs body inside its modal loop, returns the result.
    int runDialog(const std::function<void(PrefDialog&)>& body);

    // Shows the page (tab) of that name and returns it.
    template <class Page>
    static Page* show(PrefDialog& dialog, const std::string& name)
    {
        for (size_t i = 0; i < dialog.panes().size(); ++i)
            if (dialog.panes()[i]->getName() == name) {
                dialog.notebook()->ChangeSelection(i);
                pump(30);
                return dynamic_cast<Page*>(dialog.panes()[i]);
            }
        return nullptr;
    }
    // Synthesized input: a click on the check box; Down/Up keys on the
    // focused choice until the entry is selected.
    static void toggle(CheckBoxPrefField* field);
    static void choose(ChoicePrefField* field, int index);
    static void chooseLabel(ChoicePrefField* field, const std::string& label);
    static void pressApply(PrefDialog& dialog);
    // Runs body with the next modal dialog of that class once it is on
    // screen (dialogs opened on top of the preferences dialog).
    static void onDialogOf(const std::function<bool(wxDialog*)>& isIt, const std::function<void(wxDialog*)>& body);
    template <class Dialog>
    static void onNext(const std::function<void(Dialog*)>& body)
    {
        onDialogOf([](wxDialog* d) { return dynamic_cast<Dialog*>(d) != nullptr; },
                   [body](wxDialog* d) { body(static_cast<Dialog*>(d)); });
    }

    // The stored integer, or missing (-999) when the key is absent.
    static int stored(const std::string& key);
    static std::string storedText(const std::string& key);
    static void store(const std::string& key, int value);
    bool storeFileWritten() const;
    // Forgets every setting, stored file included.
    static void freshStore();

    ScratchFolder prefsFolder;
    std::unique_ptr<ScopedEnv> prefsEnv;
    PrefServices services;
    std::vector<Reset> resets;
    std::vector<std::pair<std::string, std::string>> events;
    std::vector<std::string> messages;
    std::vector<Factory::Role> rebuilt;
    int flushes = 0;
    std::unique_ptr<LogCapture> log;
};

} // namespace tarvik::test
