#pragma once
#include "model/context/UserMessenger.h"
#include "model/module/Nodlet.h"
#include "model/groups/NodletGroupAccess.h"
#include "model/module/osc/OSCRegistrationListener.h"
#include "model/parameters/Parameter.h"
#include "model/parameters/ParameterPool.h"
#include "model/parameters/ParameterPoolGUI.h"
#include "model/parameters/QualifiedParameterName.h"

#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace tarvik::test {

// A module with only the parameters a test adds (no visible built-ins); it
// can also stand for a group through FakeGroups.
class PoolModule : public Nodlet {
public:
    explicit PoolModule(const std::string& name)
    {
        changeCapabilities().flags(0);
        changeCapabilities().window(GUINone);
        setInstanceName(name);
    }
    void process() override {}
    void getOSCMethods(std::vector<std::string>& methods) override
    {
        methods.push_back("monitor");
        methods.push_back("name_set");
    }
    Parameter* add(int id, const std::string& name, bool visible = true)
    {
        auto* p = new Parameter(this, id, name, 0.5, 0.0, 1.0, 0.01, 1, visible, "", 2, 0);
        addParameter(p);
        return p;
    }

    std::vector<std::string> children;  // child UIDs while it stands for a group
};

// Group access over PoolModules: a group handle is only a token that this
// access maps back to its module; it is never used as a group object.
class FakeGroups : public NodletGroupAccess {
public:
    FakeGroups() : previous_(installed()) { install(this); }
    ~FakeGroups() override { install(previous_); }

    NodletGroup* handle(PoolModule& group)
    {
        auto* h = reinterpret_cast<NodletGroup*>(&group);
        groups_[h] = &group;
        return h;
    }
    void put(PoolModule& group, PoolModule& child)
    {
        child.setParentGroup(handle(group));
        group.children.push_back(child.getUID());
    }

    Nodlet* asNodlet(NodletGroup* group) override
    {
        auto it = groups_.find(group);
        return it == groups_.end() ? nullptr : it->second;
    }
    NodletGroup* asGroup(Nodlet* module) override
    {
        for (auto& [h, m] : groups_)
            if (m == module)
                return h;
        return nullptr;
    }
    void getChildUIDs(NodletGroup* group, std::vector<std::string>& out) override
    {
        if (auto it = groups_.find(group); it != groups_.end())
            out.insert(out.end(), it->second->children.begin(), it->second->children.end());
    }

private:
    NodletGroupAccess* previous_;
    std::map<NodletGroup*, PoolModule*> groups_;
};

inline std::string fullName(const Parameter* p)
{
    std::string out;
    qualifiedParameterName(p, out);
    return out;
}

// A link window that journals what the pool tells it and keeps trees and
// rows the way the real window does (rows labelled with qualified names).
class FakePoolWindow : public ParameterPoolGUI {
public:
    struct Row {
        Parameter* source;
        Parameter* target;
        std::string sourceText;
        std::string targetText;
    };

    void addParameter(Tree tree, Parameter* p, int flag) override
    {
        journal.push_back("add " + std::string(tree == SourceTree ? "S " : "T ") + fullName(p) +
                          " " + std::to_string(flag));
        const std::string uid = p->getOwner()->getUID();
        modules[{tree, uid}] = p->getOwner()->getName();
        parameters[{tree, uid, p}] = p->getName();
    }
    void addLink(Parameter* producer, Parameter* listener) override
    {
        journal.push_back("link " + producer->getName() + ">" + listener->getName());
        rows.push_back({producer, listener, fullName(producer), fullName(listener)});
    }
    void removeLink(Parameter* producer, Parameter* listener) override
    {
        journal.push_back("unlink " + producer->getName() + ">" + listener->getName());
    }
    void removeParameter(Parameter* p, int flag) override
    {
        journal.push_back("removeParameter " + p->getName() + " " + std::to_string(flag));
    }
    void removeSource(ParameterSource* source) override
    {
        journal.push_back("removeSource " + (source ? source->getName() : std::string("null")));
    }

    bool setModuleItemText(Tree tree, const std::string& uid, const std::string& text) override
    {
        auto it = modules.find({tree, uid});
        if (it == modules.end())
            return false;
        it->second = text;
        return true;
    }
    bool setParameterItemText(Tree tree, const std::string& uid, Parameter* p,
                              const std::string& text) override
    {
        auto it = parameters.find({tree, uid, p});
        if (it == parameters.end())
            return false;
        it->second = text;
        return true;
    }
    std::size_t getLinkRowCount() const override { return rows.size(); }
    bool getLinkRow(std::size_t row, Parameter*& source, Parameter*& target) const override
    {
        ++rowsRead;
        source = rows[row].source;
        target = rows[row].target;
        return true;
    }
    void setLinkRowTexts(std::size_t row, const std::string& source,
                         const std::string& target) override
    {
        rows[row].sourceText = source;
        rows[row].targetText = target;
    }
    bool isLinkedParameter(Parameter* p) const override
    {
        for (const Row& r : rows)
            if (r.source == p || r.target == p)
                return true;
        return false;
    }
    bool hasRowsOwnedBy(const ParameterSource* owner) const override
    {
        for (const Row& r : rows)
            if (r.source->getOwner() == owner || r.target->getOwner() == owner)
                return true;
        return false;
    }

    mutable std::size_t rowsRead = 0;
    std::vector<std::string> journal;
    std::map<std::pair<Tree, std::string>, std::string> modules;
    std::map<std::tuple<Tree, std::string, Parameter*>, std::string> parameters;
    std::vector<Row> rows;
};

// Records what the pool tells the OSC side, installed while alive.
class RecordingOSC : public OSCRegistrationListener {
public:
    RecordingOSC() { ParameterPool::setOSCListener(this); }
    ~RecordingOSC() override { ParameterPool::setOSCListener(nullptr); }
    void addParameter(Parameter* p) override { journal.push_back("add " + p->getName()); }
    void removeParameter(Parameter* p) override { journal.push_back("remove " + p->getName()); }
    void addModuleMethod(const std::string& uid, const std::string& method, OSCCallback*) override
    {
        journal.push_back("method " + uid + " " + method);
    }
    void removeModuleMethod(const std::string& uid, const std::string& method) override
    {
        journal.push_back("unmethod " + uid + " " + method);
    }
    void removeModule(ParameterSource* source) override
    {
        journal.push_back("removeModule " + (source ? source->getName() : std::string("null")));
    }
    std::vector<std::string> journal;
};

// Records the messages shown to the user, installed while alive.
class RecordingMessenger : public UserMessenger {
public:
    RecordingMessenger() { install(this); }
    ~RecordingMessenger() override { install(nullptr); }
    bool showMessage(const std::string& text, Kind kind, int, bool) override
    {
        if (kind == Error)
            messages.push_back(text);
        return true;
    }
    void showAlert(const std::string&, const std::string&, Kind) override {}
    std::vector<std::string> messages;
};

} // namespace tarvik::test

