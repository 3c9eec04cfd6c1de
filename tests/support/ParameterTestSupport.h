#pragma once
#include "model/parameters/Parameter.h"
#include "model/parameters/ParameterSource.h"

#include <string>
#include <vector>

namespace tarvik::test {

// Every parameterChanged call of every RecordingSource, as "UID:id", in order.
inline std::vector<std::string>& ownerJournal()
{
    static std::vector<std::string> journal;
    return journal;
}

// Every parameter the OSC reporter was handed, in order.
inline std::vector<Parameter*>& oscJournal()
{
    static std::vector<Parameter*> journal;
    return journal;
}

inline void recordOSC(Parameter* parameter)
{
    oscJournal().push_back(parameter);
}

class RecordingSource : public ParameterSource {
public:
    explicit RecordingSource(std::string uid) : uid_(std::move(uid)) {}

    std::string getUID() const override { return uid_; }
    void parameterChanged(int id, Parameter*) override
    {
        ownerJournal().push_back(uid_ + ":" + std::to_string(id));
    }
    void refreshParameterRange(Parameter* parameter) override
    {
        if (parameter)
            rangeRefreshes.push_back(parameter->getId());
        ParameterSource::refreshParameterRange(parameter);
    }

    Parameter* addReal(int id, double value, double minimum = 0.0, double maximum = 1.0,
                       double step = 0.01, int curve = Parameter::CurveLinear,
                       const std::string& unit = "x")
    {
        auto* p = new Parameter(this, id, "Real" + std::to_string(id), value, minimum, maximum,
                                step, 1, true, unit, 3, curve);
        addParameter(p);
        return p;
    }
    Parameter* addInt(int id, int value, int minimum, int maximum, int curve = Parameter::CurveLinear)
    {
        auto* p = new Parameter(this, id, "Int" + std::to_string(id), value, 3, "", minimum, maximum,
                                curve);
        addParameter(p);
        return p;
    }
    Parameter* addBool(int id, bool value)
    {
        auto* p = new Parameter(this, id, "Bool" + std::to_string(id), value, 2, true);
        addParameter(p);
        return p;
    }
    Parameter* addText(int id, const std::string& value, const std::vector<std::string>& choices = {})
    {
        auto* p = new Parameter(this, id, "Text" + std::to_string(id), value, 4, true);
        if (!choices.empty())
            p->addChoices(choices);
        addParameter(p);
        return p;
    }

    std::vector<int> rangeRefreshes;

private:
    std::string uid_;
};

// Clears both journals and installs the recording OSC reporter for a test.
class JournalScope {
public:
    JournalScope()
    {
        ownerJournal().clear();
        oscJournal().clear();
        ParameterSource::setOSCReporter(&recordOSC);
    }
    ~JournalScope() { ParameterSource::setOSCReporter(nullptr); }
};

inline double realOf(const Parameter* p)
{
    double v = -1.0;
    p->getValue(v);
    return v;
}

inline int intOf(const Parameter* p)
{
    int v = -1;
    p->getValue(v);
    return v;
}

inline bool boolOf(const Parameter* p)
{
    bool v = false;
    p->getValue(v);
    return v;
}

inline std::string textOf(const Parameter* p)
{
    std::string v;
    p->getValueText(v);
    return v;
}

} // namespace tarvik::test
