#pragma once
#include <wx/event.h>
#include <wx/window.h>

namespace tarvik::test {

// One notch of a vertical mouse wheel, upwards, delivered through the
// window's own handler as the toolkit delivers it.
inline void wheelNotchUp(wxWindow* window)
{
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.SetEventObject(window);
    wheel.m_wheelRotation = 120;
    wheel.m_wheelDelta = 120;
    wheel.m_wheelAxis = wxMOUSE_WHEEL_VERTICAL;
    window->GetEventHandler()->ProcessEvent(wheel);
}

} // namespace tarvik::test
