#include "widgets/harness/ModalAnswers.h"

#include "widgets/harness/GuiTest.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/generic/msgdlgg.h>
#include <wx/statbmp.h>

#include <algorithm>
#include <filesystem>
#include <utility>

namespace tarvik::test {

namespace {

// A bitmap among the window's children (a native dialog has none).
bool showsIcon(const wxWindow* window)
{
    for (const wxWindow* child : window->GetChildren()) {
        if (auto* bitmap = dynamic_cast<const wxStaticBitmap*>(child); bitmap && bitmap->GetBitmap().IsOk())
            return true;
        if (showsIcon(child))
            return true;
    }
    return false;
}

} // namespace

ModalAnswers::ModalAnswers()
{
    Register();
}

ModalAnswers::~ModalAnswers()
{
    Unregister();
    EXPECT_TRUE(answers_.empty()) << answers_.size() << " answers were never asked for";
}

void ModalAnswers::answer(int id, std::vector<std::string> paths)
{
    answers_.push_back({id, std::move(paths)});
}

int ModalAnswers::Enter(wxDialog* dialog)
{
    // A native dialog's ShowModal runs the toolkit's own inside it: the
    // hook is asked again for the same dialog. A generic message dialog
    // makes its controls between the two calls: answered at the second.
    if (dialog == active_) {
        if (messageAnswer_ == wxID_NONE)
            return wxID_NONE;
        seen.back().icon = showsIcon(dialog);
        return std::exchange(messageAnswer_, wxID_NONE);
    }
    Seen s;
    s.parent = dialog->GetParent();
    s.name = dialog->GetName().utf8_string();
    if (auto* m = dynamic_cast<wxMessageDialogBase*>(dialog)) {
        s.kind = Message;
        s.message = m->GetMessage().utf8_string();
        s.caption = m->GetTitle().utf8_string();
        s.style = m->GetMessageDialogStyle();
        s.icon = showsIcon(dialog);
    } else if (auto* f = dynamic_cast<wxFileDialog*>(dialog)) {
        s.kind = File;
        s.message = f->GetMessage().utf8_string();
        s.folder = f->GetDirectory().utf8_string();
        if (!f->HasFlag(wxFD_MULTIPLE))
            s.file = f->GetFilename().utf8_string();
        s.wildcard = f->GetWildcard().utf8_string();
        s.style = f->GetWindowStyle();
    } else if (auto* d = dynamic_cast<wxDirDialog*>(dialog)) {
        s.kind = Folder;
        s.message = d->GetMessage().utf8_string();
        s.folder = d->GetPath().utf8_string();
        s.style = d->GetWindowStyle();
    }
    seen.push_back(s);
    if (answers_.empty()) {
        ADD_FAILURE() << "a dialog nobody answers: " << s.message;
        return wxID_CANCEL;
    }
    const Answer next = answers_.front();
    answers_.pop_front();
    if (s.kind == Message && dynamic_cast<wxGenericMessageDialog*>(dialog) && dialog->GetChildren().empty()) {
        active_ = dialog;
        messageAnswer_ = next.id;
        return wxID_NONE;
    }
    if (s.kind == Message || s.kind == Other || next.id != wxID_OK)
        return next.id;
    active_ = dialog;
    choose(dialog, next);
    return wxID_NONE;
}

void ModalAnswers::Exit(wxDialog* dialog)
{
    if (dialog == active_ && !dialog->IsModal())
        active_ = nullptr;
}

// Once the dialog is on screen: selects the paths in the toolkit's chooser
// and presses OK as the user would, when the chooser shows them selected.
void ModalAnswers::choose(wxDialog* dialog, const Answer& answer)
{
    watcher_ = std::make_unique<wxTimer>();
    watcher_->Bind(wxEVT_TIMER, [this, dialog, answer](wxTimerEvent&) {
        if (!dialog->IsModal())
            return;
        watcher_->Stop();
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog->GetHandle());
        const bool saving = gtk_file_chooser_get_action(chooser) == GTK_FILE_CHOOSER_ACTION_SAVE;
        const std::filesystem::path first(answer.paths.empty() ? std::string() : answer.paths.front());
        gtk_file_chooser_set_current_folder(chooser, first.parent_path().c_str());
        if (saving)
            gtk_file_chooser_set_current_name(chooser, first.filename().c_str());
        auto names = [&] {
            std::vector<std::string> out;
            GSList* list = gtk_file_chooser_get_filenames(chooser);
            for (GSList* n = list; n; n = n->next) {
                out.emplace_back(static_cast<const char*>(n->data));
                g_free(n->data);
            }
            g_slist_free(list);
            return out;
        };
        auto selected = [&] {
            if (saving)
                return true;
            gtk_file_chooser_select_filename(chooser, first.c_str());
            std::vector<std::string> shown = names();
            // Several files are chosen as a user does with Ctrl+A, once the
            // folder is listed (the first one shows selected): all the files
            // the dialog shows there, which must be those.
            if (answer.paths.size() > 1 && std::find(shown.begin(), shown.end(), first.string()) != shown.end()) {
                gtk_file_chooser_select_all(chooser);
                shown = names();
            }
            std::sort(shown.begin(), shown.end());
            std::vector<std::string> wanted = answer.paths;
            std::sort(wanted.begin(), wanted.end());
            return shown == wanted;
        };
        // The chooser reports a selection before its file list holds it
        // while the folder is still being read; OK pressed then is refused
        // (the dialog stays open), and pressed again once the list has it,
        // as a user presses it again.
        for (int press = 0; press < 5 && dialog->IsModal(); ++press) {
            const bool ready = GuiTest::waitUntil(selected, 5000);
            std::string shown;
            for (const std::string& name : names())
                shown += " " + name;
            EXPECT_TRUE(ready) << "the dialog never showed the chosen paths selected; it shows" << shown;
            gtk_dialog_response(GTK_DIALOG(dialog->GetHandle()), ready ? GTK_RESPONSE_ACCEPT : GTK_RESPONSE_CANCEL);
            if (!ready || GuiTest::waitUntil([&] { return !dialog->IsModal(); }, 1000))
                break;
        }
        // A dialog that refuses the answer fails the test rather than hang it.
        if (!GuiTest::waitUntil([&] { return !dialog->IsModal(); }, 3000)) {
            ADD_FAILURE() << "the dialog stayed open after its answer: " << dialog->GetTitle().utf8_string();
            dialog->EndModal(wxID_CANCEL);
        }
    });
    watcher_->Start(20);
}

} // namespace tarvik::test
