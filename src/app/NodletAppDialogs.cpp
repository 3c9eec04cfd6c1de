/*
 * Owns the two dialog objects that the lower layers reach through raw pointers, so each is made
 * before it is installed and deleted only after it is uninstalled.
 */
#include "app/NodletApp.h"

#include "app/mainwindow/ProblemStatusLine.h"
#include "hosts/common/ProblemReporter.h"
#include "widgets/questions/ToolkitFileChooser.h"
#include "widgets/questions/ToolkitQuestions.h"

#include <wx/frame.h>

#include <memory>

namespace tarvik {

namespace {
std::unique_ptr<ToolkitQuestions> programQuestions;
std::unique_ptr<ToolkitFileChooser> programFileChooser;
} // namespace

void NodletApp::installDialogSeams()
{
    // The parent is looked up when the function runs, not captured here, so this can be installed
    // before the main window exists.
    programQuestions = std::make_unique<ToolkitQuestions>([]() -> wxWindow* {
        NodletApp* app = NodletApp::current();
        return app ? app->mainWindow_ : nullptr;
    });
    UserQuestions::install(programQuestions.get());
    programFileChooser =
        std::make_unique<ToolkitFileChooser>([]() -> wxWindow* { return wxTheApp ? wxTheApp->GetTopWindow() : nullptr; });
    PluginFileChooser::install(programFileChooser.get());
    ProblemReporter::setStatusSink(&ProblemStatusLine::show);
}

void NodletApp::uninstallDialogSeams()
{
    ProblemReporter::setStatusSink(nullptr);
    // Takes out only the program's own chooser; one that something else installed since stays in
    // place. The questions below follow the same rule.
    if (PluginFileChooser::installed() == programFileChooser.get())
        PluginFileChooser::install(nullptr);
    if (UserQuestions::installed() == programQuestions.get())
        UserQuestions::install(nullptr);
    programFileChooser.reset();
    programQuestions.reset();
}

} // namespace tarvik
