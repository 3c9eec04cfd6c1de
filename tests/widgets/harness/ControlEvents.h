#pragma once
#include "model/events/MIDIEvent.h"

#include <wx/event.h>
#include <wx/window.h>

#include <cstdint>

namespace tarvik::test {

// A control's command event (a click, a choice, a slider's move) handed to
// the control itself, as the toolkit hands the user's.
inline void send(wxWindow* control, wxEventType type, int value = 0)
{
    wxCommandEvent event(type, control->GetId());
    event.SetEventObject(control);
    event.SetInt(value);
    control->GetEventHandler()->ProcessEvent(event);
}

// A controller change on channel 1, as MIDI learn hears one.
inline MIDIEvent controlChange(int controller, int value)
{
    MIDIEvent e;
    e.status = 0xB0;
    e.data1 = static_cast<uint8_t>(controller);
    e.data2 = static_cast<uint8_t>(value);
    return e;
}

} // namespace tarvik::test
