// Parameter members that compare two parameters and copy one onto another.
#include "model/parameters/Parameter.h"

#include "model/parameters/ParameterScale.h"
#include "model/parameters/ParameterThresholds.h"

#include <algorithm>
#include <cmath>

namespace tarvik {

using namespace parameter_thresholds;

bool Parameter::equals(Parameter* other) const
{
    if (!other || other->getId() != getId() || other->getType() != type_)
        return false;
    switch (type_) {
    case RealType: {
        double theirs = 0.0;
        other->getValue(theirs);
        const double mine = rawReal();
        // NaN compares unequal even to itself, so without the two tests a parameter holding NaN
        // would not equal itself.
        return mine == theirs || std::isnan(mine) || std::isnan(theirs);
    }
    case StringType: {
        std::string theirs;
        other->getValueText(theirs);
        return *textSnapshot() == theirs;
    }
    case BoolType: {
        bool theirs = false;
        other->getValue(theirs);
        return rawBool() == theirs;
    }
    case IntType: {
        int theirs = 0;
        other->getValue(theirs);
        return rawInt() == theirs;
    }
    default:
        return false;
    }
}

Parameter* Parameter::copyFrom(Parameter* source)
{
    // refusesValue comes last because it notifies the hold: a null source or a copy onto itself
    // returns without reporting a refused change.
    if (!source || source == this || refusesValue())
        return this;
    // Numbers travel by position, not by value, so both ends may have different ranges. With
    // linear curves, a source at 5 in 0..10 gives 0.5, which becomes 50 in a listener of 0..100.
    const double position = source->getNormalizedValue();
    switch (type_) {
    case RealType: {
        double value = 0.0;
        if (denormalize(value, position))
            realValue_.store(value, std::memory_order_relaxed);
        break;
    }
    case StringType:
        // A choice parameter following a number picks the entry at that position. Otherwise the
        // source's display text is taken as it is, even when it matches none of the choices.
        if (isChoice() && source->getType() != StringType) {
            ChoicesPtr choices = choicesSnapshot();
            if (choices->empty())
                break;
            storeText((*choices)[ParameterScale::choiceAt(position, choices->size())]);
        } else {
            std::string text;
            source->getValueText(text);
            storeText(text);
        }
        break;
    case BoolType:
        boolValue_.store(position >= (trigger_ ? kTriggerThreshold : kBoolThreshold),
                         std::memory_order_relaxed);
        break;
    case IntType: {
        double value = 0.0;
        if (denormalize(value, position))
            setValue(value);
        break;
    }
    default:
        break;
    }
    return this;
}

void Parameter::copyAttributesFrom(Parameter* source, bool withValue)
{
    if (!source || source == this)
        return;
    // The ranges are written directly rather than through setUserMin and setUserMax, which could
    // refuse a bound or move the value while only part of the new range is in place.
    minimum_ = source->getMin();
    maximum_ = source->getMax();
    userMin_.store(source->getUserMin(), std::memory_order_relaxed);
    userMax_.store(source->getUserMax(), std::memory_order_relaxed);
    lockedForRandom_ = source->isLockedForRandom();
    mutationFactor_ = source->getMutationFactor();
    std::vector<std::string> choices = source->getChoices();
    const bool hasChoices = !choices.empty();
    storeChoices(std::move(choices));
    isChoice_.store(hasChoices, std::memory_order_relaxed);
    // copyPropertiesTo keeps names already in the map, so a fresh map is filled and then swapped
    // in. Filling properties_ itself would merge the two sets and keep old texts.
    Properties properties;
    source->copyPropertiesTo(properties);
    properties_ = std::move(properties);
    AttachedObjects objects;
    source->copyAttachedObjectsTo(objects);
    attachedObjects_ = std::move(objects);
    // The hold guards the value alone; all attributes above have been taken over by now, even for
    // a held parameter.
    if (!withValue || refusesValue())
        return;
    switch (type_) {
    case RealType: {
        // The result of getValue is ignored, so the variable starts with the own value, which
        // remains if the call leaves it untouched.
        double value = rawReal();
        source->getValue(value);
        realValue_.store(value, std::memory_order_relaxed);
        break;
    }
    case StringType: {
        std::string text;
        source->getValueText(text);
        storeText(text);
        break;
    }
    case BoolType: {
        bool value = rawBool();
        source->getValue(value);
        boolValue_.store(value, std::memory_order_relaxed);
        break;
    }
    case IntType: {
        int value = rawInt();
        source->getValue(value);
        intValue_.store(value, std::memory_order_relaxed);
        break;
    }
    default:
        break;
    }
}

} // namespace tarvik
