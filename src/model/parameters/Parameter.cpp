/*
 * Holds one value as text, real, integer or bool, chosen by the constructor, and converts between
 * that form and the type a caller asks for. Getters and setters switch on type_; for text with a
 * choice list, numbers stand for positions in the list. setValue first asks refusesValue, then
 * replaces one atomic or one shared text; the relaxed accesses make each such store whole but give
 * no order between fields. The user range is the scale for normalized positions and the limit for
 * increment and decrement, while setValue does not clamp to it.
 */
#include "model/parameters/Parameter.h"

#include "model/parameters/ParameterScale.h"
#include "model/parameters/ParameterSource.h"
#include "model/parameters/ParameterThresholds.h"
#include "util/Log.h"
#include "util/StringTools.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tarvik {

using namespace parameter_thresholds;

// The rounding mode is kept in ParameterScale and not in a parameter, so setting it applies to the
// whole class. initCommon reads it again for each new parameter.
void Parameter::readRoundBehaviour()
{
    ParameterScale::readRoundBehaviour();
}

void Parameter::setRoundBehaviour(bool roundToNearest)
{
    ParameterScale::setRoundBehaviour(roundToNearest);
}

bool Parameter::roundsToNearest()
{
    return ParameterScale::roundsToNearest();
}

int32_t Parameter::toInteger(double x)
{
    return ParameterScale::toInteger(x);
}

// Shared tail of the constructors, which set the value and range of their own type first. choices_
// must get a list, even an empty one, because readers dereference the snapshot without a null
// check.
void Parameter::initCommon(ParameterSource* owner, int id, const std::string& name, int type,
                           int guiKind)
{
    id_ = id;
    owner_ = owner;
    assignName(name);
    type_ = type;
    guiKind_ = guiKind;
    choices_.store(std::make_shared<const std::vector<std::string>>());
    // Only the text constructor has stored a text by now, and it must not be overwritten; the
    // others get an empty one so that getStringValue can dereference it.
    if (!text_.load())
        text_.store(std::make_shared<const std::string>());
    readRoundBehaviour();
    ownerModule_ = owner ? owner->asNodlet() : nullptr;
}

// The text is stored before initCommon, which fills text_ only while it is null. One flag sets
// both visible_ and remote_.
Parameter::Parameter(ParameterSource* owner, int id, const std::string& name,
                     const std::string& value, int guiKind, bool flag)
{
    text_.store(std::make_shared<const std::string>(value));
    defaultText_ = value;
    visible_ = remote_ = flag;
    lockedForRandom_ = true;
    mutationFactor_ = defaultMutationFactor_ = 0.0;
    initCommon(owner, id, name, StringType, guiKind);
}

// The user range starts as the full range and is also kept as the default one. The value is stored
// as given, without a check against minimum and maximum.
Parameter::Parameter(ParameterSource* owner, int id, const std::string& name, double value,
                     double minimum, double maximum, double step, int guiKind, bool flag,
                     const std::string& unit, uint16_t decimals, int curve)
{
    realValue_.store(value, std::memory_order_relaxed);
    minimum_ = minimum;
    maximum_ = maximum;
    step_ = step;
    userMin_.store(minimum, std::memory_order_relaxed);
    userMax_.store(maximum, std::memory_order_relaxed);
    defaultUserMin_ = minimum;
    defaultUserMax_ = maximum;
    visible_ = remote_ = flag;
    unit_ = unit;
    decimals_ = decimals;
    // With 3 decimals this writes "%.3f": the doubled percent sign prints one, and %d takes the
    // number.
    std::snprintf(format_, sizeof format_, "%%.%df", static_cast<int>(decimals));
    curve_ = curve;
    defaultText_ = ParameterScale::realText(value, false);
    initCommon(owner, id, name, RealType, guiKind);
}

Parameter::Parameter(ParameterSource* owner, int id, const std::string& name, int value,
                     int guiKind, const std::string& unit, int minimum, int maximum, int curve)
{
    intValue_.store(value, std::memory_order_relaxed);
    minimum_ = minimum;
    maximum_ = maximum;
    step_ = 1.0;
    userMin_.store(minimum, std::memory_order_relaxed);
    userMax_.store(maximum, std::memory_order_relaxed);
    defaultUserMin_ = minimum;
    defaultUserMax_ = maximum;
    visible_ = remote_ = true;
    unit_ = unit;
    curve_ = curve;
    defaultText_ = ParameterScale::integerText(value);
    initCommon(owner, id, name, IntType, guiKind);
}

Parameter::Parameter(ParameterSource* owner, int id, const std::string& name, bool value,
                     int guiKind, bool flag)
{
    boolValue_.store(value, std::memory_order_relaxed);
    minimum_ = 0.0;
    maximum_ = 1.0;
    step_ = 1.0;
    userMin_.store(0.0, std::memory_order_relaxed);
    userMax_.store(1.0, std::memory_order_relaxed);
    defaultUserMin_ = 0.0;
    defaultUserMax_ = 1.0;
    visible_ = remote_ = flag;
    defaultText_ = value ? "1" : "0";
    initCommon(owner, id, name, BoolType, guiKind);
}

Parameter::~Parameter() = default;

void Parameter::storeText(const std::string& text)
{
    // Puts a new string in place instead of editing the old one, so a reader that holds a snapshot
    // keeps an unchanged text until it lets go.
    text_.store(std::make_shared<const std::string>(text));
}

void Parameter::storeChoices(std::vector<std::string> choices)
{
    choices_.store(std::make_shared<const std::vector<std::string>>(std::move(choices)));
}

// Finds the current text in the list by exact comparison. With equal entries the first wins, and
// -1 means the text is not in the list, also when the list is empty. Both snapshots are held
// locally so that neither can be freed during the search.
int Parameter::currentChoiceIndex() const
{
    TextPtr text = textSnapshot();
    ChoicesPtr choices = choicesSnapshot();
    auto it = std::find(choices->begin(), choices->end(), *text);
    return it == choices->end() ? -1 : static_cast<int>(it - choices->begin());
}

int Parameter::getType() const { return type_; }
int Parameter::getGUIKind() const { return guiKind_; }
void Parameter::setGUIKind(int kind) { guiKind_ = kind; }
bool Parameter::isVisible() const { return visible_; }
bool Parameter::getState() const { return state_.load(std::memory_order_relaxed); }
void Parameter::setState(bool state) { state_.store(state, std::memory_order_relaxed); }
bool Parameter::isSaveable() const { return saveable_; }
void Parameter::setSaveable(bool saveable) { saveable_ = saveable; }
bool Parameter::isRemote() const { return remote_; }
void Parameter::setRemote(bool remote) { remote_ = remote; }

// The result tells whether the type is known, not whether out was written: a choice whose text is
// not in the list returns true and leaves out as the caller set it. Give out a starting value
// before the call.
bool Parameter::getValue(int& out) const
{
    switch (type_) {
    case RealType:
        out = toInteger(rawReal());
        return true;
    case StringType:
        if (isChoice()) {
            int index = currentChoiceIndex();
            if (index >= 0)
                out = index;
        } else {
            out = ParameterScale::parseInteger(*textSnapshot());
        }
        return true;
    case BoolType:
        out = rawBool() ? 1 : 0;
        return true;
    case IntType:
        out = rawInt();
        return true;
    default:
        return false;
    }
}

bool Parameter::getValue(float& out) const
{
    // Seeded from out, so that where the double version writes nothing the caller gets its own
    // number back.
    double value = out;
    bool result = getValue(value);
    if (result)
        out = static_cast<float>(value);
    return result;
}

bool Parameter::getValue(double& out) const
{
    switch (type_) {
    case RealType:
        out = rawReal();
        return true;
    case StringType:
        if (isChoice()) {
            int index = currentChoiceIndex();
            if (index >= 0)
                out = index;
        } else {
            TextPtr text = textSnapshot();
            double value = 0.0;
            if (PStringToDouble(text->c_str(), value))
                out = value;
            else
                Log::error("Parameter(%d)::getValue PStringToDouble error:%s", id_, text->c_str());
        }
        return true;
    case BoolType:
        out = rawBool() ? 1.0 : 0.0;
        return true;
    case IntType:
        out = rawInt();
        return true;
    default:
        return false;
    }
}

bool Parameter::getValue(bool& out) const
{
    switch (type_) {
    case RealType:
        out = rawReal() >= kBoolThreshold;
        return true;
    case StringType: {
        TextPtr text = textSnapshot();
        // Just these two spellings mean false; an empty text, "False" or "0.0" reads as true.
        out = !(*text == "0" || *text == "false");
        return true;
    }
    case BoolType:
        out = rawBool();
        return true;
    case IntType:
        out = rawInt() != 0;
        return true;
    default:
        return false;
    }
}

std::string Parameter::getStringValue() const
{
    return *textSnapshot();
}

// For a choice held as a number this gives the entry, not its index. With the entries Low, Mid and
// High, a stored 1 gives Mid; a stored 7 is past the list and falls through to the number text.
bool Parameter::getValueText(std::string& out) const
{
    switch (type_) {
    case RealType: {
        double value = rawReal();
        if (decimals_ > 0) {
            out = ParameterScale::realText(value, false);
            return true;
        }
        // The sign is tested before rounding: -0.3 could round to 0 and would then show the first
        // entry.
        if (isChoice() && value >= 0.0) {
            ChoicesPtr choices = choicesSnapshot();
            int32_t index = toInteger(value);
            if (index >= 0 && static_cast<std::size_t>(index) < choices->size()) {
                out = (*choices)[static_cast<std::size_t>(index)];
                return true;
            }
        }
        out = ParameterScale::integerText(toInteger(value));
        return true;
    }
    case StringType:
        out = *textSnapshot();
        return true;
    case BoolType:
        out = rawBool() ? "1" : "0";
        return true;
    case IntType: {
        int32_t value = rawInt();
        if (isChoice() && value >= 0) {
            ChoicesPtr choices = choicesSnapshot();
            if (static_cast<std::size_t>(value) < choices->size()) {
                out = (*choices)[static_cast<std::size_t>(value)];
                return true;
            }
        }
        out = ParameterScale::integerText(value);
        return true;
    }
    default:
        return false;
    }
}

// Differs from getValueText in leaving the choice list aside: a number stays a number, so an index
// is written as such.
bool Parameter::getValueString(std::string& out) const
{
    switch (type_) {
    case RealType:
        out = ParameterScale::realText(rawReal(), true);
        return true;
    case StringType:
        out = *textSnapshot();
        return true;
    case BoolType:
        out = rawBool() ? "1" : "0";
        return true;
    case IntType:
        out = ParameterScale::integerText(rawInt());
        return true;
    default:
        return false;
    }
}

// An index outside the list changes nothing and logs nothing. For reals and integers the number
// goes in as given, even outside the user range.
void Parameter::setValue(int value)
{
    if (refusesValue())
        return;
    switch (type_) {
    case RealType:
        realValue_.store(value, std::memory_order_relaxed);
        break;
    case StringType:
        if (isChoice()) {
            ChoicesPtr choices = choicesSnapshot();
            if (value >= 0 && static_cast<std::size_t>(value) < choices->size())
                storeText((*choices)[static_cast<std::size_t>(value)]);
        } else {
            storeText(ParameterScale::integerText(value));
        }
        break;
    case BoolType:
        boolValue_.store(value != 0, std::memory_order_relaxed);
        break;
    case IntType:
        intValue_.store(value, std::memory_order_relaxed);
        break;
    default:
        break;
    }
}

// Text that does not fit a real, a choice or a bool is dropped and the old value stays. A real
// that fails to parse and an unlisted choice are logged, while a bool silently ignores whatever is
// not one of its four spellings.
void Parameter::setValue(const std::string& value)
{
    if (refusesValue())
        return;
    switch (type_) {
    case RealType: {
        double parsed = 0.0;
        if (PStringToStoredDouble(value, parsed))
            realValue_.store(parsed, std::memory_order_relaxed);
        else
            Log::error("Parameter::setValue.str PStringToDouble error");
        break;
    }
    case StringType:
        if (isChoice()) {
            ChoicesPtr choices = choicesSnapshot();
            if (std::find(choices->begin(), choices->end(), value) != choices->end())
                storeText(value);
            else
                Log::error("Parameter::setValue.str choice isn't there: %s", value.c_str());
        } else {
            storeText(value);
        }
        break;
    case BoolType:
        if (value == "true" || value == "1")
            boolValue_.store(true, std::memory_order_relaxed);
        else if (value == "false" || value == "0")
            boolValue_.store(false, std::memory_order_relaxed);
        break;
    case IntType:
        intValue_.store(ParameterScale::parseInteger(value), std::memory_order_relaxed);
        break;
    default:
        break;
    }
}

void Parameter::setValue(bool value)
{
    if (refusesValue())
        return;
    switch (type_) {
    case RealType:
        realValue_.store(value ? 1.0 : 0.0, std::memory_order_relaxed);
        break;
    case StringType:
        if (isChoice()) {
            ChoicesPtr choices = choicesSnapshot();
            // True takes the first entry and false the last; an empty list has neither, and
            // front() or back() on it would be undefined.
            if (!choices->empty())
                storeText(value ? choices->front() : choices->back());
        } else {
            storeText(value ? "1" : "0");
        }
        break;
    case BoolType:
        boolValue_.store(value, std::memory_order_relaxed);
        break;
    case IntType:
        intValue_.store(value ? 1 : 0, std::memory_order_relaxed);
        break;
    default:
        break;
    }
}

void Parameter::setValue(float value)
{
    setValue(static_cast<double>(value));
}

void Parameter::setValue(double value)
{
    if (refusesValue())
        return;
    switch (type_) {
    case RealType:
        realValue_.store(value, std::memory_order_relaxed);
        break;
    case StringType:
        if (isChoice()) {
            // A negative index taken as unsigned is past every list.
            auto index = static_cast<uint32_t>(toInteger(value));
            ChoicesPtr choices = choicesSnapshot();
            if (index < choices->size())
                storeText((*choices)[index]);
        } else {
            storeText(ParameterScale::realText(value, false));
        }
        break;
    case BoolType:
        // The comparison is strict, so a value equal to the threshold stores false; a trigger has
        // a threshold of its own.
        boolValue_.store(value > (trigger_ ? kTriggerSetThreshold : kBoolThreshold),
                         std::memory_order_relaxed);
        break;
    case IntType:
        intValue_.store(toInteger(value), std::memory_order_relaxed);
        break;
    default:
        break;
    }
}

void Parameter::setValueStepUp(double value, int)
{
    setValue(value);
}

void Parameter::setValueStepDown(double value, int)
{
    setValue(value);
}

// Turns a position into a value over the user range, the same bounds positionFor reads, so moving
// a user bound changes what a given position means.
bool Parameter::denormalize(double& out, double position) const
{
    return ParameterScale::valueAt(curve_, userMin_.load(std::memory_order_relaxed),
                                   userMax_.load(std::memory_order_relaxed), position, out);
}

bool Parameter::extraFlagA() const { return false; }
bool Parameter::extraFlagB() const { return false; }

double Parameter::positionFor(double value) const
{
    return ParameterScale::positionOf(curve_, userMin_.load(std::memory_order_relaxed),
                                      userMax_.load(std::memory_order_relaxed), value);
}

// Reals follow the curve, integers use the linear scale. A text without a choice list has no
// position and gives 0.
double Parameter::getNormalizedValue() const
{
    switch (type_) {
    case RealType:
        return positionFor(rawReal());
    case IntType:
        return ParameterScale::linearPosition(userMin_.load(std::memory_order_relaxed),
                                              userMax_.load(std::memory_order_relaxed), rawInt());
    case BoolType:
        return rawBool() ? 1.0 : 0.0;
    case StringType:
        if (!isChoice())
            return 0.0;
        return ParameterScale::choicePosition(currentChoiceIndex(), choicesSnapshot()->size());
    default:
        return 0.0;
    }
}

uint16_t Parameter::getDecimals() const { return decimals_; }
double Parameter::getMin() const { return minimum_; }
double Parameter::getMax() const { return maximum_; }
double Parameter::getStep() const { return step_; }
double Parameter::getUserMin() const { return userMin_.load(std::memory_order_relaxed); }
double Parameter::getUserMax() const { return userMax_.load(std::memory_order_relaxed); }

bool Parameter::setUserMin(double x)
{
    // Negating the whole test refuses NaN as well. The new minimum must lie below maximum_ but may
    // equal the user maximum.
    if (!(minimum_ <= x && x < maximum_ && x <= getUserMax()))
        return false;
    // Read before the bound moves, since the position is measured against it. On a linear scale of
    // 0 to 10, a real value of 2 sits at 0.2; a new minimum of 4 leaves it outside, so it goes to
    // 4 + 0.2 * 6 = 5.2. A value still inside is not touched.
    const double position = getNormalizedValue();
    userMin_.store(x, std::memory_order_relaxed);
    double moved = 0.0;
    if (type_ == RealType) {
        if (rawReal() < x && denormalize(moved, position))
            setValue(moved);
        return true;
    }
    if (type_ == IntType) {
        if (rawInt() < x && denormalize(moved, position))
            setValue(moved);
        return true;
    }
    return false;
}

bool Parameter::setUserMax(double x)
{
    if (!(minimum_ < x && x <= maximum_ && x >= getUserMin()))
        return false;
    // Same order as in setUserMin. On a linear scale of 0 to 10, a real value of 8 sits at 0.8;
    // lowering the maximum to 5 moves it to 4, while a value of 3 stays 3.
    const double position = getNormalizedValue();
    userMax_.store(x, std::memory_order_relaxed);
    double moved = 0.0;
    if (type_ == RealType) {
        if (rawReal() > x && denormalize(moved, position))
            setValue(moved);
        return true;
    }
    if (type_ == IntType) {
        if (rawInt() > x && denormalize(moved, position))
            setValue(moved);
        return true;
    }
    return false;
}

const std::string& Parameter::getUnit() const { return unit_; }
int Parameter::getCurve() const { return curve_; }
void Parameter::setLockedForRandom(bool locked) { lockedForRandom_ = locked; }
bool Parameter::isLockedForRandom() const { return lockedForRandom_; }
void Parameter::setMutationFactor(double factor) { mutationFactor_ = factor; }
double Parameter::getMutationFactor() const { return mutationFactor_; }
void Parameter::setTrigger(bool trigger) { trigger_ = trigger; }
bool Parameter::isTrigger() const { return trigger_; }
void Parameter::setVisible(bool visible) { visible_ = visible; }

// Changes only the stored defaults; the user range in use stays as it is.
void Parameter::setDefaultUserRange(double minimum, double maximum)
{
    defaultUserMin_ = minimum;
    defaultUserMax_ = maximum;
}

double Parameter::getDefaultUserMin() const { return defaultUserMin_; }
double Parameter::getDefaultUserMax() const { return defaultUserMax_; }
double Parameter::getDefaultMutationFactor() const { return defaultMutationFactor_; }
const std::string& Parameter::getDefaultText() const { return defaultText_; }
void Parameter::setDefaultText(const std::string& text) { defaultText_ = text; }

// Moves the hard maximum and pulls the user range along. A user maximum that stood at the old
// limit follows it, so 10 becomes 20 with x = 20, but a narrower 6 stays 6. With x = 5, a user
// minimum of 7 is past the end and falls back to minimum_. The current value is not adjusted.
void Parameter::setMax(double x)
{
    const double oldMax = maximum_;
    maximum_ = x;
    double umin = getUserMin();
    double umax = getUserMax();
    if (umax > x)
        umax = x;
    if (x < umin)
        umin = minimum_;
    if (umax == oldMax)
        umax = x;
    userMin_.store(umin, std::memory_order_relaxed);
    userMax_.store(umax, std::memory_order_relaxed);
    defaultUserMax_ = x;
}

// A user minimum at the old limit follows it: when the limit goes from 0 to -10, a user minimum of
// 0 becomes -10, while 2 stays 2. With x = 5, user bounds below 5 are raised to 5.
void Parameter::setMin(double x)
{
    const double oldMin = minimum_;
    minimum_ = x;
    double umin = getUserMin();
    double umax = getUserMax();
    if (umin < x)
        umin = x;
    if (umax < x)
        umax = x;
    if (umin == oldMin)
        umin = x;
    userMin_.store(umin, std::memory_order_relaxed);
    userMax_.store(umax, std::memory_order_relaxed);
    defaultUserMin_ = x;
}

bool Parameter::isChoice() const { return isChoice_.load(std::memory_order_relaxed); }

bool Parameter::hasProperty(const std::string& name) const
{
    return properties_.count(name) != 0;
}

bool Parameter::getProperty(const std::string& name, std::string& out) const
{
    auto it = properties_.find(name);
    if (it == properties_.end())
        return false;
    out = it->second;
    return true;
}

void Parameter::setProperty(const std::string& name, const std::string& text)
{
    properties_[name] = text;
}

void Parameter::copyPropertiesTo(Properties& out) const
{
    // insert keeps what out already holds: with equal names the caller's entry wins.
    out.insert(properties_.begin(), properties_.end());
}

void* Parameter::getAttachedObject(const std::string& name) const
{
    auto it = attachedObjects_.find(name);
    return it == attachedObjects_.end() ? nullptr : it->second;
}

// Only the pointer is stored. Replacing an entry does not delete the former object, and a void
// pointer carries no type, so whoever reads it must cast back to the type that was put in.
void Parameter::setAttachedObject(const std::string& name, void* object)
{
    attachedObjects_[name] = object;
}

void Parameter::copyAttachedObjectsTo(AttachedObjects& out) const
{
    out.insert(attachedObjects_.begin(), attachedObjects_.end());
}

// False tells the caller that no step was stored: the value is refused, is already at its end, or
// is a text without choices.
bool Parameter::increment(int steps)
{
    if (refusesValue())
        return false;
    switch (type_) {
    case RealType: {
        const double value = rawReal();
        const double umax = getUserMax();
        if (value >= umax)
            return false;
        // Stops at the user maximum: 9.5 plus 2 steps of 0.5 would be 10.5, and with a maximum of
        // 10 it stores 10.
        realValue_.store(std::min(value + steps * step_, umax), std::memory_order_relaxed);
        return true;
    }
    case StringType: {
        if (!isChoice())
            return false;
        ChoicesPtr choices = choicesSnapshot();
        if (choices->empty())
            return false;
        const int last = static_cast<int>(choices->size()) - 1;
        // A text missing from the list counts as the first entry, so the step starts from there.
        const int index = std::max(currentChoiceIndex(), 0);
        if (index >= last)
            return false;
        storeText((*choices)[ParameterScale::choiceStepped(index, steps, choices->size())]);
        return true;
    }
    case BoolType:
        if (rawBool())
            return false;
        boolValue_.store(true, std::memory_order_relaxed);
        return true;
    case IntType: {
        // Unlike reals, a step that would pass the user maximum is refused whole.
        const long long next = static_cast<long long>(rawInt()) + steps;
        // The sum is made in long long, as INT32_MAX + 1 would overflow an int; the second test
        // matters when the user maximum lies above that limit.
        if (next > getUserMax() || next > INT32_MAX)
            return false;
        intValue_.store(static_cast<int32_t>(next), std::memory_order_relaxed);
        return true;
    }
    default:
        return false;
    }
}

bool Parameter::decrement(int steps)
{
    if (refusesValue())
        return false;
    switch (type_) {
    case RealType: {
        const double value = rawReal();
        const double umin = getUserMin();
        if (value <= umin)
            return false;
        realValue_.store(std::max(value - steps * step_, umin), std::memory_order_relaxed);
        return true;
    }
    case StringType: {
        if (!isChoice())
            return false;
        ChoicesPtr choices = choicesSnapshot();
        if (choices->empty())
            return false;
        const int index = std::max(currentChoiceIndex(), 0);
        if (index <= 0)
            return false;
        // Widened before the sign changes, because the lowest int has no positive counterpart.
        storeText((*choices)[ParameterScale::choiceStepped(index, -static_cast<long long>(steps), choices->size())]);
        return true;
    }
    case BoolType:
        if (!rawBool())
            return false;
        boolValue_.store(false, std::memory_order_relaxed);
        return true;
    case IntType: {
        const long long next = static_cast<long long>(rawInt()) - steps;
        // As in increment, a step too far is refused whole: 3 less 5 with a minimum of 0 stays 3
        // and does not become 0.
        if (next < getUserMin() || next < INT32_MIN)
            return false;
        intValue_.store(static_cast<int32_t>(next), std::memory_order_relaxed);
        return true;
    }
    default:
        return false;
    }
}

// A null and an ownerless parameter both give an empty string, so equal results do not prove a
// common owner.
std::string ownerUID(const Parameter* p)
{
    ParameterSource* owner = p ? p->getOwner() : nullptr;
    return owner ? owner->getUID() : std::string();
}

// Identity is owner plus id, so two separate Parameter objects can count as the same one. Null
// equals nothing, not even null.
bool sameParameter(const Parameter* a, const Parameter* b)
{
    return a && b && a->getOwner() == b->getOwner() && a->getId() == b->getId();
}

} // namespace tarvik
