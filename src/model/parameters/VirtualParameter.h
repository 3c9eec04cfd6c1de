#pragma once
#include "model/parameters/Parameter.h"

#include <string>

namespace tarvik {

// A parameter of a group that stands for a parameter of a module inside it
// (its target, not owned, never changed). Reads and attribute changes go to the
// target; value writes go through the target's owner and are announced there,
// so the target's module reacts and the target's links follow. It keeps its
// own name, id, owner (the group) and GUI control kind, and is never saved as
// a plain parameter.
//
// Construction registers it with the target's owner as a link listener, a
// state follower and, for "isDynamicChoice" targets, a range follower;
// destruction undoes exactly those entries. The target must be non-null and
// outlive it (groups delete exports before the exported module).
//
// Threads: as Parameter and ParameterSource. Construction and destruction
// change the target owner's tables: GUI thread.
class VirtualParameter : public Parameter {
public:
    // Name, GUI kind and type from the target; the name is set with setName
    // (broadcast).
    VirtualParameter(ParameterSource* owner, int id, Parameter* target);
    // Own display name (not broadcast) and GUI kind; type from the target.
    VirtualParameter(ParameterSource* owner, int id, Parameter* target,
                     const std::string& displayName, int guiKind);
    ~VirtualParameter() override;

    Parameter* getTarget() const { return target_; }
    // Forwards to another parameter from now on (a plug-in host that made
    // its parameter again): leaves the old target's tables, joins the new
    // one's. GUI thread.
    void retarget(Parameter* target);

    // GUI kind names of the patch file's "GUI" attribute: null for kinds
    // without a name; an unknown name reads as 0.
    static const char* guiKindName(int kind);
    static int guiKindFromName(const std::string& name);

    using Parameter::setValue;

    int getGUIKind() const override;
    void setGUIKind(int kind) override;
    bool isSaveable() const override;
    void setSaveable(bool saveable) override;
    void setValue(int value) override;
    void setValue(const std::string& value) override;
    void setValue(bool value) override;
    void setValue(float value) override;
    void setValue(double value) override;
    void setValueStepUp(double value, int steps) override;
    void setValueStepDown(double value, int steps) override;
    Parameter* copyFrom(Parameter* source) override;

    int getType() const override;
    bool isVisible() const override;
    bool getState() const override;
    void setState(bool state) override;
    bool isRemote() const override;
    bool getValue(int& out) const override;
    bool getValue(float& out) const override;
    bool getValue(double& out) const override;
    bool getValue(bool& out) const override;
    std::string getStringValue() const override;
    bool getValueText(std::string& out) const override;
    bool getValueString(std::string& out) const override;
    bool formatPresetValue(const PresetValue& record, std::string& out) const override;
    void setValueToBasic(PresetValue& record, const std::string& text) const override;
    bool denormalize(double& out, double position) const override;
    bool extraFlagA() const override;
    bool extraFlagB() const override;
    double getNormalizedValue() const override;
    uint16_t getDecimals() const override;
    double getMin() const override;
    double getMax() const override;
    double getStep() const override;
    double getUserMin() const override;
    double getUserMax() const override;
    bool setUserMin(double x) override;
    bool setUserMax(double x) override;
    std::vector<std::string> getChoices() const override;
    void addChoices(const std::vector<std::string>& choices) override;
    bool addChoice(const std::string& choice) override;
    bool insertChoice(const std::string& before, const std::string& choice) override;
    bool removeChoice(const std::string& choice) override;
    bool removeChoiceAt(unsigned index) override;
    void setChoiceAt(const std::string& choice, unsigned index) override;
    void clearChoices() override;
    void copyAttributesFrom(Parameter* source, bool withValue) override;
    void applyPresetValue(const PresetValue& record, bool withValue) override;
    void storePresetValue(PresetValue& record, bool withValue) const override;
    const std::string& getUnit() const override;
    int getCurve() const override;
    void setLockedForRandom(bool locked) override;
    bool isLockedForRandom() const override;
    void setMutationFactor(double factor) override;
    double getMutationFactor() const override;
    bool isTrigger() const override;
    void setVisible(bool visible) override;
    double getDefaultUserMin() const override;
    double getDefaultUserMax() const override;
    double getDefaultMutationFactor() const override;
    const std::string& getDefaultText() const override;
    void setMax(double x) override;
    void setMin(double x) override;
    bool isChoice() const override;
    bool hasProperty(const std::string& name) const override;
    bool getProperty(const std::string& name, std::string& out) const override;
    void setProperty(const std::string& name, const std::string& text) override;
    void copyPropertiesTo(Properties& out) const override;
    void* getAttachedObject(const std::string& name) const override;
    void setAttachedObject(const std::string& name, void* object) override;
    void copyAttachedObjectsTo(AttachedObjects& out) const override;
    bool increment(int steps) override;
    bool decrement(int steps) override;

private:
    void registerWithTarget();
    void unregisterFromTarget();
    ParameterSource* targetOwner() const { return target_ ? target_->getOwner() : nullptr; }
    // Sets nothing when the target's owner refuses; announces otherwise.
    template <class Setter>
    void writeThroughOwner(Setter setter);

    Parameter* target_ = nullptr;
    int guiKind_ = 0;
};

// True when one of the two is an exported (virtual) parameter standing for the other.
bool isExportPair(Parameter* a, Parameter* b);

} // namespace tarvik
