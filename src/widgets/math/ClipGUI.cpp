/*
 * Supplies BoundsPanel with the clip's rules: accept() lets BoundEntry check the text against the
 * other bound's current value and stores the result, while revertText() formats the parameter as
 * it stands.
 */
#include "widgets/math/ClipGUI.h"

#include "model/parameters/Parameter.h"
#include "modules/math/Clip.h"
#include "widgets/math/BoundEntry.h"

namespace tarvik {

namespace {

double clipBoundValue(const Parameter& p)
{
    double v = 0.0;
    p.getValue(v);
    return v;
}

} // namespace

ClipGUI::ClipGUI(Clip& module, wxWindow* parent, GUIContainer* window) : BoundsPanel(module, parent, window) {}

bool ClipGUI::accept(Parameter& edited, int which, const std::string& text, const Parameter& other)
{
    double v = 0.0;
    if (!BoundEntry::clipBound(text, which == Clip::LowerBound, clipBoundValue(other), v))
        return false;
    // The base class announces the change once this returns true, so no commit belongs here.
    edited.setValue(float(v));
    return true;
}

std::string ClipGUI::revertText(const Parameter& p) const
{
    return BoundEntry::clipText(clipBoundValue(p));
}

} // namespace tarvik
