// A patch opened where one of its plug-ins is missing, or there but not
// loading, and saved again: the module standing in for the plug-in writes
// back every line the patch held for it, so that once the plug-in is back
// it finds what the user set.
#include "document/xml/XMLSerializer.h"
#include "hosts/common/HostedPluginNodlet.h"
#include "hosts/vst2/TestPluginFixture.h"
#include "hosts/vst2/VSTFormat.h"
#include "hosts/vst3/VST3Format.h"
#include "hosts/vst3/Vst3Fixture.h"
#include "model/groups/NodletGroup.h"
#include "model/parameters/Parameter.h"
#include "model/registry/Factory.h"
#include "model/registry/UnknownNodlet.h"
#include "osc/packet/OSCPacket.h"
#include "osc/packet/OSCPacketWriter.h"
#include "osc/server/OSCServer.h"
#include "platform/preferences/Settings.h"
#include "support/LogCapture.h"
#include "support/PatchHost.h"
#include "support/PatchText.h"
#include "support/ScratchFolder.h"
#include "support/ShownTexts.h"
#include "util/SettingNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>

namespace tarvik::test {
namespace {

namespace fs = std::filesystem;

// A home with a copy of the VST 2 and the VST 3 test effect in its plug-in
// folders, and the registry's entries of the two formats' factories as a
// start of the program scans them. Each home's plug-ins have paths of
// their own, never loaded before in this process: they are met as by a
// program just started. One home at a time ("VST.path" names its folder).
class PluginHome {
public:
    PluginHome()
    {
        fs::create_directories(home / "vst");
        fs::copy_file(NODLET_TEST_VST, vst2Plugin());
        fs::create_directories(fs::path(vst3Code()).parent_path());
        fs::copy_file(testLibrary(), vst3Code());
        writeConfigStringValue(setting::VST_path, home / "vst");
        previous_ = UserMessenger::installed();
        UserMessenger::install(&shown);
    }
    ~PluginHome()
    {
        stop();
        UserMessenger::install(previous_);
        writeConfigStringValue(setting::VST_path, "");
    }
    PluginHome(const PluginHome&) = delete;
    PluginHome& operator=(const PluginHome&) = delete;

    std::string vst2Plugin() const { return home / "vst/Gain.so"; }
    std::string vst3Bundle() const { return home / ".vst3/Effect.vst3"; }
    std::string vst3Code() const
    {
        return vst3Bundle() + "/Contents/" + PBundleCode::architecture() + "-linux/Effect.so";
    }
    std::string vst3ClassCache() const { return home / ("app/" + std::string(VST3Format::kClassCacheName)); }

    // The scan of a start: what the caches hold and what changed since.
    void start()
    {
        stop();
        VSTFormat::Options vst2;
        vst2.cacheFolder = home / "app";
        vst2.probeProgram = NODLET_PROBE_PROGRAM;
        vst2.probeLimits.timeout = std::chrono::milliseconds(5000);
        vst2.systemFolders = {};
        vst2_ = std::make_unique<VSTFactory>(vst2);
        VST3Format::Config vst3;
        vst3.applicationFolder = home / "app";
        vst3.searchFolders = {home / ".vst3"};
        vst3.prober = [this](const std::string& path) { return VST3Format::probeInChild(runner_, path); };
        vst3_ = std::make_unique<VST3Factory>(vst3);
        for (NodletFactory* f : {static_cast<NodletFactory*>(vst2_.get()), static_cast<NodletFactory*>(vst3_.get())}) {
            std::vector<FactoryEntry> listed;
            f->list(listed);
            for (const FactoryEntry& e : listed) {
                Factory::instance()->addEntry(f, e);
                entries_.push_back(e);
            }
        }
    }
    void stop()
    {
        for (const FactoryEntry& e : entries_)
            Factory::instance()->removeEntry(e);
        entries_.clear();
        vst2_.reset();
        vst3_.reset();
    }
    // The type of the VST 2 effect's default entry ("default ins default
    // outs") in the registry.
    std::string vst2EffectType() const
    {
        for (const FactoryEntry& e : entries_)
            if (e.palettePath.find("TestGain\tdefault ins default outs") != std::string::npos)
                return e.getTypeId();
        return {};
    }

    ScratchFolder home;
    ScopedEnv homeEnv{"HOME", home.path()};
    ShownTexts shown;

private:
    static ProbeRunner::Limits limits()
    {
        ProbeRunner::Limits l;
        l.timeout = std::chrono::milliseconds(5000);
        return l;
    }
    ProbeRunner runner_{NODLET_PROBE_PROGRAM, limits()};
    std::unique_ptr<VSTFactory> vst2_;
    std::unique_ptr<VST3Factory> vst3_;
    std::vector<FactoryEntry> entries_;
    UserMessenger* previous_ = nullptr;
};

// What the user set on a plug-in's module: user ranges (bounds of more
// than six digits among them), locks, mutation factors and values of its
// parameters, the window's place, and a preset of the module.
void setByUser(Nodlet& module)
{
    std::vector<Parameter*> parameters;
    module.getParameters(parameters);
    int n = 0;
    for (Parameter* p : parameters) {
        if (p->getId() < 0 || p->getType() != Parameter::RealType)
            continue;
        ++n;
        EXPECT_TRUE(p->setUserMax(0.9 - 0.01 * n));
        EXPECT_TRUE(p->setUserMin(0.1 + 0.0123456789 * n));
        p->setLockedForRandom(n % 2 == 0);
        p->setMutationFactor(0.25 + 0.05 * n);
        PatchHost::setAndTell(module, p->getId(), 0.5 + 0.01 * n);
    }
    EXPECT_GE(n, 3);
    module.setGUIGeometry(NodletRect{30.0f + static_cast<float>(n), 40, 320, 240});
    if (module.hasFlags(Nodlet::FlagPresets)) {
        EXPECT_EQ(module.addPreset(false, true), 1);
    }
}

// A patch saved where both plug-ins loaded: the VST 2 effect's output
// cabled to the VST 3 effect's input, both set by the user.
struct SavedPatch {
    std::string text;
    std::string vst2Uid;
    std::string vst3Uid;
};

SavedPatch makePatch()
{
    PluginHome where;
    where.start();
    PatchHost host(44100, 64);
    Factory& registry = *Factory::instance();
    Nodlet* vst2 = registry.newInstance(&host.instance(), where.vst2EffectType(), "");
    Nodlet* vst3 = registry.newInstance(&host.instance(), kEffectClass, "");
    EXPECT_TRUE(vst2 && vst3);
    if (!vst2 || !vst3)
        return {};
    host.add(vst2);
    host.add(vst3);
    EXPECT_TRUE(vst2->isEnabled() && vst3->isEnabled()) << "both plug-ins load";
    EXPECT_TRUE(host.link(*vst2, 1, *vst3, 0));
    setByUser(*vst2);
    setByUser(*vst3);
    return {savedPatchText(host.root(), &host.instance()), vst2->uidRef(), vst3->uidRef()};
}

// The lines of the module of that UID in a patch text, start tag to end
// tag.
std::string moduleLines(const std::string& patch, const std::string& uid)
{
    const size_t tag = patch.find("<Nodlet id=\"" + uid + "\"");
    const size_t end = patch.find("</Nodlet>\n", tag);
    if (tag == std::string::npos || end == std::string::npos)
        return {};
    const size_t start = patch.rfind('\n', tag);
    return patch.substr(start, end - start);
}

// The patch text with every occurrence of one text replaced.
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

void writeJunk(const std::string& path)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "these bytes are no plug-in";
}

// A class of no bundle of the home, recorded in the class cache as the
// effect's bundle's.
constexpr const char* kMovedClass = "{4E6F644C-5465-7374-4D6F-766564303031}";

// Every way a plug-in of the patch can be missing: what the case does to
// the home after the scan of a start (restarting where the case is met at
// the next start), and the patch as it was saved for the case.
struct Case {
    const char* what;
    bool vst3;
    std::function<void(PluginHome&)> lose;
    std::function<std::string(const std::string&)> patchFor = [](const std::string& text) { return text; };
};

const std::vector<Case>& cases()
{
    static const std::vector<Case> all = {
        {"VST 2 removed before start", false,
         [](PluginHome& h) {
             fs::remove(h.vst2Plugin());
             h.start();
         }},
        {"VST 3 removed before start", true,
         [](PluginHome& h) {
             fs::remove_all(h.vst3Bundle());
             h.start();
         }},
        {"VST 2 replaced by bytes that do not load, before start", false,
         [](PluginHome& h) {
             writeJunk(h.vst2Plugin());
             h.start();
         }},
        {"VST 3 replaced by bytes that do not load, before start", true,
         [](PluginHome& h) {
             writeJunk(h.vst3Code());
             h.start();
         }},
        {"VST 2 replaced by bytes that do not load, after the scan", false,
         [](PluginHome& h) { writeJunk(h.vst2Plugin()); }},
        {"VST 3 replaced by bytes that do not load, after the scan", true,
         [](PluginHome& h) { writeJunk(h.vst3Code()); }},
        {"VST 2 removed after the scan", false, [](PluginHome& h) { fs::remove(h.vst2Plugin()); }},
        {"VST 3 removed after the scan", true, [](PluginHome& h) { fs::remove_all(h.vst3Bundle()); }},
        {"VST 3 class recorded in another bundle", true,
         [](PluginHome& h) {
             const std::string cache = readFile(h.vst3ClassCache());
             const size_t at = cache.find(kEffectClass);
             ASSERT_NE(at, std::string::npos) << cache;
             const size_t begin = cache.rfind('\n', at) + 1;  // 0 on the first line
             const std::string line = cache.substr(begin, cache.find('\n', at) - begin);
             std::ofstream(h.vst3ClassCache(), std::ios::app) << replaced(line, kEffectClass, kMovedClass) << "\n";
             h.start();
         },
         [](const std::string& text) { return replaced(text, kEffectClass, kMovedClass); }},
    };
    return all;
}

// The patch of both plug-ins as saved while their windows were open.
SavedPatch savedWithWindows()
{
    testPluginControl().reset();
    testVst3Control().reset();
    SavedPatch saved = makePatch();
    saved.text = replaced(saved.text, "hidden=\"true\"", "hidden=\"false\"");
    return saved;
}

TEST(MissingPluginPatch, AModuleStandingInForItsPluginWritesBackEveryLineItWasReadFrom)
{
    LogCapture log;
    const SavedPatch saved = savedWithWindows();
    ASSERT_FALSE(saved.text.empty());
    for (const std::string& uid : {saved.vst2Uid, saved.vst3Uid})
        for (const char* line : {"<Gui ", "<Presets ", "<CustomData "})
            ASSERT_NE(moduleLines(saved.text, uid).find(line), std::string::npos) << line << saved.text;
    ASSERT_FALSE(cableLines(saved.text).empty());

    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        const std::string patch = c.patchFor(saved.text);
        PluginHome here;
        here.start();
        c.lose(here);
        PatchHost host(44100, 64);
        XMLSerializer reader;
        std::unique_ptr<NodletGroup> root = reader.loadText(patch, &host.instance(), nullptr);
        ASSERT_TRUE(root);
        root->finishLoad();
        Nodlet* lost = root->getNodlet(c.vst3 ? saved.vst3Uid : saved.vst2Uid);
        auto* standIn = dynamic_cast<StandInModule*>(lost);
        ASSERT_TRUE(standIn && standIn->standsIn()) << "the plug-in did not load";
        Nodlet* kept = root->getNodlet(c.vst3 ? saved.vst2Uid : saved.vst3Uid);
        ASSERT_TRUE(kept && kept->isEnabled()) << "the other plug-in loaded";
        const std::string again = savedPatchText(*root, &host.instance());
        const std::string& uid = c.vst3 ? saved.vst3Uid : saved.vst2Uid;
        EXPECT_EQ(moduleLines(again, uid), moduleLines(patch, uid));
        EXPECT_EQ(cableLines(again), cableLines(patch));
    }
}

// A number sent to the parameter's OSC address, as the receive thread
// hands it on.
void sendNumber(Parameter& p, float value)
{
    std::vector<uint8_t> packet(256);
    OSCPacketWriter writer(packet.data(), packet.size());
    const OSCSendArgument argument = OSCSendArgument::ofFloat(value);
    ASSERT_TRUE(writeOSCMessage(writer, "/p", &argument, 1));
    const char* address = nullptr;
    const uint8_t* arguments = nullptr;
    size_t length = 0;
    ASSERT_TRUE(OSCPacket::splitMessage(packet.data(), writer.size(), address, arguments, length));
    OSCServer::onParameterMessage(address, &p, length, arguments, OSCTimeTag::immediately(), nullptr);
}

std::string savedText(const Parameter& p)
{
    std::string text;
    p.getValueString(text);
    return text;
}

// The first of the module's own parameters of the plug-in (id 0 and up).
Parameter* firstPluginParameter(Nodlet& module)
{
    std::vector<Parameter*> parameters;
    module.getParameters(parameters);
    for (Parameter* p : parameters)
        if (p->getId() >= 0)
            return p;
    return nullptr;
}

// A value set on a module standing in for its plug-in would be saved and
// then put back by the plug-in's state and the module's preset once the
// plug-in is there again: the stand-in refuses a change from a control,
// over OSC and by a link, and says so once; its lines are saved as read.
TEST(MissingPluginPatch, AModuleStandingInForItsPluginRefusesValueChangesAndSaysSoOnce)
{
    LogCapture log;
    const SavedPatch saved = savedWithWindows();
    ASSERT_FALSE(saved.text.empty());
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        const std::string patch = c.patchFor(saved.text);
        const std::string& uid = c.vst3 ? saved.vst3Uid : saved.vst2Uid;
        ASSERT_NE(moduleLines(patch, uid).find("<Presets "), std::string::npos);
        PluginHome here;
        here.start();
        c.lose(here);
        PatchHost host(44100, 64);
        XMLSerializer reader;
        std::unique_ptr<NodletGroup> root = reader.loadText(patch, &host.instance(), nullptr);
        ASSERT_TRUE(root);
        root->finishLoad();
        Nodlet* lost = root->getNodlet(uid);
        Nodlet* kept = root->getNodlet(c.vst3 ? saved.vst2Uid : saved.vst3Uid);
        ASSERT_TRUE(lost && kept && kept->isEnabled());
        Parameter* target = firstPluginParameter(*lost);
        Parameter* source = firstPluginParameter(*kept);
        Parameter* mode = lost->getParameter(Nodlet::ParamMode);
        ASSERT_TRUE(target && source && mode);
        const std::string value = savedText(*target);
        const std::string modeValue = savedText(*mode);
        here.shown.shown.clear();
        host.instance().setModifiedFlag(0);

        // From its window, as a control sets a value; the mode, which the
        // module's preset puts back too, as a control and the canvas menu
        // set it.
        PatchHost::setAndTell(*lost, target->getId(), 0.9);
        PatchHost::setAndTell(*lost, Nodlet::ParamMode, 2);
        lost->setProcessingMode(1, true);
        // Over OSC, and by a link from the plug-in that loaded.
        sendNumber(*target, 0.7f);
        // Nothing refused is saved: the patch is not marked modified.
        EXPECT_EQ(host.instance().getModifiedFlag(), 0);
        kept->addLink(source->getId(), target);
        PatchHost::setAndTell(*kept, source->getId(), 0.3);
        kept->removeLink(source->getId(), target);

        EXPECT_EQ(savedText(*target), value);
        EXPECT_EQ(savedText(*mode), modeValue);
        const std::string told = StandInModule::valueKeptText(lost->getName(), target->getName());
        EXPECT_EQ(std::count(here.shown.shown.begin(), here.shown.shown.end(), told), 1) << told;
        EXPECT_EQ(here.shown.shown.size(), 1u);
        EXPECT_EQ(moduleLines(savedPatchText(*root, &host.instance()), uid), moduleLines(patch, uid));
    }
}

// The attribute of the module of that UID in a patch text.
std::string attributeOf(const std::string& patch, const std::string& uid, const std::string& name)
{
    const size_t tag = patch.find("<Nodlet id=\"" + uid + "\"");
    const size_t at = patch.find(" " + name + "=\"", tag);
    if (tag == std::string::npos || at == std::string::npos)
        return {};
    const size_t begin = at + name.size() + 3;
    return patch.substr(begin, patch.find('"', begin) - begin);
}

// Plug-ins missing from the start's scan: the alert names each as the
// patch names its module, its type id after the name.
TEST(MissingPluginPatch, TheAlertNamesMissingPluginsAsThePatchNamesTheirModules)
{
    LogCapture log;
    const SavedPatch saved = savedWithWindows();
    ASSERT_FALSE(saved.text.empty());
    PluginHome here;
    fs::remove(here.vst2Plugin());
    fs::remove_all(here.vst3Bundle());
    here.start();
    PatchHost host(44100, 64);
    XMLSerializer reader;
    std::unique_ptr<NodletGroup> root = reader.loadText(saved.text, &host.instance(), nullptr);
    ASSERT_TRUE(root);
    root->finishLoad();
    here.shown.shown.clear();
    reader.tellMissingTypes();
    // One line a type, in the order of the type ids.
    std::map<std::string, std::string> lines;
    for (const std::string& uid : {saved.vst2Uid, saved.vst3Uid}) {
        const std::string type = attributeOf(saved.text, uid, "type");
        const std::string name = attributeOf(saved.text, uid, "displayName");
        ASSERT_FALSE(type.empty() || name.empty());
        lines[type] = "\n" + name + " (" + type + ")";
    }
    std::string expected = XMLSerializer::kMissingTypes;
    for (const auto& [type, line] : lines)
        expected += line;
    EXPECT_EQ(here.shown.shown, std::vector<std::string>{expected});
}

// The lines without the presets block: a module's first preset becomes
// its current one when the patch is read, and takes the module's state at
// the next save.
std::string withoutPresets(const std::string& lines)
{
    std::istringstream in(lines);
    std::string out;
    for (std::string line; std::getline(in, line);)
        if (line.find("<Presets ") == std::string::npos)
            out += line + "\n";
    return out;
}

// With the plug-in there, a VST 2.x module that the user gave a preset of
// its own is saved, once opened again, with the lines it was read from:
// "Preset Number" offers the plug-in's programs and then the module's
// presets, as when the preset was added, so its range comes back as saved.
TEST(MissingPluginPatch, AVST2ModuleWithAPresetOfItsOwnIsSavedAsItWasRead)
{
    LogCapture log;
    testPluginControl().reset();
    testVst3Control().reset();
    const SavedPatch saved = makePatch();
    ASSERT_FALSE(saved.text.empty());
    ASSERT_NE(moduleLines(saved.text, saved.vst2Uid).find("<Parameter id=\"-5\" userMin=\"0\" userMax=\"2\""),
              std::string::npos)
        << "two programs and one preset";
    PluginHome here;
    here.start();
    std::string patch = saved.text;
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        PatchHost host(44100, 64);
        XMLSerializer reader;
        std::unique_ptr<NodletGroup> root = reader.loadText(patch, &host.instance(), nullptr);
        ASSERT_TRUE(root);
        root->finishLoad();
        Nodlet* module = root->getNodlet(saved.vst2Uid);
        ASSERT_TRUE(module && module->isEnabled());
        const std::string again = savedPatchText(*root, &host.instance());
        EXPECT_EQ(withoutPresets(moduleLines(again, saved.vst2Uid)), withoutPresets(moduleLines(patch, saved.vst2Uid)));
        if (round == 2) {
            EXPECT_EQ(moduleLines(again, saved.vst2Uid), moduleLines(patch, saved.vst2Uid));
        }
        patch = again;
    }
}

// The values of a module's plug-in parameters (ids from 0) in its lines.
std::map<int, std::string> pluginValues(const std::string& lines)
{
    std::map<int, std::string> values;
    std::istringstream in(lines);
    for (std::string line; std::getline(in, line);) {
        const size_t at = line.find("<Parameter id=\"");
        if (at == std::string::npos || line[at + 15] == '-')
            continue;
        const size_t open = line.find('>', at);
        const size_t close = line.find("</Parameter>", open);
        if (open != std::string::npos && close != std::string::npos)
            values[std::stoi(line.substr(at + 15))] = line.substr(open + 1, close - open - 1);
    }
    return values;
}

// The values the user set (setByUser: 0.51 and up, by id) are saved as set,
// by the plug-in that walks its programs on save (each selection loads its
// program afresh) and by the one whose parameters no state holds, and come
// back so from the reopened patch, saved again.
TEST(MissingPluginPatch, TheValuesTheUserSetAreSavedAsSetAndSoAgainOnceReopened)
{
    LogCapture log;
    testPluginControl().reset();
    testVst3Control().reset();
    const SavedPatch saved = makePatch();
    ASSERT_FALSE(saved.text.empty());
    std::map<std::string, std::map<int, std::string>> expected;
    for (const std::string& uid : {saved.vst2Uid, saved.vst3Uid}) {
        std::map<int, std::string>& values = expected[uid];
        int n = 0;
        for (const auto& [id, text] : pluginValues(moduleLines(saved.text, uid)))
            values[id] = std::to_string(0.5 + 0.01 * ++n);
        EXPECT_GE(values.size(), 3u);
        EXPECT_EQ(pluginValues(moduleLines(saved.text, uid)), values) << "first save";
    }
    PluginHome here;
    here.start();
    PatchHost host(44100, 64);
    XMLSerializer reader;
    std::unique_ptr<NodletGroup> root = reader.loadText(saved.text, &host.instance(), nullptr);
    ASSERT_TRUE(root);
    root->finishLoad();
    const std::string again = savedPatchText(*root, &host.instance());
    for (const std::string& uid : {saved.vst2Uid, saved.vst3Uid})
        EXPECT_EQ(pluginValues(moduleLines(again, uid)), expected[uid]) << "saved after reopening";
}

} // namespace
} // namespace tarvik::test

