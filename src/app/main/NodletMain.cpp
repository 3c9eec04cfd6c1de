#include "app/NodletApp.h"
#include "app/desktop/DesktopRequests.h"
#include "util/ModuleHeap.h"
#include "widgets/GuiSetup.h"

wxIMPLEMENT_APP_NO_MAIN(tarvik::NodletApp);

int main(int argc, char** argv)
{
    tarvik::moduleheap::setUpGeneralHeap();
    // A later start with files hands them to the program already running
    // and ends; the first start (or one without files) goes on.
    if (tarvik::DesktopRequests::handOver(argc, argv, tarvik::DesktopRequests::socketPath()))
        return 0;
    tarvik::GuiSetup::chooseBackend();
    return wxEntry(argc, argv);
}
