#pragma once
#include "widgets/dialogs/ModalDialog.h"

class wxCommandEvent;

namespace tarvik {

// The program's about box: icon, product and version with the build kind,
// notices and libraries, the skin in use with a link to its author's web
// address (http or https only), and the host's memory figures. One OK
// button (wxID_OK). Built on the caller's stack, run modally, destroyed on
// return; it changes nothing. GUI thread.
class AboutDialog : public ModalDialog {
public:
    explicit AboutDialog(wxWindow* parent);

    // Runs the box over parent.
    static void show(wxWindow* parent);

private:
    void onOK(wxCommandEvent& event);

    wxDECLARE_EVENT_TABLE();
};

} // namespace tarvik
