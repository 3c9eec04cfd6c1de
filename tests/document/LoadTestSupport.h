#pragma once
#include "document/DocumentTestSupport.h"
#include "document/MediaPoolAccess.h"
#include "document/OSCRouting.h"
#include "document/PolyphonyAdapters.h"
#include "document/UserQuestions.h"
#include "document/xml/XMLSerializer.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tarvik::test {

// The patch text of a group as the document writes it.
inline std::string patchText(NodletGroup* root, NodletContext* context = nullptr, bool mainLayout = false)
{
    XMLSerializer s;
    s.mainLayout = mainLayout;
    std::ostringstream out;
    s.save(root, out, context, true);
    return out.str();
}

// Patch texts read into groups of a context of the fixture's own.
class PatchLoadTest : public ::testing::Test {
protected:
    DocumentContext c;

    // Pass a serializer in `with` to set it up before the load or look at it afterwards; otherwise
    // a temporary one is used. The caller owns the group, which was loaded against the fixture's
    // context, so let it go before the fixture ends.
    std::unique_ptr<NodletGroup> load(const std::string& text, XMLSerializer* with = nullptr)
    {
        XMLSerializer own;
        XMLSerializer& s = with ? *with : own;
        auto root = s.loadText(text, &c.context, nullptr);
        // A text that gives no group returns null to the test, and finishLoad() is skipped.
        if (root)
            root->finishLoad();
        return root;
    }
    // A patch text with the given root-group content.
    static std::string patch(const std::string& inner, const std::string& after = "",
                             const std::string& scale = "-1")
    {
        // `inner` lands inside the root group, `after` between the closing tags of the group and
        // the layout, for elements that are siblings of the root.
        return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<BoardLayout scaleFactor=\"" + scale +
               "\">\n<NodletGroup id=\"UID_900001\" displayName=\"Root\">\n" + inner + "</NodletGroup>\n" + after +
               "</BoardLayout>\n";
    }
    // Looks at direct children only, not into nested groups. With duplicate names the first in the
    // map's order wins; null when none matches.
    static Nodlet* child(NodletGroup& group, const std::string& name)
    {
        for (const auto& [uid, module] : group.getChildMap())
            if (module->getName() == name)
                return module;
        return nullptr;
    }
};

// Answers questions from a script and records them.
class ScriptedQuestions : public UserQuestions {
public:
    ScriptedQuestions() { install(this); }
    ~ScriptedQuestions() override { install(nullptr); }
    bool askYesNo(const std::string& message, const std::string&) override
    {
        asked.push_back(message);
        return yes;
    }
    bool chooseFile(const std::string& message, const std::string& folder, const std::string& name,
                    std::string& chosen) override
    {
        dialogs.push_back(message + "|" + folder + "|" + name);
        // An empty script acts as a cancelled dialog and leaves `chosen` untouched. Otherwise each
        // dialog uses up one entry, front to back.
        if (files.empty())
            return false;
        chosen = files.front();
        files.erase(files.begin());
        return true;
    }
    bool yes = false;
    std::vector<std::string> files;
    std::vector<std::string> asked;
    std::vector<std::string> dialogs;
};

// A media pool that holds what it was asked to load when the file exists.
class RecordingPool : public MediaPoolAccess {
public:
    RecordingPool() { install(this); }
    ~RecordingPool() override { install(nullptr); }
    void getFileNames(std::vector<std::string>& out) override { out = loaded; }
    // Takes every path as loaded without looking at the disk; a path asked for twice is listed
    // twice.
    int loadFile(const std::string& path) override
    {
        tried.push_back(path);
        loaded.push_back(path);
        return Loaded;
    }
    void noteMissing(const std::string& path) override { missing.push_back(path); }
    // Only the pool's content goes; `tried` and `missing` keep the record across an unload.
    void unloadAll() override { loaded.clear(); }
    std::vector<std::string> loaded;
    std::vector<std::string> tried;
    std::vector<std::string> missing;
};

// The OSC sender's destinations as a table.
class TableOSC : public OSCRouting {
public:
    struct Server {
        std::string name;
        std::string address;
        uint32_t port;
    };
    TableOSC() { install(this); }
    ~TableOSC() override { install(nullptr); }
    // Appends in ascending id order, without clearing `out` first.
    void getServers(std::vector<int32_t>& out) override
    {
        for (const auto& [id, s] : servers)
            out.push_back(id);
    }
    bool getServer(int32_t id, std::string& name, std::string& address, uint32_t& port) override
    {
        auto it = servers.find(id);
        if (it == servers.end())
            return false;
        name = it->second.name;
        address = it->second.address;
        port = it->second.port;
        return true;
    }
    void getRoutedModules(std::vector<std::string>& out, int32_t id) override
    {
        for (const auto& [uid, server] : routes)
            if (server == id)
                out.push_back(uid);
    }
    bool addServer(const std::string& name, const std::string& address, uint32_t port, int32_t& id) override
    {
        // The map is sorted, so its last key is the highest: an empty table gives 1, ids 3 and 7
        // give 8.
        id = servers.empty() ? 1 : servers.rbegin()->first + 1;
        servers[id] = {name, address, port};
        return true;
    }
    // A module has one destination: routing it again replaces the earlier server.
    void addRoute(const std::string& uid, int32_t id) override { routes[uid] = id; }
    std::map<int32_t, Server> servers;
    std::map<std::string, int32_t> routes;
};

// A polyphony adapter stand-in: holds its first voice and its settings.
class FakePolyphonic : public Nodlet {
public:
    FakePolyphonic(Nodlet* held, const PolyphonyAdapters::Settings& settings) : held(held), settings(settings)
    {
        declare("com.tarvik.test.Polyphonic", getInstanceName());
        changeCapabilities().window(GUINone);
    }
    // The adapter owns its voice, so nothing else may delete `held`.
    ~FakePolyphonic() override { delete held; }
    void process() override {}
    Nodlet* held;
    PolyphonyAdapters::Settings settings;
};

class FakeAdapters : public PolyphonyAdapters {
public:
    FakeAdapters() { install(this); }
    ~FakeAdapters() override { install(nullptr); }
    // Returns false for a module that is no adapter, leaving the outputs alone. The voice handed
    // out still belongs to the adapter.
    bool describe(Nodlet* module, Settings& settings, Nodlet*& held) override
    {
        auto* adapter = dynamic_cast<FakePolyphonic*>(module);
        if (!adapter)
            return false;
        settings = adapter->settings;
        held = adapter->held;
        return true;
    }
    Nodlet* create(NodletContext*, Nodlet* held, const Settings& settings) override
    {
        return new FakePolyphonic(held, settings);
    }
    bool init(Nodlet* adapter, NodletContext* context, DSPInfo* dsp, NodletGroup* parent) override
    {
        // The unchecked cast relies on `adapter` having come from create().
        auto* fake = static_cast<FakePolyphonic*>(adapter);
        // The voice gets the adapter's own parent group before the adapter is initialised; the
        // voice's init() is not called here.
        fake->held->setParentGroup(parent);
        return adapter->init(context, dsp);
    }
};

} // namespace tarvik::test
