/*
 * Carries out the parameter menu's commands on the parameter that the listener names for a control
 * id. The value commands check a figure against the range, store it, announce it and answer the
 * normalized value, which lets the control move to it. The link commands work on a list fetched
 * from ParameterPool at that moment. A missing listener or parameter ends each command without
 * effect.
 */
#include "widgets/controls/parameter/ParameterMenuActions.h"

#include "model/parameters/Parameter.h"
#include "model/parameters/ParameterPool.h"
#include "model/parameters/ParameterSource.h"
#include "util/StringTools.h"
#include "widgets/controls/ControlListener.h"
#include "widgets/windows/ParameterLinksManagementDialog.h"
#include "widgets/dialogs/SelectedDoubleEntryDialog.h"

#include <wx/intl.h>

#include <cmath>

namespace tarvik {

namespace {

Parameter* parameterOf(ControlListener* listener, int controlId)
{
    return listener ? listener->getControlParameter(controlId) : nullptr;
}

bool isDecibel(const Parameter* p)
{
    return p->getCurve() == Parameter::CurveAmplitudeCube || p->getCurve() == Parameter::CurveDecibel;
}

// The same parameter at either end of a link: same owner name and id.
bool sameNamedParameter(const Parameter* a, const Parameter* b)
{
    if (!a || !b)
        return false;
    if (a == b)
        return true;
    // A parameter without an owner counts as having an empty owner name, so two such parameters
    // match by id alone.
    const std::string nameA = a->getOwner() ? a->getOwner()->getName() : std::string();
    const std::string nameB = b->getOwner() ? b->getOwner()->getName() : std::string();
    return a->getId() == b->getId() && nameA == nameB;
}

} // namespace

ParameterMenuActions& ParameterMenuActions::instance()
{
    // Built on first use and kept until the program ends, which suits ParameterMenu, as it holds
    // just a pointer.
    static ParameterMenuActions actions;
    return actions;
}

double ParameterMenuActions::applyDefault(Parameter* p)
{
    if (!p)
        return ParameterMenu::kNoValue;
    double figure = 0.0;
    // The default is stored as text, so it is parsed here only to check it; the text itself is
    // what gets set.
    if (!PStrtod(p->getDefaultText(), figure) || figure < p->getMin() || figure > p->getMax())
        return ParameterMenu::kNoValue;
    ParameterSource* owner = p->getOwner();
    if (owner) {
        owner->setParameterString(p, p->getDefaultText());
        // The update is fired after the value is stored, so that receivers read the new one.
        owner->fireParameterUpdate(p, true);
    } else {
        p->setValue(p->getDefaultText());
    }
    return p->getNormalizedValue();
}

double ParameterMenuActions::shownFigure(const Parameter* p)
{
    double v = 0.0;
    p->getValue(v);
    // Decibel curves store an amplitude: 0.5 is shown as about -6.02, and 0 as minus infinity.
    return isDecibel(p) ? 20.0 * std::log10(v) : v;
}

double ParameterMenuActions::applyEntered(Parameter* p, double entered)
{
    // An entry exactly equal to the shown figure is dropped, so it neither rewrites the value nor
    // fires an update.
    if (!p || std::isnan(entered) || entered == shownFigure(p))
        return ParameterMenu::kNoValue;
    double value = entered;
    if (isDecibel(p)) {
        // The limits are compared in dB, like the entry. A minimum of 0 has no finite dB figure,
        // so -9999 stands in; typing that gives 10 to the power of -499.95, which underflows to 0.
        const double lo = p->getMin() > 0.0 ? 20.0 * std::log10(p->getMin()) : -9999.0;
        const double hi = 20.0 * std::log10(p->getMax());
        if (entered < lo || entered > hi)
            return ParameterMenu::kNoValue;
        // Back from dB to the stored amplitude: -20 becomes 0.1.
        value = std::pow(10.0, entered / 20.0);
    } else if (entered < p->getMin() || entered > p->getMax()) {
        return ParameterMenu::kNoValue;
    }
    ParameterSource* owner = p->getOwner();
    if (owner) {
        owner->setParameterDouble(p, value);
        owner->fireParameterUpdate(p, true);
    } else {
        p->setValue(value);
    }
    return p->getNormalizedValue();
}

void ParameterMenuActions::removeLinks(Parameter* p, bool toParameter)
{
    if (!p)
        return;
    // The loop runs over this local list, so unlinking in the pool does not disturb it.
    std::vector<ParameterLink> links;
    ParameterPool::instance()->findLink(p, links);
    for (const ParameterLink& link : links)
        if (sameNamedParameter(toParameter ? link.listener : link.producer, p))
            ParameterPool::instance()->unlink(link.producer, link.listener, nullptr);
}

double ParameterMenuActions::resetToDefault(ControlListener* listener, int controlId)
{
    return applyDefault(parameterOf(listener, controlId));
}

double ParameterMenuActions::changeValue(ControlListener* listener, int controlId)
{
    Parameter* p = parameterOf(listener, controlId);
    if (!p)
        return ParameterMenu::kNoValue;
    SelectedDoubleEntryDialog dialog(wxString::FromUTF8(p->getName()), _("Change value"), shownFigure(p));
    if (dialog.ShowModal() != wxID_OK)
        return ParameterMenu::kNoValue;
    return applyEntered(p, dialog.number);
}

void ParameterMenuActions::manageLinks(ControlListener* listener, int controlId)
{
    Parameter* p = parameterOf(listener, controlId);
    if (!p)
        return;
    std::vector<ParameterLink> links;
    ParameterPool::instance()->findLink(p, links);
    // Without links there is nothing to manage, so no dialog opens.
    if (links.empty())
        return;
    ParameterLinksManagementDialog dialog(nullptr, links);
    dialog.ShowModal();
}

void ParameterMenuActions::removeLinksTo(ControlListener* listener, int controlId)
{
    removeLinks(parameterOf(listener, controlId), true);
}

void ParameterMenuActions::removeLinksFrom(ControlListener* listener, int controlId)
{
    removeLinks(parameterOf(listener, controlId), false);
}

} // namespace tarvik
