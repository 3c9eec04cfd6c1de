#include "widgets/controls/Slider.h"

#include "widgets/controls/parameter/ParameterMenu.h"
#include "widgets/controls/parameter/ParameterPopup.h"

using tarvik::ParameterMenu;

Slider::Slider(wxWindow* parent, wxWindowID id, int position, long style, bool inverted)
    : wxSlider(parent, id, position, 0, 255, wxDefaultPosition, wxDefaultSize, style)
    , inverted(inverted)
{
    Bind(wxEVT_CONTEXT_MENU, &Slider::onContextMenu, this);
    Bind(wxEVT_MENU, &Slider::onMenuCommand, this, ParameterMenu::ResetToDefault, ParameterMenu::ChangeValue);
}

int Slider::positionOf(double normalized) const
{
    return static_cast<int>((inverted ? 1.0 - normalized : normalized) * 255.0);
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
    if (listener &&
        ParameterMenu::run(ParameterMenu::commandOfSliderId(event.GetId()), listener, GetId(), position) &&
        position != ParameterMenu::kNoValue)
        SetValue(positionOf(position));
}
