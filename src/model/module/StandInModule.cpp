#include "model/module/StandInModule.h"

#include "model/parameters/Parameter.h"

#include <cmath>

namespace tarvik {

namespace {

// The same number as read: NaN equal to NaN, -0 not equal to 0.
bool sameNumber(double a, double b)
{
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

} // namespace tarvik
