/*
 * Keeps what a patch saved for a module that cannot run and refuses changes to the values it
 * holds. keepSavedAttributes pairs the saved attributes with those of the parameter as built, and
 * savedAttributes hands back just the ones unchanged since. holdValues registers this object with
 * the module's parameters, and later ones join through holdNewParameter. A refusal arrives in
 * valueRefused, which queues a single message, and the destructor ends the registration.
 */
#include "model/module/StandInModule.h"

#include "model/context/InstanceEvent.h"
#include "model/context/NodletContext.h"
#include "model/module/Nodlet.h"
#include "model/parameters/Parameter.h"
#include "model/presets/Preset.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace tarvik {

namespace {

constexpr const char* kValueKeptFormat =
    "%s stands in for a plug-in or module type that is missing here and keeps the values the patch saved: "
    "\"%s\" was not changed.";

// The same number as read: NaN equal to NaN, -0 not equal to 0.
bool sameNumber(double a, double b)
{
    // With == alone a NaN would differ from itself, so an untouched NaN would count as changed and
    // its saved value would be dropped.
    return (a == b && std::signbit(a) == std::signbit(b)) || (std::isnan(a) && std::isnan(b));
}

} // namespace

void StandInModule::keepSavedAttributes(const Parameter& p, const Attributes& saved)
{
    attributes_.insert_or_assign(
        p.getId(), Kept{saved, Built{p.getUserMin(), p.getUserMax(), p.isLockedForRandom(), p.getMutationFactor()}});
}

StandInModule::Attributes StandInModule::savedAttributes(const Parameter& p) const
{
    Attributes out;
    const auto it = attributes_.find(p.getId());
    if (it == attributes_.end())
        return out;
    const Built& built = it->second.built;
    const Attributes& saved = it->second.saved;
    // With 0 as built and 0.25 saved, a minimum still at 0 yields 0.25; once it is set to 0.5 the
    // field stays empty.
    if (sameNumber(built.userMin, p.getUserMin()))
        out.userMin = saved.userMin;
    if (sameNumber(built.userMax, p.getUserMax()))
        out.userMax = saved.userMax;
    if (built.lockedForRandom == p.isLockedForRandom())
        out.lockedForRandom = saved.lockedForRandom;
    if (sameNumber(built.mutationFactor, p.getMutationFactor()))
        out.mutationFactor = saved.mutationFactor;
    return out;
}

StandInModule::~StandInModule()
{
    // The parameters outlive this part of the module.
    if (!heldModule_)
        return;
    std::vector<Parameter*> parameters;
    heldModule_->getParameters(parameters);
    for (Parameter* p : parameters)
        p->holdValue(nullptr);
}

bool StandInModule::holds(const Parameter& p) const
{
    // presets_ is read when a parameter is held, so keepSavedPresets must come before holdValues
    // for negative ids to be held.
    return p.getId() >= 0 || (presets_ && Preset::keepsId(p.getId()));
}

void StandInModule::holdValues(Nodlet& module)
{
    // Must precede the loop: holdNewParameter does nothing while this is null.
    heldModule_ = &module;
    std::vector<Parameter*> parameters;
    module.getParameters(parameters);
    for (Parameter* p : parameters)
        holdNewParameter(*p);
}

void StandInModule::holdNewParameter(Parameter& p)
{
    if (heldModule_ && holds(p))
        p.holdValue(this);
}

std::string StandInModule::valueKeptText(const std::string& module, const std::string& parameter)
{
    char text[sizeof(InstanceEvent::text) + sizeof(InstanceEvent::text2)];
    std::snprintf(text, sizeof text, kValueKeptFormat, module.c_str(), parameter.c_str());
    return text;
}

// When several threads refuse at once, exchange gives false to just one of them, and that one
// sends the message.
void StandInModule::valueRefused(Parameter& parameter) noexcept
{
    // Once a module: a link or a controller refuses every block.
    if (!heldModule_ || refusalTold_.exchange(true, std::memory_order_acq_rel))
        return;
    NodletContext* context = heldModule_->getContext();
    if (!context)
        return;
    // Any thread: the text is made in place, the event queued as it is.
    char text[sizeof(InstanceEvent::text) + sizeof(InstanceEvent::text2)];
    std::snprintf(text, sizeof text, kValueKeptFormat, heldModule_->getName().c_str(),
                  parameter.getName().c_str());
    InstanceEvent event(InstanceEvent::ErrorMessage, heldModule_->uidRef());
    event.setLongText(text);
    context->pushEvent(InstanceEvent::ErrorMessage, &event);
}

} // namespace tarvik
