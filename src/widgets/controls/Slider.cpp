/*
 * Turns menu choices and wheel turns into slider positions, which both go through SetValue. A menu
 * command runs through ParameterMenu::run, whose normalized answer positionOf maps to a position;
 * a wheel turn runs through wheelTarget and then sends wxEVT_SLIDER. The inverted member affects
 * just the normalized mapping, while the wheel direction follows the style flags.
 */
#include "widgets/controls/Slider.h"

#include "widgets/controls/PKnob.h"

#include "widgets/controls/parameter/ParameterMenu.h"
#include "widgets/controls/parameter/ParameterPopup.h"

#include <algorithm>

using tarvik::ParameterMenu;

Slider::Slider(wxWindow* parent, wxWindowID id, int position, long style, bool inverted)
    : wxSlider(parent, id, position, 0, 255, wxDefaultPosition, wxDefaultSize, style)
    , inverted(inverted)
{
    Bind(wxEVT_CONTEXT_MENU, &Slider::onContextMenu, this);
    // The slider ids span the same 4000 to 4004 as the commands, so this range catches them all.
    Bind(wxEVT_MENU, &Slider::onMenuCommand, this, ParameterMenu::ResetToDefault, ParameterMenu::ChangeValue);
    Bind(wxEVT_MOUSEWHEEL, &Slider::onWheel, this);
}

int Slider::positionOf(double normalized) const
{
    // Inverted, 0.25 gives 0.75 x 255 = 191.25, cut to 191.
    return static_cast<int>((inverted ? 1.0 - normalized : normalized) * 255.0);
}

void Slider::SetValue(int position)
{
    if (position == GetValue())
        return;
    wxSlider::SetValue(position);
    CallAfter([this] { Refresh(); });
}

double Slider::normalizedPosition() const
{
    const double p = GetValue() * (1.0 / 255.0);
    return inverted ? 1.0 - p : p;
}

void Slider::onContextMenu(wxContextMenuEvent&)
{
    using tarvik::ParameterPopup;
    ParameterPopup::show(this, ParameterPopup::items(this, listener, ParameterPopup::Ids::Slider),
                         ParameterPopup::Ids::Slider);
}

void Slider::onMenuCommand(wxCommandEvent& event)
{
    double position = ParameterMenu::kNoValue;
    // run is also true when no value was set, so the position is tested as well; otherwise
    // kNoValue would be converted to a position.
    if (listener &&
        ParameterMenu::run(ParameterMenu::commandOfSliderId(event.GetId()), listener, GetId(), position) &&
        position != ParameterMenu::kNoValue)
        SetValue(positionOf(position));
}

int Slider::wheelTarget(int position, int minimum, int maximum, int rotation, int wheelDelta, bool shift,
                        bool reversed)
{
    const int step = tarvik::PKnob::wheelDelta(rotation, wheelDelta, shift ? 1 : 5);
    // With a step of +5, 253 is clamped to 255, and 100 on a reversed slider becomes 95.
    return std::clamp(reversed ? position - step : position + step, minimum, maximum);
}

void Slider::onWheel(wxMouseEvent& event)
{
    if (event.GetWheelAxis() == wxMOUSE_WHEEL_HORIZONTAL)
        return;
    // Not skipped: the native slider would step the other way on a vertical
    // slider, and by its own line size.
    const bool reversed = HasFlag(wxSL_VERTICAL) && !HasFlag(wxSL_INVERSE);
    SetValue(wheelTarget(GetValue(), GetMin(), GetMax(), event.GetWheelRotation(), event.GetWheelDelta(),
                         event.ShiftDown(), reversed));
    wxCommandEvent updated(wxEVT_SLIDER, GetId());
    updated.SetEventObject(this);
    updated.SetInt(GetValue());
    GetEventHandler()->ProcessEvent(updated);
}
