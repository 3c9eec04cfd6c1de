/*
 * Holds one owner's parameters and carries each change along the links to parameters of other
 * owners. An announcement runs in two phases: the first follows the link snapshots depth first,
 * writes the listeners and collects them in a ParameterWalk; the second goes through that list,
 * calling parameterChanged and the OSC reporter. The set operations only store, so a caller sets
 * first and then fires. A listener is written through its own owner, because that owner holds the
 * next link table and may override the setters.
 */
#include "model/parameters/ParameterSource.h"

#include "model/parameters/Parameter.h"
#include "model/parameters/VirtualParameter.h"
#include "util/Log.h"

#include <cmath>
#include <cstdio>

namespace tarvik {

ParameterSource::~ParameterSource()
{
    // With null tables, a parameter that unregisters from this same owner while being deleted
    // returns early from removeLink and removeStateFollower, without copying a table.
    links_.store(nullptr);
    stateFollowers_.store(nullptr);
    for (auto& entry : parameters_)
        delete entry.second;
    parameters_.clear();
    rangeFollowers_.store(nullptr);
}

void ParameterSource::setOSCReporter(OSCReporter reporter)
{
    oscReporter_.store(reporter);
}

ParameterSource::OSCReporter ParameterSource::getOSCReporter()
{
    return oscReporter_.load();
}

void ParameterSource::report(Parameter* parameter)
{
    // One load serves both the test and the call, so a reporter cleared by another thread in
    // between cannot turn this into a call through null.
    if (OSCReporter reporter = getOSCReporter())
        reporter(parameter);
}

void ParameterSource::formatValue(Parameter* parameter, std::string& out)
{
    if (!parameter)
        return;
    const int curve = parameter->getCurve();
    if (curve == Parameter::CurveAmplitudeCube || curve == Parameter::CurveDecibel) {
        float value = 0.0f;
        parameter->getValue(value);
        // The logarithm has no finite value at zero and none below it, so these values get a fixed
        // text.
        if (value <= 0.0f) {
            out = "-oo dB";
            return;
        }
        const double decibels = 20.0 * std::log10(static_cast<double>(value));
        char buffer[64];
        // 0.5 gives "-6.021 dB" and 2.0 gives "+6.021 dB". The minus comes from the number itself;
        // the plus is added only above 1.0001, so 1.00005, which prints as 0.000, gets no sign.
        std::snprintf(buffer, sizeof buffer, value > 1.0001f ? "+%.3f dB" : "%.3f dB", decibels);
        out = buffer;
        return;
    }
    std::string text;
    parameter->getValueText(text);
    out = text + " " + parameter->getUnit();
}

namespace {

// The setters' one form: false without a parameter, else the change made.
template <class Change>
bool applyToParameter(Parameter* parameter, Change change)
{
    if (!parameter)
        return false;
    // The result of the change is not looked at: true says that there was a parameter, not that
    // its value moved, so a caller that announces on true also announces a repeated value.
    change(*parameter);
    return true;
}

} // namespace

bool ParameterSource::setParameterValue(int id, const std::string& text)
{
    return applyToParameter(getParameter(id), [&](Parameter& p) { p.setValue(text); });
}

bool ParameterSource::setParameterFloat(Parameter* parameter, float value)
{
    return applyToParameter(parameter, [&](Parameter& p) { p.setValue(value); });
}

bool ParameterSource::setParameterInt(Parameter* parameter, int value)
{
    return applyToParameter(parameter, [&](Parameter& p) { p.setValue(value); });
}

bool ParameterSource::setParameterDouble(Parameter* parameter, double value)
{
    return applyToParameter(parameter, [&](Parameter& p) { p.setValue(value); });
}

bool ParameterSource::setParameterString(Parameter* parameter, const std::string& value)
{
    return applyToParameter(parameter, [&](Parameter& p) { p.setValue(value); });
}

bool ParameterSource::setParameterBool(Parameter* parameter, bool value)
{
    return applyToParameter(parameter, [&](Parameter& p) { p.setValue(value); });
}

bool ParameterSource::copyParameterFrom(Parameter* parameter, Parameter* source)
{
    return applyToParameter(parameter, [&](Parameter& p) { p.copyFrom(source); });
}

// Alt1 and Alt2 differ from setParameterDouble in the method they reach: on a VirtualParameter,
// setValueStepUp and setValueStepDown make the target announce a step instead of a plain update.
bool ParameterSource::setParameterDoubleAlt1(Parameter* parameter, double value, int steps)
{
    return applyToParameter(parameter, [&](Parameter& p) { p.setValueStepUp(value, steps); });
}

bool ParameterSource::setParameterDoubleAlt2(Parameter* parameter, double value, int steps)
{
    return applyToParameter(parameter, [&](Parameter& p) { p.setValueStepDown(value, steps); });
}

// Recurses through the owner of each follower, so that overrides there run too, and ends where an
// id has no followers; the follower tables must therefore contain no ring. A follower without an
// owner is skipped.
void ParameterSource::setParameterState(Parameter* parameter, bool state)
{
    if (!parameter)
        return;
    parameter->setState(state);
    // The local pointer shares ownership of the snapshot, so the iterators below stay valid even
    // if a call in the loop changes the table.
    TablePtr followers = stateFollowers_.load();
    if (!followers)
        return;
    auto [begin, end] = followers->equal_range(parameter->getId());
    for (auto it = begin; it != end; ++it) {
        Parameter* follower = it->second;
        if (follower && follower->getOwner())
            follower->getOwner()->setParameterState(follower, state);
    }
}

void ParameterSource::refreshParameterRange(Parameter* parameter)
{
    if (!parameter)
        return;
    TablePtr followers = rangeFollowers_.load();
    if (!followers)
        return;
    auto [begin, end] = followers->equal_range(parameter->getId());
    for (auto it = begin; it != end; ++it) {
        Parameter* follower = it->second;
        if (follower && follower->getOwner())
            follower->getOwner()->refreshParameterRange(follower);
    }
}

Parameter* ParameterSource::getParameter(int id) const
{
    auto it = parameters_.find(id);
    return it == parameters_.end() ? nullptr : it->second;
}

bool ParameterSource::addParameter(Parameter* parameter)
{
    if (!parameter)
        return false;
    // emplace never replaces: with an id in use the first parameter stays, and the rejected one is
    // still the caller's to delete.
    return parameters_.emplace(parameter->getId(), parameter).second;
}

Parameter* ParameterSource::removeParameter(int id)
{
    auto it = parameters_.find(id);
    if (it == parameters_.end())
        return nullptr;
    Parameter* parameter = it->second;
    parameters_.erase(it);
    return parameter;
}

void ParameterSource::addEntry(AtomicSnapshot<Table>& table, int id, Parameter* parameter)
{
    // The lock covers load, copy and store. Without it two writers could copy the same snapshot,
    // and the later store would drop the entry of the earlier one.
    std::lock_guard<std::mutex> guard(tableWriteMutex_);
    TablePtr current = table.load();
    auto next = current ? std::make_shared<Table>(*current) : std::make_shared<Table>();
    // A multimap puts an equal key behind those already there, so the listeners of one id are
    // walked in the order they were added.
    next->emplace(id, parameter);
    table.store(std::move(next));
}

void ParameterSource::removeEntries(AtomicSnapshot<Table>& table, int id, Parameter* parameter)
{
    std::lock_guard<std::mutex> guard(tableWriteMutex_);
    TablePtr current = table.load();
    if (!current)
        return;
    auto next = std::make_shared<Table>(*current);
    bool changed = false;
    // The range must come from the copy, since erase accepts only iterators of its own container.
    // Erasing one entry leaves end valid, and going on after a match removes duplicates as well.
    auto [begin, end] = next->equal_range(id);
    for (auto it = begin; it != end;) {
        if (sameParameter(it->second, parameter)) {
            it = next->erase(it);
            changed = true;
        } else {
            ++it;
        }
    }
    if (changed)
        table.store(std::move(next));
}

void ParameterSource::addLink(int id, Parameter* listener)
{
    addEntry(links_, id, listener);
}

void ParameterSource::removeLink(int id, Parameter* listener)
{
    removeEntries(links_, id, listener);
}

void ParameterSource::addStateFollower(int id, Parameter* follower)
{
    addEntry(stateFollowers_, id, follower);
}

void ParameterSource::removeStateFollower(int id, Parameter* follower)
{
    removeEntries(stateFollowers_, id, follower);
}

void ParameterSource::getStateFollowers(int id, std::vector<Parameter*>& out) const
{
    TablePtr followers = stateFollowers_.load();
    if (!followers)
        return;
    auto [begin, end] = followers->equal_range(id);
    for (auto it = begin; it != end; ++it)
        out.push_back(it->second);
}

void ParameterSource::addRangeFollower(int id, Parameter* follower)
{
    addEntry(rangeFollowers_, id, follower);
}

void ParameterSource::removeRangeFollower(int id, Parameter* follower)
{
    removeEntries(rangeFollowers_, id, follower);
}

void ParameterSource::fireParameterUpdate(Parameter* parameter, bool tellOwner)
{
    if (!parameter)
        return;
    ParameterWalk reached;
    // The copies of this walk are done before the first owner is told, so parameterChanged finds
    // the linked parameters already written. A parameter reached on two paths is listed twice:
    // with links A to B, A to C and B to C, added in that order, the list is A, B, C, C, and the
    // owner of C is told twice.
    fireParameterUpdateQueued(parameter, reached);
    for (size_t i = 0; i < reached.size(); ++i) {
        Parameter* r = reached[i];
        // A false tellOwner silences only the starting parameter; its owner still hears of other
        // parameters of its own that the walk reached. The report below is made in either case.
        if (tellOwner || r != parameter) {
            if (ParameterSource* owner = r->getOwner())
                owner->parameterChanged(r->getId(), r);
        }
        report(r);
    }
}

void ParameterSource::fireParameterUpdateNoEcho(Parameter* parameter)
{
    if (!parameter)
        return;
    ParameterWalk reached;
    fireParameterUpdateQueued(parameter, reached);
    for (size_t i = 0; i < reached.size(); ++i) {
        Parameter* r = reached[i];
        if (ParameterSource* owner = r->getOwner())
            owner->parameterChanged(r->getId(), r);
        if (r != parameter)
            report(r);
    }
}

void ParameterSource::fireParameterUpdateQueued(Parameter* parameter,
                                                ParameterWalk& reached)
{
    if (!parameter)
        return;
    reached.push_back(parameter);
    TablePtr links = links_.load();
    if (!links)
        return;
    auto [begin, end] = links->equal_range(parameter->getId());
    for (auto it = begin; it != end; ++it) {
        Parameter* listener = it->second;
        if (!listener) {
            Log::error("fireParameterUpdateQueued failed!");
            continue;
        }
        ParameterSource* owner = listener->getOwner();
        // Without an owner there is no link table to follow, so the walk ends at this listener; it
        // is still listed and gets reported.
        if (!owner) {
            listener->copyFrom(parameter);
            reached.push_back(listener);
            continue;
        }
        owner->copyParameterFrom(listener, parameter);
        // Goes on whether or not the copy changed anything, and on the listener's owner, whose
        // table holds the next links.
        owner->fireParameterUpdateQueued(listener, reached);
    }
}

void ParameterSource::stepListeners(Parameter* parameter, int steps, bool up, bool first,
                                    ParameterWalk& reached)
{
    TablePtr links = links_.load();
    if (!links)
        return;
    auto [begin, end] = links->equal_range(parameter->getId());
    for (auto it = begin; it != end; ++it) {
        Parameter* listener = it->second;
        ParameterSource* owner = listener ? listener->getOwner() : nullptr;
        if (!owner)
            continue;
        // An export forwards increment to its target, here the very parameter that has just moved,
        // so stepping it would move the value twice.
        auto* exported = dynamic_cast<VirtualParameter*>(listener);
        if (exported && exported->getTarget() == parameter) {
            // The export of the stepped parameter: it already reads the new value.
            owner->copyParameterFrom(listener, parameter);
            if (ParameterSource* own = parameter->getOwner())
                own->parameterChanged(parameter->getId(), parameter);
        } else if (up ? listener->increment(steps) : listener->decrement(steps)) {
            // The condition above has already stepped the listener. Its value is read back and set
            // again so that the owner's virtual setter runs; the first level uses the step
            // variants, deeper levels the plain one.
            double value = 0.0;
            listener->getValue(value);
            if (!first)
                owner->setParameterDouble(listener, value);
            else if (up)
                owner->setParameterDoubleAlt1(listener, value, steps);
            else
                owner->setParameterDoubleAlt2(listener, value, steps);
        }
        // Stands outside the branches: the listeners further on get the steps even if this one
        // refused its own.
        if (up)
            owner->fireParameterStepUpQueued(listener, steps, reached);
        else
            owner->fireParameterStepDownQueued(listener, steps, reached);
    }
}

void ParameterSource::fireParameterStepUp(Parameter* parameter, int steps)
{
    if (!parameter)
        return;
    ParameterWalk reached;
    // Called directly and not through fireParameterStepUpQueued, so the starting parameter is not
    // entered in reached: the loop below tells the owners of the listeners and reports the
    // listeners, not the parameter itself.
    stepListeners(parameter, steps, true, true, reached);
    for (size_t i = 0; i < reached.size(); ++i) {
        Parameter* r = reached[i];
        if (ParameterSource* owner = r->getOwner())
            owner->parameterChanged(r->getId(), r);
        report(r);
    }
}

void ParameterSource::fireParameterStepDown(Parameter* parameter, int steps)
{
    if (!parameter)
        return;
    ParameterWalk reached;
    stepListeners(parameter, steps, false, true, reached);
    for (size_t i = 0; i < reached.size(); ++i) {
        Parameter* r = reached[i];
        if (ParameterSource* owner = r->getOwner())
            owner->parameterChanged(r->getId(), r);
        report(r);
    }
}

void ParameterSource::fireParameterStepUpQueued(Parameter* parameter, int steps,
                                                ParameterWalk& reached)
{
    if (!parameter)
        return;
    reached.push_back(parameter);
    stepListeners(parameter, steps, true, false, reached);
}

void ParameterSource::fireParameterStepDownQueued(Parameter* parameter, int steps,
                                                  ParameterWalk& reached)
{
    if (!parameter)
        return;
    reached.push_back(parameter);
    stepListeners(parameter, steps, false, false, reached);
}

void ParameterSource::getVisibleParameters(std::vector<Parameter*>& out) const
{
    // isVisible is virtual, so an exported parameter answers here with the visibility of its
    // target.
    for (const auto& entry : parameters_)
        if (entry.second->isVisible())
            out.push_back(entry.second);
}

void ParameterSource::getRemoteParameters(std::vector<Parameter*>& out) const
{
    for (const auto& entry : parameters_)
        if (entry.second->isRemote())
            out.push_back(entry.second);
}

void ParameterSource::getParameters(std::vector<Parameter*>& out) const
{
    for (const auto& entry : parameters_)
        out.push_back(entry.second);
}

void ParameterSource::getAllLinks(std::vector<LinkPair>& out) const
{
    TablePtr links = links_.load();
    if (!links)
        return;
    // Ids are looked up anew for each entry, because removeParameter leaves the tables alone and
    // an entry can outlast its producer.
    for (const auto& entry : *links)
        out.emplace_back(getParameter(entry.first), entry.second);
}

void ParameterSource::getLinks(int id, std::vector<LinkPair>& out) const
{
    TablePtr links = links_.load();
    if (!links)
        return;
    auto [begin, end] = links->equal_range(id);
    for (auto it = begin; it != end; ++it)
        out.emplace_back(getParameter(it->first), it->second);
}

} // namespace tarvik
