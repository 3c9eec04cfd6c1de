/*
 * Holds saved parameter attributes in one map per attribute until the parameters exist. addSaved
 * sorts each item into its map by name, and applyLateParameters later plays the maps onto the
 * owner's parameters and empties them, so a second call has nothing to apply.
 */
#include "hosts/common/LateParameters.h"

#include "model/parameters/Parameter.h"
#include "model/parameters/ParameterSource.h"
#include "util/StringTools.h"

namespace tarvik {

void LateParameters::applyLateParameters(ParameterSource& owner, bool applyValues)
{
    auto each = [&owner](const auto& map, auto&& apply) {
        for (const auto& [id, value] : map)
            if (Parameter* p = owner.getParameter(id))
                apply(*p, value);
    };
    // With an old range of 0..1 and a saved one of 2..3, a minimum of 2 can be refused while the
    // maximum is still 1. Once the maximum is 3, the second pass sets it.
    each(userMins, [](Parameter& p, double v) { p.setUserMin(v); });
    each(userMaxs, [](Parameter& p, double v) { p.setUserMax(v); });
    each(userMins, [](Parameter& p, double v) { p.setUserMin(v); });
    // Values come after the ranges, so they meet the restored limits.
    if (applyValues)
        each(values, [&owner](Parameter& p, const std::string& text) {
            p.setValue(text);
            owner.fireParameterUpdate(&p, true);
        });
    each(lockedForRandom, [](Parameter& p, bool v) { p.setLockedForRandom(v); });
    each(mutationFactors, [](Parameter& p, double v) { p.setMutationFactor(v); });
    clearLateParameters();
}

void LateParameters::addSaved(int32_t id, const std::string& attribute, const std::string& text)
{
    // The limit counts per map. A known id passes even when its map is full, but emplace then
    // keeps the first entry.
    auto room = [id](const auto& map) { return map.size() < kMaxIds || map.count(id) != 0; };
    auto number = [&text] {
        double value = 0.0;
        return PStringToStoredDouble(text, value) ? value : 0.0;
    };
    if (attribute == "value" && room(values))
        addValue(id, text);
    else if (attribute == "userMin" && room(userMins))
        addUserMin(id, number());
    else if (attribute == "userMax" && room(userMaxs))
        addUserMax(id, number());
    else if (attribute == "mutationFactor" && room(mutationFactors))
        addMutationFactor(id, number());
    else if (attribute == "lockedForRandom" && room(lockedForRandom))
        addLockedForRandom(id, text);
}

void LateParameters::clearLateParameters()
{
    userMins.clear();
    userMaxs.clear();
    lockedForRandom.clear();
    mutationFactors.clear();
    values.clear();
}

bool LateParameters::lateParametersEmpty() const
{
    return userMins.empty() && userMaxs.empty() && lockedForRandom.empty() && mutationFactors.empty() &&
           values.empty();
}

} // namespace tarvik
