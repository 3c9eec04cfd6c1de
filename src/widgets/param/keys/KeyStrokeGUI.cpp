#include "widgets/param/keys/KeyStrokeGUI.h"

#include "modules/param/keys/KeyStroke.h"
#include "widgets/controls/text/StaticText.h"
#include "widgets/windows/PanelControlIds.h"

#include <wx/sizer.h>

namespace tarvik {

KeyStrokeGUI::KeyStrokeGUI(KeyStroke& module, wxWindow* parent, GUIContainer* window)
    : ContainedPanel(parent, wxID_ANY), module_(module)
{
    const int first = takeControlIds(window, 2);
    SetId(first);
    dressAsPanel();
    SetWindowStyleFlag(GetWindowStyleFlag() | wxWANTS_CHARS);
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* label = new StaticText(this, first + 1, _("This window must have focus for keystrokes to work properly"));
    label->Wrap(190);
    column->Add(label, 0, wxALL, 5);
    column->SetMinSize(wxSize(200, 200));
    takeSizer(column);
    for (wxWindow* target : {static_cast<wxWindow*>(this), static_cast<wxWindow*>(label), parent}) {
        target->Bind(wxEVT_KEY_DOWN, &KeyStrokeGUI::onKeyEvent, this);
        target->Bind(wxEVT_KEY_UP, &KeyStrokeGUI::onKeyEvent, this);
    }
    focusWindow = this;
}

void KeyStrokeGUI::onKeyEvent(wxKeyEvent& event)
{
    module_.onKey(KeyStroke::keyNumberOf(event.GetKeyCode()), event.GetEventType() == wxEVT_KEY_DOWN);
}

} // namespace tarvik
