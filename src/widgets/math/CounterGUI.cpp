/*
 * Plugs whole-number bounds into BoundsPanel: an entry is checked by BoundEntry against the
 * opposite bound's present value and stored, or left for the base class to revert.
 */
#include "widgets/math/CounterGUI.h"

#include "model/parameters/Parameter.h"
#include "modules/math/Counter.h"
#include "widgets/math/BoundEntry.h"

namespace tarvik {

namespace {

int counterBoundValue(const Parameter& p)
{
    int v = 0;
    p.getValue(v);
    return v;
}

} // namespace

CounterGUI::CounterGUI(Counter& module, wxWindow* parent, GUIContainer* window) : BoundsPanel(module, parent, window)
{
}

bool CounterGUI::accept(Parameter& edited, int which, const std::string& text, const Parameter& other)
{
    int v = 0;
    if (!BoundEntry::counterBound(text, which == Counter::MinValue, counterBoundValue(other), v))
        return false;
    // A 32-bit int converts to double exactly, so the conversion loses no digit.
    edited.setValue(double(v));
    return true;
}

std::string CounterGUI::revertText(const Parameter& p) const
{
    return BoundEntry::counterText(counterBoundValue(p));
}

} // namespace tarvik
