// Parameter members that convert between a parameter and its stored preset
// record (PresetValue).
#include "model/parameters/Parameter.h"

#include "model/parameters/ParameterScale.h"
#include "util/Log.h"
#include "util/StringTools.h"

namespace tarvik {

// A type outside the four cases returns false and leaves out as the caller passed it, so the
// result must be checked before the text is used.
bool Parameter::formatPresetValue(const PresetValue& record, std::string& out) const
{
    switch (type_) {
    case RealType:
        out = ParameterScale::realText(record.realValue, true);
        return true;
    case StringType:
        out = record.textValue;
        return true;
    case BoolType:
        // Written as 1 or 0, both of which setValueToBasic reads back.
        out.assign(1, record.boolValue ? '1' : '0');
        return true;
    case IntType:
        out = ParameterScale::integerText(record.intValue);
        return true;
    default:
        return false;
    }
}

// The reverse of formatPresetValue: text goes into the one record field that belongs to this
// parameter's type. The parameter itself stays as it is until applyPresetValue runs.
void Parameter::setValueToBasic(PresetValue& record, const std::string& text) const
{
    switch (type_) {
    case RealType: {
        double parsed = 0.0;
        if (PStringToDouble(text.c_str(), parsed))
            record.realValue = parsed;
        else
            Log::error("Parameter::setValueToBasic PStringToDouble error");
        break;
    }
    case StringType:
        record.textValue = text;
        break;
    case BoolType:
        // Matching is exact and case-sensitive; other text, such as "TRUE", leaves the record's
        // previous value standing.
        if (text == "true" || text == "1")
            record.boolValue = true;
        else if (text == "false" || text == "0")
            record.boolValue = false;
        break;
    case IntType:
        // Unlike the real and bool cases, text without a leading number does overwrite the field,
        // with 0.
        record.intValue = ParameterScale::parseInteger(text);
        break;
    default:
        break;
    }
}

void Parameter::applyPresetValue(const PresetValue& record, bool withValue)
{
    // A bound the record does not mark as set falls back to this parameter's own default, whatever
    // number the record holds for it.
    userMin_.store(record.userMinSet ? record.userMin : defaultUserMin_, std::memory_order_relaxed);
    userMax_.store(record.userMaxSet ? record.userMax : defaultUserMax_, std::memory_order_relaxed);
    lockedForRandom_ = record.lockedForRandom;
    mutationFactor_ = record.mutationFactor;
    // Limits, random lock and mutation factor are already applied here; only the value itself is
    // held back.
    if (!withValue || refusesValue())
        return;
    switch (type_) {
    case RealType:
        realValue_.store(record.realValue, std::memory_order_relaxed);
        break;
    case StringType:
        storeText(record.textValue);
        break;
    case BoolType:
        boolValue_.store(record.boolValue, std::memory_order_relaxed);
        break;
    case IntType:
        intValue_.store(record.intValue, std::memory_order_relaxed);
        break;
    default:
        break;
    }
}

void Parameter::storePresetValue(PresetValue& record, bool withValue) const
{
    record.userMin = getUserMin();
    // The flag means "differs from the default". With defaults 0 and 1 and a user range of 0 to
    // 0.5, only userMaxSet becomes true, and applyPresetValue takes the minimum from the default
    // again.
    record.userMinSet = record.userMin != getDefaultUserMin();
    record.userMax = getUserMax();
    record.userMaxSet = record.userMax != getDefaultUserMax();
    record.lockedForRandom = isLockedForRandom();
    record.mutationFactor = getMutationFactor();
    // Without this property the record keeps whatever saveable flag it already had.
    if (hasProperty("isMutableSaveable"))
        record.saveable = isSaveable();
    if (!withValue)
        return;
    switch (getType()) {
    case RealType:
        getValue(record.realValue);
        break;
    case StringType:
        getValueText(record.textValue);
        break;
    case BoolType:
        getValue(record.boolValue);
        break;
    case IntType:
        getValue(record.intValue);
        break;
    default:
        break;
    }
}

} // namespace tarvik
