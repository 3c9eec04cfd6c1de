/*
 * Implements a parameter whose value is that of a target parameter. Reads and attribute calls go
 * straight to target_, while the value setters go through the target's owner, which stores the
 * value and announces it from there. Registration puts the object into that owner's tables, so an
 * announcement of the target comes back to it as copyFrom. copyFrom writes only on a difference,
 * and this is what ends the circle. The target must exist for as long as the object is registered,
 * since unregistering reads its owner and id.
 */
#include "model/parameters/VirtualParameter.h"

#include "model/parameters/ParameterSource.h"

#include <cmath>

namespace tarvik {

namespace {

// Up to this difference two values count as equal. It absorbs the rounding of a trip through the
// normalised position, which would otherwise look like a change and be announced again.
constexpr double kCopyThreshold = 0.00001;
// Amplitude curves near silence move in tiny steps that still matter.
constexpr double kAmplitudeCopyThreshold = 0.0000001;

// The index is the kind number: "knob" is 14. A null keeps the place of a number without a name,
// so entries can be filled in or appended but not moved.
const char* const kGUIKindNames[] = {
    "nogui", "slider", "checkbox", "choice", "textbox", "textarea", "button",
    nullptr, nullptr, nullptr, "label", "led", nullptr, "largelabel",
    "knob", "verticalslider", "gateled", "switchbutton", "mediumlabel", "slidernotext",
};
constexpr int kGUIKindCount = static_cast<int>(sizeof kGUIKindNames / sizeof kGUIKindNames[0]);

} // namespace

VirtualParameter::VirtualParameter(ParameterSource* owner, int id, Parameter* target)
    : Parameter(owner, id, std::string(), false, 0, true), target_(target)
{
    if (target_) {
        guiKind_ = target_->getGUIKind();
        setTypeField(target_->getType());
        setName(target_->getName());
    }
    // Must come last: from here on an announcement of the target can reach this object through the
    // tables.
    registerWithTarget();
}

VirtualParameter::VirtualParameter(ParameterSource* owner, int id, Parameter* target,
                                   const std::string& displayName, int guiKind)
    : Parameter(owner, id, std::string(), false, 0, true), target_(target), guiKind_(guiKind)
{
    if (target_)
        setTypeField(target_->getType());
    assignName(displayName);
    registerWithTarget();
}

void VirtualParameter::registerWithTarget()
{
    ParameterSource* source = targetOwner();
    if (!source)
        return;
    const int targetId = target_->getId();
    source->addLink(targetId, this);
    source->addStateFollower(targetId, this);
    // unregisterFromTarget asks for the same property, so it has to read the same both times for
    // the entry to be taken out again.
    if (target_->hasProperty("isDynamicChoice"))
        source->addRangeFollower(targetId, this);
}

VirtualParameter::~VirtualParameter()
{
    unregisterFromTarget();
}

void VirtualParameter::unregisterFromTarget()
{
    if (ParameterSource* source = targetOwner()) {
        const int targetId = target_->getId();
        if (target_->hasProperty("isDynamicChoice"))
            source->removeRangeFollower(targetId, this);
        source->removeLink(targetId, this);
        source->removeStateFollower(targetId, this);
    }
}

void VirtualParameter::retarget(Parameter* target)
{
    if (!target || target == target_)
        return;
    // The old target_ names the tables to leave, so this must precede the assignment. Name, GUI
    // kind and type field are not taken over from the new target.
    unregisterFromTarget();
    target_ = target;
    registerWithTarget();
}

const char* VirtualParameter::guiKindName(int kind)
{
    return kind >= 0 && kind < kGUIKindCount ? kGUIKindNames[kind] : nullptr;
}

int VirtualParameter::guiKindFromName(const std::string& name)
{
    // The null test comes first because comparing a std::string with a null pointer is undefined.
    // An unknown name gives 0, the same answer as "nogui".
    for (int kind = 0; kind < kGUIKindCount; ++kind)
        if (kGUIKindNames[kind] && name == kGUIKindNames[kind])
            return kind;
    return 0;
}

// Sets and then announces from the target's owner, so the other listeners of the target follow
// too. For setValue(0.5f) the owner runs setParameterFloat and then fireParameterUpdate; the link
// leads back to this object's copyFrom, which compares the target with itself and stops. Without
// an owner the write is dropped.
template <class Setter>
void VirtualParameter::writeThroughOwner(Setter setter)
{
    ParameterSource* source = targetOwner();
    if (source && setter(source))
        source->fireParameterUpdate(target_, true);
}

int VirtualParameter::getGUIKind() const { return guiKind_; }
void VirtualParameter::setGUIKind(int kind) { guiKind_ = kind; }
// The value belongs to the target, so this answer is fixed and setSaveable has no effect.
bool VirtualParameter::isSaveable() const { return false; }
void VirtualParameter::setSaveable(bool) {}

void VirtualParameter::setValue(int value)
{
    writeThroughOwner([&](ParameterSource* s) { return s->setParameterInt(target_, value); });
}

void VirtualParameter::setValue(const std::string& value)
{
    writeThroughOwner([&](ParameterSource* s) { return s->setParameterString(target_, value); });
}

void VirtualParameter::setValue(bool value)
{
    writeThroughOwner([&](ParameterSource* s) { return s->setParameterBool(target_, value); });
}

void VirtualParameter::setValue(float value)
{
    writeThroughOwner([&](ParameterSource* s) { return s->setParameterFloat(target_, value); });
}

void VirtualParameter::setValue(double value)
{
    writeThroughOwner([&](ParameterSource* s) { return s->setParameterDouble(target_, value); });
}

// The value passed is the final one, not an increment. It is set plainly and then announced as a
// step, so the target's listeners move by their own step sizes instead of taking the value.
// stepListeners meets this object as the target's export and tells the target's owner there.
void VirtualParameter::setValueStepUp(double value, int steps)
{
    ParameterSource* source = targetOwner();
    if (source && source->setParameterDouble(target_, value))
        source->fireParameterStepUp(target_, steps);
}

void VirtualParameter::setValueStepDown(double value, int steps)
{
    ParameterSource* source = targetOwner();
    if (source && source->setParameterDouble(target_, value))
        source->fireParameterStepDown(target_, steps);
}

// Takes the source's value into the target, not into this object. When the source is the target
// itself, as after its own announcements, nothing differs and nothing is fired; when another
// parameter is linked to this one, the target changes and its listeners follow.
Parameter* VirtualParameter::copyFrom(Parameter* source)
{
    ParameterSource* owner = targetOwner();
    if (!source || source == this || !owner)
        return this;
    bool changed = false;
    // The qualified call asks the base class and not the override, which would forward to the
    // target.
    switch (Parameter::getType()) {
    case RealType: {
        double current = 0.0;
        double next = 0.0;
        target_->getValue(current);
        // Numbers travel as positions in the range, not as values: a source at 0.25 puts a linear
        // target from 0 to 200 at 50. A false result leaves the target as it is.
        if (!target_->denormalize(next, source->getNormalizedValue()))
            break;
        const double difference = std::fabs(next - current);
        const int curve = target_->getCurve();
        const bool amplitude = curve == CurveAmplitudeCube || curve == CurveDecibel;
        // A difference of 0.000002 is copied for the two amplitude curves and ignored for the
        // others.
        if (difference > kCopyThreshold || (amplitude && difference > kAmplitudeCopyThreshold))
            changed = owner->setParameterDouble(target_, next);
        break;
    }
    case StringType:
        // A source that is not a string picks the choice by its position; otherwise the texts are
        // compared and copied.
        if (target_->isChoice() && source->getType() != StringType) {
            double current = 0.0;
            double next = 0.0;
            target_->getValue(current);
            if (target_->denormalize(next, source->getNormalizedValue()) &&
                std::fabs(next - current) > kCopyThreshold)
                changed = owner->setParameterDouble(target_, next);
        } else {
            std::string mine;
            std::string theirs;
            target_->getValueText(mine);
            source->getValueText(theirs);
            if (mine != theirs)
                changed = owner->setParameterString(target_, theirs);
        }
        break;
    case BoolType: {
        bool mine = false;
        bool theirs = false;
        target_->getValue(mine);
        source->getValue(theirs);
        if (mine != theirs)
            changed = owner->setParameterBool(target_, theirs);
        break;
    }
    case IntType: {
        double position = 0.0;
        int current = 0;
        if (!target_->denormalize(position, source->getNormalizedValue()))
            break;
        const int next = toInteger(position);
        target_->getValue(current);
        // Compared after the conversion, so a source movement that ends on the same integer is not
        // announced.
        if (next != current)
            changed = owner->setParameterInt(target_, next);
        break;
    }
    default:
        break;
    }
    // This announcement is a walk of its own, finished before a walk that called copyFrom goes on.
    if (changed)
        owner->fireParameterUpdate(target_, true);
    return this;
}

// The forwarding methods use target_ unchecked, so an object built with a null target must get one
// through retarget before they are called.
int VirtualParameter::getType() const { return target_->getType(); }
bool VirtualParameter::isVisible() const { return target_->isVisible(); }
bool VirtualParameter::getState() const { return target_->getState(); }
// Goes to the target directly, not through its owner's setParameterState. That method calls the
// state followers, this object among them, and would come back here without end.
void VirtualParameter::setState(bool state) { target_->setState(state); }
bool VirtualParameter::isRemote() const { return target_->isRemote(); }
bool VirtualParameter::getValue(int& out) const { return target_->getValue(out); }
bool VirtualParameter::getValue(float& out) const { return target_->getValue(out); }
bool VirtualParameter::getValue(double& out) const { return target_->getValue(out); }
bool VirtualParameter::getValue(bool& out) const { return target_->getValue(out); }
std::string VirtualParameter::getStringValue() const { return target_->getStringValue(); }
bool VirtualParameter::getValueText(std::string& out) const { return target_->getValueText(out); }
bool VirtualParameter::getValueString(std::string& out) const { return target_->getValueString(out); }

bool VirtualParameter::formatPresetValue(const PresetValue& record, std::string& out) const
{
    return target_->formatPresetValue(record, out);
}

void VirtualParameter::setValueToBasic(PresetValue& record, const std::string& text) const
{
    target_->setValueToBasic(record, text);
}

bool VirtualParameter::denormalize(double& out, double position) const
{
    return target_->denormalize(out, position);
}

bool VirtualParameter::extraFlagA() const { return target_->extraFlagA(); }
bool VirtualParameter::extraFlagB() const { return target_->extraFlagB(); }
double VirtualParameter::getNormalizedValue() const { return target_->getNormalizedValue(); }
uint16_t VirtualParameter::getDecimals() const { return target_->getDecimals(); }
double VirtualParameter::getMin() const { return target_->getMin(); }
double VirtualParameter::getMax() const { return target_->getMax(); }
double VirtualParameter::getStep() const { return target_->getStep(); }
double VirtualParameter::getUserMin() const { return target_->getUserMin(); }
double VirtualParameter::getUserMax() const { return target_->getUserMax(); }
// The range, choice and property setters change the target itself, so its other exports show the
// change too. They bypass the target's owner, and nothing is announced from here, unlike in
// setValue.
bool VirtualParameter::setUserMin(double x) { return target_->setUserMin(x); }
bool VirtualParameter::setUserMax(double x) { return target_->setUserMax(x); }
std::vector<std::string> VirtualParameter::getChoices() const { return target_->getChoices(); }

void VirtualParameter::addChoices(const std::vector<std::string>& choices)
{
    target_->addChoices(choices);
}

bool VirtualParameter::addChoice(const std::string& choice) { return target_->addChoice(choice); }

bool VirtualParameter::insertChoice(const std::string& before, const std::string& choice)
{
    return target_->insertChoice(before, choice);
}

bool VirtualParameter::removeChoice(const std::string& choice) { return target_->removeChoice(choice); }
bool VirtualParameter::removeChoiceAt(unsigned index) { return target_->removeChoiceAt(index); }

void VirtualParameter::setChoiceAt(const std::string& choice, unsigned index)
{
    target_->setChoiceAt(choice, index);
}

void VirtualParameter::clearChoices() { target_->clearChoices(); }

void VirtualParameter::copyAttributesFrom(Parameter* source, bool withValue)
{
    target_->copyAttributesFrom(source, withValue);
}

// Even with withValue set, no announcement starts here; a caller that wants the listeners to
// follow has to fire one.
void VirtualParameter::applyPresetValue(const PresetValue& record, bool withValue)
{
    target_->applyPresetValue(record, withValue);
}

void VirtualParameter::storePresetValue(PresetValue& record, bool withValue) const
{
    target_->storePresetValue(record, withValue);
}

const std::string& VirtualParameter::getUnit() const { return target_->getUnit(); }
int VirtualParameter::getCurve() const { return target_->getCurve(); }
void VirtualParameter::setLockedForRandom(bool locked) { target_->setLockedForRandom(locked); }
bool VirtualParameter::isLockedForRandom() const { return target_->isLockedForRandom(); }
void VirtualParameter::setMutationFactor(double factor) { target_->setMutationFactor(factor); }
double VirtualParameter::getMutationFactor() const { return target_->getMutationFactor(); }
bool VirtualParameter::isTrigger() const { return target_->isTrigger(); }
void VirtualParameter::setVisible(bool visible) { target_->setVisible(visible); }
double VirtualParameter::getDefaultUserMin() const { return target_->getDefaultUserMin(); }
double VirtualParameter::getDefaultUserMax() const { return target_->getDefaultUserMax(); }
double VirtualParameter::getDefaultMutationFactor() const { return target_->getDefaultMutationFactor(); }
const std::string& VirtualParameter::getDefaultText() const { return target_->getDefaultText(); }
void VirtualParameter::setMax(double x) { target_->setMax(x); }
void VirtualParameter::setMin(double x) { target_->setMin(x); }
bool VirtualParameter::isChoice() const { return target_->isChoice(); }
bool VirtualParameter::hasProperty(const std::string& name) const { return target_->hasProperty(name); }

bool VirtualParameter::getProperty(const std::string& name, std::string& out) const
{
    return target_->getProperty(name, out);
}

void VirtualParameter::setProperty(const std::string& name, const std::string& text)
{
    target_->setProperty(name, text);
}

void VirtualParameter::copyPropertiesTo(Properties& out) const { target_->copyPropertiesTo(out); }

void* VirtualParameter::getAttachedObject(const std::string& name) const
{
    return target_->getAttachedObject(name);
}

void VirtualParameter::setAttachedObject(const std::string& name, void* object)
{
    target_->setAttachedObject(name, object);
}

void VirtualParameter::copyAttachedObjectsTo(AttachedObjects& out) const
{
    target_->copyAttachedObjectsTo(out);
}

// Moves the target and announces nothing from here. stepListeners needs the result: only on true
// does it read the value back and set it.
bool VirtualParameter::increment(int steps) { return target_->increment(steps); }
bool VirtualParameter::decrement(int steps) { return target_->decrement(steps); }

// Covers direct exports, in either order of the arguments. Two exports of the same target are no
// pair, nor are an export of an export and the innermost target.
bool isExportPair(Parameter* a, Parameter* b)
{
    auto* va = dynamic_cast<VirtualParameter*>(a);
    auto* vb = dynamic_cast<VirtualParameter*>(b);
    return (va && va->getTarget() == b) || (vb && vb->getTarget() == a);
}

} // namespace tarvik
