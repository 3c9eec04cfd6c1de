#pragma once
#include "model/module/AtomicSnapshot.h"
#include "model/names/NamedObject.h"
#include "model/presets/PresetValue.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tarvik {

class Nodlet;
class Parameter;
class ParameterSource;

// What keeps a held parameter's value (Parameter::holdValue): told of every
// change refused. Any thread that sets values (GUI, OSC receive,
// processing): it must neither block nor allocate.
class ValueHold {
public:
    virtual void valueRefused(Parameter& parameter) noexcept = 0;

protected:
    ~ValueHold() = default;
};

// One named, typed value of a module (real, string, bool or int) with its hard
// range, the user's narrower range, a scaling curve for the normalized 0..1
// position, optional choice texts, a GUI control kind, flags, a property map
// and attached objects. Any parameter can be set or read as int, float,
// double, bool or text; the conversions follow the parameter's type.
//
// A parameter never notifies anybody: callers announce changes through the
// owner (ParameterSource::fireParameterUpdate).
//
// Threads:
// - value getters and setters (getValue, setValue, getStringValue,
//   getValueText, getValueString, getNormalizedValue, denormalize, copyFrom,
//   increment, decrement, getState, isChoice, getUserMin/Max): any thread
//   (GUI, OSC receive, processing). Numbers are relaxed atomics; the text
//   value and the choice list are immutable snapshots swapped atomically, so a
//   reader sees the old or the new text, never a torn one. Number setters
//   neither lock nor allocate; text and choice operations allocate.
// - everything else (construction, range and choice edits, properties,
//   attached objects, unit, defaults, flags other than state): GUI thread, or
//   while no other thread uses the parameter (module construction).
class Parameter : public NamedObject {
public:
    enum Type : int { RealType = 0, StringType = 1, BoolType = 2, IntType = 3 };
    enum Curve : int {
        CurveLinear = 0,
        CurveSquare = 1,
        CurveCube = 2,
        CurveFrequency = 3,
        CurveAmplitudeCube = 4,
        CurveDecibel = 5,
        CurveIntegerSteps = 6,
    };

    using Properties = std::map<std::string, std::string>;
    using AttachedObjects = std::map<std::string, void*>;

    // string: visible = remote = flag; locked for random; no range.
    Parameter(ParameterSource* owner, int id, const std::string& name, const std::string& value,
              int guiKind, bool flag);
    Parameter(ParameterSource* owner, int id, const std::string& name, const char* value,
              int guiKind, bool flag)
        : Parameter(owner, id, name, std::string(value ? value : ""), guiKind, flag)
    {
    }
    // real: user range = minimum..maximum; format "%.<decimals>f".
    Parameter(ParameterSource* owner, int id, const std::string& name, double value, double minimum,
              double maximum, double step, int guiKind, bool flag, const std::string& unit,
              uint16_t decimals, int curve);
    // int: step 1; visible, remote, state and saveable all on.
    Parameter(ParameterSource* owner, int id, const std::string& name, int value, int guiKind,
              const std::string& unit, int minimum, int maximum, int curve);
    // bool: range 0..1, step 1, curve 0.
    Parameter(ParameterSource* owner, int id, const std::string& name, bool value, int guiKind,
              bool flag);

    ~Parameter() override;

    Parameter(const Parameter&) = delete;
    Parameter& operator=(const Parameter&) = delete;

    // Process-wide rounding switch for every real-to-integer conversion: on
    // rounds to nearest (ties to even), off truncates toward zero.
    // readRoundBehaviour reads "Parameter.useRoundBehavior" (default 1) on its
    // first call only; every constructor calls it. setRoundBehaviour sets the
    // switch and counts as that first read. Any thread.
    static void readRoundBehaviour();
    static void setRoundBehaviour(bool roundToNearest);
    static bool roundsToNearest();
    // The real-to-integer conversion by the switch; NaN gives 0, values beyond
    // the 32-bit range are clamped.
    static int32_t toInteger(double x);

    ParameterSource* getOwner() const { return owner_; }
    // The owner as a module, found once at construction; null without owner.
    Nodlet* getOwnerModule() const { return ownerModule_; }

    virtual int getType() const;
    virtual int getGUIKind() const;
    // GUI thread: the patch reader sets the kind of a forwarding parameter.
    virtual void setGUIKind(int kind);
    virtual bool isVisible() const;
    virtual bool getState() const;
    virtual void setState(bool state);
    virtual bool isSaveable() const;
    virtual void setSaveable(bool saveable);
    virtual bool isRemote() const;
    virtual void setRemote(bool remote);

    virtual bool getValue(int& out) const;
    virtual bool getValue(float& out) const;
    virtual bool getValue(double& out) const;
    virtual bool getValue(bool& out) const;
    // The text field whatever the type (a copy of the current snapshot).
    virtual std::string getStringValue() const;
    // Display text (choice text for choice parameters, decimals for reals).
    virtual bool getValueText(std::string& out) const;
    // Saved text (reals with a forced "." decimal point).
    virtual bool getValueString(std::string& out) const;
    virtual bool formatPresetValue(const PresetValue& record, std::string& out) const;

    virtual void setValue(int value);
    virtual void setValue(const std::string& value);
    void setValue(const char* value) { setValue(std::string(value ? value : "")); }
    virtual void setValue(bool value);
    virtual void setValue(float value);
    virtual void setValue(double value);
    virtual void setValueStepUp(double value, int steps);
    virtual void setValueStepDown(double value, int steps);
    virtual void setValueToBasic(PresetValue& record, const std::string& text) const;

    // The value for a normalized position under the curve and user range;
    // false (out untouched) for an unknown curve.
    virtual bool denormalize(double& out, double position) const;
    virtual bool extraFlagA() const;
    virtual bool extraFlagB() const;
    virtual double getNormalizedValue() const;

    virtual uint16_t getDecimals() const;
    virtual double getMin() const;
    virtual double getMax() const;
    virtual double getStep() const;
    virtual double getUserMin() const;
    virtual double getUserMax() const;
    // Narrow the user range; a value outside the new range keeps its relative
    // position. Refused (false) outside the hard range or across the other end.
    virtual bool setUserMin(double x);
    virtual bool setUserMax(double x);

    // A copy of the choice texts.
    virtual std::vector<std::string> getChoices() const;
    virtual void addChoices(const std::vector<std::string>& choices);
    virtual bool addChoice(const std::string& choice);
    // Inserts before the first choice equal to `before` (at the end when empty).
    virtual bool insertChoice(const std::string& before, const std::string& choice);
    virtual bool removeChoice(const std::string& choice);
    virtual bool removeChoiceAt(unsigned index);
    virtual void setChoiceAt(const std::string& choice, unsigned index);
    virtual void clearChoices();

    int getId() const { return id_; }
    // Same id, same type and same value (reals equal or either NaN).
    virtual bool equals(Parameter* other) const;
    // The step of a parameter link: take the source's value (by position for
    // numbers). Returns this.
    virtual Parameter* copyFrom(Parameter* source);
    // Range, user range, lock, mutation factor, choices, properties and
    // attached objects; with value also the value.
    virtual void copyAttributesFrom(Parameter* source, bool withValue);
    virtual void applyPresetValue(const PresetValue& record, bool withValue);
    virtual void storePresetValue(PresetValue& record, bool withValue) const;

    virtual const std::string& getUnit() const;
    virtual int getCurve() const;
    virtual void setLockedForRandom(bool locked);
    virtual bool isLockedForRandom() const;
    virtual void setMutationFactor(double factor);
    virtual double getMutationFactor() const;
    virtual void setTrigger(bool trigger);
    virtual bool isTrigger() const;
    virtual void setVisible(bool visible);
    virtual void setDefaultUserRange(double minimum, double maximum);
    virtual double getDefaultUserMin() const;
    virtual double getDefaultUserMax() const;
    virtual double getDefaultMutationFactor() const;
    virtual const std::string& getDefaultText() const;
    virtual void setDefaultText(const std::string& text);
    virtual void setMax(double x);
    virtual void setMin(double x);
    virtual bool isChoice() const;

    virtual bool hasProperty(const std::string& name) const;
    virtual bool getProperty(const std::string& name, std::string& out) const;
    virtual void setProperty(const std::string& name, const std::string& text);
    // Inserts every pair; names already in the map keep their texts.
    virtual void copyPropertiesTo(Properties& out) const;
    virtual void* getAttachedObject(const std::string& name) const;
    virtual void setAttachedObject(const std::string& name, void* object);
    virtual void copyAttachedObjectsTo(AttachedObjects& out) const;

    // Move the value by n steps within the user range (choices by n entries);
    // false when already at the end.
    virtual bool increment(int steps);
    virtual bool decrement(int steps);

    // While a hold is set the value stays as it is: every value setter
    // (setValue, the steps, increment, decrement, copyFrom and the value of
    // applyPresetValue and copyAttributesFrom) changes nothing and tells the
    // hold instead. Null lets values change again. GUI thread; the hold
    // outlives the parameter or is cleared first.
    void holdValue(ValueHold* hold) { hold_.store(hold, std::memory_order_release); }
    bool isValueHeld() const { return hold_.load(std::memory_order_acquire) != nullptr; }

    // printf format of a real parameter ("%.3f" for 3 decimals; empty otherwise).
    const char* getFormat() const { return format_; }

protected:
    using TextPtr = std::shared_ptr<const std::string>;
    using ChoicesPtr = std::shared_ptr<const std::vector<std::string>>;

    TextPtr textSnapshot() const { return text_.load(); }
    void storeText(const std::string& text);
    ChoicesPtr choicesSnapshot() const { return choices_.load(); }
    void storeChoices(std::vector<std::string> choices);

    // Value fields are read directly here so that forwarding subclasses can
    // keep their own (unused) value apart from the target's.
    bool rawBool() const { return boolValue_.load(std::memory_order_relaxed); }
    int32_t rawInt() const { return intValue_.load(std::memory_order_relaxed); }
    double rawReal() const { return realValue_.load(std::memory_order_relaxed); }

    void setTypeField(int type) { type_ = type; }

    // True (and the hold told) when the value is held. Any thread.
    bool refusesValue()
    {
        ValueHold* hold = hold_.load(std::memory_order_acquire);
        if (!hold)
            return false;
        hold->valueRefused(*this);
        return true;
    }

private:
    void initCommon(ParameterSource* owner, int id, const std::string& name, int type, int guiKind);
    double positionFor(double value) const;
    // Index of the current text among the choices, -1 when absent.
    int currentChoiceIndex() const;

    int32_t id_ = 0;
    ParameterSource* owner_ = nullptr;

    std::atomic<bool> boolValue_{false};
    AtomicSnapshot<std::string> text_;
    std::atomic<int32_t> intValue_{0};
    std::atomic<double> realValue_{0.0};

    int32_t guiKind_ = 0;
    bool visible_ = false;
    bool remote_ = false;
    std::atomic<bool> state_{true};
    bool saveable_ = true;
    std::string unit_;
    uint16_t decimals_ = 0;
    char format_[32] = {};
    double minimum_ = 0.0;
    double maximum_ = 0.0;
    double step_ = 0.0;
    std::atomic<double> userMin_{0.0};
    std::atomic<double> userMax_{0.0};
    double defaultUserMin_ = 0.0;
    double defaultUserMax_ = 0.0;
    double mutationFactor_ = 0.1;
    double defaultMutationFactor_ = 0.1;
    int32_t type_ = RealType;
    int32_t curve_ = CurveLinear;
    AtomicSnapshot<std::vector<std::string>> choices_;
    bool lockedForRandom_ = false;
    bool trigger_ = false;
    std::atomic<bool> isChoice_{false};
    std::string defaultText_;
    Properties properties_;
    AttachedObjects attachedObjects_;
    Nodlet* ownerModule_ = nullptr;
    std::atomic<ValueHold*> hold_{nullptr};
};

// The unique id of the parameter's owner; empty without a parameter or owner.
std::string ownerUID(const Parameter* p);

// True for two parameters of one owner with one id.
bool sameParameter(const Parameter* a, const Parameter* b);

} // namespace tarvik
