#pragma once
#include "model/module/AtomicSnapshot.h"
#include "model/names/NamedObject.h"
#include "model/parameters/ParameterWalk.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace tarvik {

class Nodlet;
class Parameter;

// Owner of a module's parameters (id -> parameter, owned and deleted with it)
// and of three per-id tables of parameters of other owners: the link table
// (listeners that take the value of this owner's parameter), the state
// followers and the range followers. Announcing a change walks the links
// depth first, then tells every owner reached (parameterChanged) and reports
// every parameter reached to the OSC reporter. Every module derives from it.
//
// Threads:
// - announcements (fireParameter*), the setParameter* operations,
//   setParameterState, refreshParameterRange, getParameter, the list
//   operations and formatValue: any thread (GUI, OSC receive, processing);
//   they take no lock and wait for nobody. parameterChanged overrides and the
//   OSC reporter must be safe on all those threads.
// - the three tables are immutable snapshots swapped atomically: the
//   add/remove operations (GUI thread; they allocate and take the owner's
//   table-write mutex among themselves only) never disturb a walk running on
//   another thread, which keeps the snapshot it started with.
// - the parameter map (addParameter, removeParameter) changes on the GUI
//   thread while no other thread uses this owner (module construction, or
//   under the instance's graph lock).
// - parameters reached by a walk must outlive it: deleting a module is done
//   while no announcement runs over it (the instance's graph lock).
class ParameterSource : public virtual NamedObject {
public:
    using LinkPair = std::pair<Parameter*, Parameter*>;  // (producer, listener)
    // Hands one parameter to the OSC client; null until OSC exists.
    using OSCReporter = void (*)(Parameter*);

    ParameterSource() = default;
    ~ParameterSource() override;

    ParameterSource(const ParameterSource&) = delete;
    ParameterSource& operator=(const ParameterSource&) = delete;

    // The owner's unique id text (a module answers "UID_" and a number).
    virtual std::string getUID() const = 0;
    // The owner's reaction to a changed parameter; id -1 and null mean all.
    virtual void parameterChanged(int id, Parameter* parameter) = 0;
    // The module behind this owner; the module class answers itself.
    virtual Nodlet* asNodlet() { return nullptr; }

    // Display text: decibels for curves 4 and 5, else value text, blank, unit.
    virtual void formatValue(Parameter* parameter, std::string& out);

    // Set without announcing. A module overrides these to refresh its window
    // after the base behaviour. False only for a null (or unknown) parameter.
    virtual bool setParameterValue(int id, const std::string& text);
    virtual bool setParameterFloat(Parameter* parameter, float value);
    virtual bool setParameterInt(Parameter* parameter, int value);
    virtual bool setParameterDouble(Parameter* parameter, double value);
    virtual bool setParameterString(Parameter* parameter, const std::string& value);
    virtual bool setParameterBool(Parameter* parameter, bool value);
    virtual bool copyParameterFrom(Parameter* parameter, Parameter* source);
    virtual bool setParameterDoubleAlt1(Parameter* parameter, double value, int steps);
    virtual bool setParameterDoubleAlt2(Parameter* parameter, double value, int steps);
    // Sets the state and passes it on to the state followers of the id.
    virtual void setParameterState(Parameter* parameter, bool state);
    // Asks the range followers of the id to refresh; modules also rebuild the
    // parameter's choice control.
    virtual void refreshParameterRange(Parameter* parameter);

    virtual Parameter* getParameter(int id) const;

    // Takes ownership; false (nothing kept) for null or an id already used.
    bool addParameter(Parameter* parameter);
    // Gives up ownership of the parameter under the id; null when none.
    Parameter* removeParameter(int id);

    // Link table: the listener takes the value of this owner's parameter `id`.
    // Duplicates are accepted here. Removal erases every entry under the id
    // with the listener's owner and id (not pointer identity).
    virtual void addLink(int id, Parameter* listener);
    virtual void removeLink(int id, Parameter* listener);
    virtual void addStateFollower(int id, Parameter* follower);
    virtual void removeStateFollower(int id, Parameter* follower);
    // Appends the state followers of the id in table order.
    virtual void getStateFollowers(int id, std::vector<Parameter*>& out) const;
    virtual void addRangeFollower(int id, Parameter* follower);
    virtual void removeRangeFollower(int id, Parameter* follower);

    // Announce a change of `parameter` (of this owner): every listener takes
    // its value (depth first), then every owner reached is told (the
    // parameter's own owner only when tellOwner) and every parameter reached
    // is reported to OSC.
    virtual void fireParameterUpdate(Parameter* parameter, bool tellOwner);
    // As above, but the parameter's own owner is told and the parameter itself
    // is not reported to OSC (it came from there).
    virtual void fireParameterUpdateNoEcho(Parameter* parameter);
    // The parameter moved by n steps: its listeners move by n of their own steps.
    virtual void fireParameterStepUp(Parameter* parameter, int steps);
    virtual void fireParameterStepDown(Parameter* parameter, int steps);
    // One step of the walk: appends the parameter to reached and passes it on.
    // The walk allocates nothing (ParameterWalk).
    virtual void fireParameterUpdateQueued(Parameter* parameter, ParameterWalk& reached);
    virtual void fireParameterStepUpQueued(Parameter* parameter, int steps, ParameterWalk& reached);
    virtual void fireParameterStepDownQueued(Parameter* parameter, int steps, ParameterWalk& reached);

    // Append, in ascending id order.
    virtual void getVisibleParameters(std::vector<Parameter*>& out) const;
    virtual void getRemoteParameters(std::vector<Parameter*>& out) const;
    virtual void getParameters(std::vector<Parameter*>& out) const;
    // (getParameter(id), listener) for every link entry, in table order; an
    // id without a parameter gives a null producer.
    virtual void getAllLinks(std::vector<LinkPair>& out) const;
    virtual void getLinks(int id, std::vector<LinkPair>& out) const;

    // Any thread. The OSC client installs its sender here when it starts and
    // clears it (null) before it goes away.
    static void setOSCReporter(OSCReporter reporter);
    static OSCReporter getOSCReporter();

protected:
    using Table = std::multimap<int, Parameter*>;
    using TablePtr = std::shared_ptr<const Table>;

    const std::map<int, Parameter*>& parameterMap() const { return parameters_; }

private:
    static void report(Parameter* parameter);
    void addEntry(AtomicSnapshot<Table>& table, int id, Parameter* parameter);
    void removeEntries(AtomicSnapshot<Table>& table, int id, Parameter* parameter);
    void stepListeners(Parameter* parameter, int steps, bool up, bool first,
                       ParameterWalk& reached);

    AtomicSnapshot<Table> links_;
    std::map<int, Parameter*> parameters_;
    AtomicSnapshot<Table> stateFollowers_;
    AtomicSnapshot<Table> rangeFollowers_;
    std::mutex tableWriteMutex_;

    static inline std::atomic<OSCReporter> oscReporter_{nullptr};
};

} // namespace tarvik
