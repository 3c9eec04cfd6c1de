// The same cases over every plug-in format, each with our own test plug-in
// scanned from a scratch folder the way the application scans it (every
// candidate probed in the probe program): what the palette lists, the module
// it makes, a block through it, and through a saved and reopened patch its
// state, an edit of a patch that never played and the saved attributes of its
// plug-in parameters.
#include "document/NodletDocument.h"
#include "document/xml/XMLSerializer.h"
#include "hosts/au/AUFormat.h"
#include "hosts/au/AUTestSupport.h"
#include "hosts/common/HostedPluginNodlet.h"
#include "hosts/common/ProbeRunner.h"
#include "hosts/sdk/SDKPluginFormat.h"
#include "hosts/sdk/SDKTestSupport.h"
#include "hosts/vst2/VSTFormat.h"
#include "hosts/vst3/VST3Format.h"
#include "hosts/vst3/Vst3Fixture.h"
#include "model/context/UserMessenger.h"
#include "model/groups/NodletGroup.h"
#include "model/parameters/Parameter.h"
#include "model/registry/Factory.h"
#include "platform/preferences/Settings.h"
#include "support/DocumentHost.h"
#include "support/LogCapture.h"
#include "support/ModuleBench.h"
#include "support/PatchHost.h"
#include "support/ScratchFolder.h"
#include "support/ShownTexts.h"
#include "util/SettingNames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <sstream>

namespace tarvik::test {
namespace {

namespace fs = std::filesystem;

// A format and the test plug-in it is tried with.
struct FormatKit {
    const char* name;
    // The format's factory over the plug-in copied below folder (a fresh
    // scratch folder), as the application makes it.
    std::function<std::unique_ptr<NodletFactory>(const std::string& folder)> scan;
    const char* displayName;  // the start of the plug-in's (first) palette entry
    int32_t parameter;        // a plug-in parameter of the module
    // Why the plug-in's parameter values may differ after reopening while
    // its state is the same bytes; null when they come back too.
    const char* valuesApart;
    // The plug-in holds its values in single precision: they come back
    // rounded to it, so their texts differ from the saved ones.
    bool singlePrecision;
};

void PrintTo(const FormatKit& k, std::ostream* os)
{
    *os << k.name;
}

void copyFile(const std::string& from, const std::string& to)
{
    fs::create_directories(fs::path(to).parent_path());
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

std::unique_ptr<NodletFactory> scanVst2(const std::string& folder)
{
    copyFile(NODLET_TEST_VST, folder + "/vst/TestGain.so");
    writeConfigStringValue(setting::VST_path, folder + "/vst");
    VSTFormat::Options o;
    o.cacheFolder = folder + "/app";
    fs::create_directories(o.cacheFolder);
    o.probeProgram = NODLET_PROBE_PROGRAM;
    o.systemFolders.clear();
    return std::make_unique<VSTFactory>(o);
}

std::unique_ptr<NodletFactory> scanVst3(const std::string& folder)
{
    const std::string code = "/Contents/" + std::string(PBundleCode::architecture()) + "-linux/";
    copyFile(testLibrary(), folder + "/vst3/Conformance.vst3" + code + "Conformance.so");
    VST3Format::Config c;
    c.applicationFolder = folder + "/app";
    fs::create_directories(c.applicationFolder);
    c.searchFolders = {folder + "/vst3"};
    c.prober = [](const std::string& path) {
        return VST3Format::probeInChild(ProbeRunner(NODLET_PROBE_PROGRAM), path);
    };
    return std::make_unique<VST3Factory>(c);
}

std::unique_ptr<NodletFactory> scanUnits(const std::string& folder)
{
    useTestUnitFolders();
    return std::make_unique<AUFactory>(folder, ProbeRunner(NODLET_PROBE_PROGRAM));
}

std::unique_ptr<NodletFactory> scanSdk(const std::string& folder)
{
    const std::string bundle = std::string(NODLET_SDK_EXAMPLES);
    const std::string arch = std::string(PBundleCode::architecture()) + "-linux/";
    copyFile(bundle + "/Contents/Info.plist", folder + "/plugins/NodletExamples.bundle/Contents/Info.plist");
    copyFile(bundle + "/Contents/" + arch + "NodletExamples.so",
             folder + "/plugins/NodletExamples.bundle/Contents/" + arch + "NodletExamples.so");
    writeConfigStringValue(setting::Application_baseDir, folder);
    return std::make_unique<PluginFactory>(childProbe());
}

const FormatKit kFormats[] = {
    {"VST2", &scanVst2, "TestGain", 0, "the test plug-in's chunk is a fixed pattern, not its parameters", false},
    {"VST3", &scanVst3, "Test Effect", 0, nullptr, false},
    {"AU", &scanUnits, "Gain", 0, nullptr, true},
    {"SDK", &scanSdk, "Stereo Gain", 0, nullptr, false},
};

// How far a value that came back may be from the one saved.
double tolerance(const FormatKit& k)
{
    return k.singlePrecision ? 1e-6 : 1e-12;
}

// The text without the lines of the plug-in's parameters (ids from 0).
std::string withoutPluginValues(const std::string& element)
{
    std::istringstream in(element);
    std::string out;
    for (std::string line; std::getline(in, line);) {
        const size_t at = line.find("<Parameter id=\"");
        if (at != std::string::npos && line[at + 15] != '-')
            continue;
        out += line + "\n";
    }
    return out;
}

class PluginConformanceTest : public ::testing::TestWithParam<FormatKit> {
protected:
    void SetUp() override
    {
        UserMessenger::install(&shown);
        factory = GetParam().scan(scratch.path());
        std::vector<FactoryEntry> listed;
        factory->list(listed);
        for (const FactoryEntry& e : listed) {
            names.push_back(e.getDisplayName());
            if (e.getDisplayName().rfind(GetParam().displayName, 0) == 0 && typeId.empty()) {
                typeId = e.getTypeId();
                entry = e;
            }
        }
    }
    void TearDown() override
    {
        again.reset();
        if (registered)
            Factory::instance()->removeEntry(entry);
        factory.reset();
        UserMessenger::install(nullptr);
        writeConfigStringValue(setting::VST_path, "");
        writeConfigStringValue(setting::Application_baseDir, "");
    }
    // The plug-in's module, made through the registry as the patch reader
    // makes it, in host's patch.
    Nodlet* addToPatch(PatchHost& host)
    {
        if (!registered)
            Factory::instance()->addEntry(factory.get(), entry);
        registered = true;
        Nodlet* m = Factory::instance()->newInstance(&host.instance(), typeId, "");
        if (!m)
            return nullptr;
        host.add(m);
        EXPECT_TRUE(m->isEnabled());
        return m;
    }
    // The plug-in parameter of a fresh module m in host's patch.
    Parameter* freshParameter(PatchHost& host, Nodlet*& m)
    {
        m = addToPatch(host);
        Parameter* p = m ? m->getParameter(GetParam().parameter) : nullptr;
        EXPECT_NE(p, nullptr) << "the plug-in's parameters are the module's";
        return p;
    }
    // The value a fraction of the way through p's range.
    static double within(const Parameter& p, double fraction)
    {
        return p.getMin() + fraction * (p.getMax() - p.getMin());
    }
    // Saves host's patch to patchPath; the module's element as written.
    std::string save(PatchHost& host)
    {
        host.root().prepareSave();
        XMLSerializer writer;
        EXPECT_TRUE(writer.save(&host.root(), patchPath(), &host.instance(), false));
        std::ostringstream text;
        EXPECT_TRUE(writer.save(&host.root(), text, &host.instance(), false));
        return moduleElement(text.str(), typeId);
    }
    // Opens patchPath in a fresh document; its module of the plug-in.
    Nodlet* reopen()
    {
        again = std::make_unique<DocumentHost>(44100, 64);
        if (!again->open(patchPath()))
            return nullptr;
        auto* document = dynamic_cast<NodletDocument*>(again->instance().getDocument());
        if (!document || !document->getRoot())
            return nullptr;
        for (const auto& [uid, m] : document->getRoot()->getChildMap())
            if (m->getTypeId() == typeId)
                return m;
        return nullptr;
    }
    // The reopened module's element as a new save writes it.
    std::string savedElement(Nodlet& m)
    {
        auto* document = dynamic_cast<NodletDocument*>(again->instance().getDocument());
        document->getRoot()->prepareSave();
        std::ostringstream text;
        XMLSerializer writer;
        EXPECT_TRUE(writer.save(document->getRoot(), text, &again->instance(), false));
        return moduleElement(text.str(), m.getTypeId());
    }
    std::string patchPath() const { return scratch.path() + "/song.nodlet"; }
    Nodlet* make(NodletContext* context)
    {
        Nodlet* m = factory->create(context, typeId);
        EXPECT_NE(m, nullptr) << GetParam().name << " " << typeId;
        return m;
    }
    // The module's element of a saved patch.
    static std::string moduleElement(const std::string& patch, const std::string& type)
    {
        const size_t at = patch.find("type=\"" + type + "\"");
        if (at == std::string::npos)
            return {};
        const size_t start = patch.rfind("<Nodlet ", at);
        const size_t end = patch.find("</Nodlet>", at);
        return start == std::string::npos || end == std::string::npos ? std::string()
                                                                       : patch.substr(start, end - start);
    }

    ScratchFolder scratch;
    ShownTexts shown;
    LogCapture log;
    std::unique_ptr<NodletFactory> factory;
    std::unique_ptr<DocumentHost> again;
    std::vector<std::string> names;
    std::string typeId;
    FactoryEntry entry;
    bool registered = false;
};

TEST_P(PluginConformanceTest, TheScanListsThePluginAndCreatesAWorkingModule)
{
    ASSERT_FALSE(typeId.empty()) << GetParam().name << " lists: " << ::testing::PrintToString(names);
    ModuleBench bench(44100, 64);
    Nodlet& m = bench.load(make(&bench.context()));
    EXPECT_TRUE(m.isEnabled());
    EXPECT_EQ(m.getTypeId(), typeId);
    ASSERT_GE(m.getNumInputs(SignalSample), 1u);
    ASSERT_GE(m.getNumOutputs(SignalSample), 1u);
    Parameter* p = m.getParameter(GetParam().parameter);
    ASSERT_NE(p, nullptr) << "the plug-in's parameters are the module's";

    bench.setInputConstant(0, 0.5);
    bench.runBlocks(8);
    const std::vector<Sample>& out = bench.output(0);
    ASSERT_EQ(out.size(), 8u * 64u);
    bool sounding = false;
    for (Sample s : out) {
        ASSERT_TRUE(std::isfinite(double(s)));
        sounding = sounding || s != 0;
    }
    EXPECT_TRUE(sounding) << "the input reached the output";
}

TEST_P(PluginConformanceTest, AStateComesBackByteForByteThroughASavedAndReopenedPatch)
{
    ASSERT_FALSE(typeId.empty());
    std::string first;
    double edited = 0.0;
    {
        PatchHost host(44100, 64);
        Nodlet* m = nullptr;
        Parameter* p = freshParameter(host, m);
        ASSERT_NE(p, nullptr);
        edited = within(*p, 0.3);
        PatchHost::setAndTell(*m, GetParam().parameter, edited);
        // A GUI tick and a played patch, so that the edit reached the plug-in
        // in every format.
        dynamic_cast<HostedPluginNodlet&>(*m).OnIdle(0);
        auto& sink = host.add(new CaptureSink(1, 1 << 12));
        ASSERT_TRUE(host.link(*m, 0, sink, 0));
        ASSERT_TRUE(host.renderOffline(1024));
        dynamic_cast<HostedPluginNodlet&>(*m).OnIdle(0);
        first = save(host);
    }
    ASSERT_FALSE(first.empty());

    Nodlet* reopened = reopen();
    ASSERT_NE(reopened, nullptr);
    EXPECT_TRUE(reopened->isEnabled());
    dynamic_cast<HostedPluginNodlet&>(*reopened).OnIdle(0);
    const std::string reopenedElement = savedElement(*reopened);
    EXPECT_NE(first.find("<CustomData"), std::string::npos) << "the module holds its plug-in's state";
    if (GetParam().valuesApart) {
        EXPECT_EQ(withoutPluginValues(reopenedElement), withoutPluginValues(first)) << GetParam().valuesApart;
        return;
    }
    if (GetParam().singlePrecision)
        EXPECT_EQ(withoutPluginValues(reopenedElement), withoutPluginValues(first));
    else
        EXPECT_EQ(reopenedElement, first);
    double value = 0.0;
    ASSERT_TRUE(reopened->getParameter(GetParam().parameter));
    reopened->getParameter(GetParam().parameter)->getValue(value);
    EXPECT_NEAR(value, edited, tolerance(GetParam())) << "the module shows what its plug-in holds";
}

// Edits of a patch that never played: what is saved is what the user set.
TEST_P(PluginConformanceTest, AnEditOfAPatchThatNeverPlayedComesBackAfterReopening)
{
    if (GetParam().valuesApart)
        GTEST_SKIP() << GetParam().valuesApart;
    ASSERT_FALSE(typeId.empty());
    const int32_t id = GetParam().parameter;
    double edited = 0.0;
    {
        PatchHost host(44100, 64);
        Nodlet* m = nullptr;
        Parameter* p = freshParameter(host, m);
        ASSERT_NE(p, nullptr);
        edited = within(*p, 0.7);
        PatchHost::setAndTell(*m, id, edited);
        save(host);
    }
    Nodlet* reopened = reopen();
    ASSERT_NE(reopened, nullptr);
    dynamic_cast<HostedPluginNodlet&>(*reopened).OnIdle(0);
    Parameter* p = reopened->getParameter(id);
    ASSERT_NE(p, nullptr);
    double value = 0.0;
    p->getValue(value);
    EXPECT_NEAR(value, edited, tolerance(GetParam()));
}

TEST_P(PluginConformanceTest, SavedParameterAttributesComeBackAfterReopening)
{
    ASSERT_FALSE(typeId.empty());
    const int32_t id = GetParam().parameter;
    double low = 0.0;
    double high = 0.0;
    {
        PatchHost host(44100, 64);
        Nodlet* m = nullptr;
        Parameter* p = freshParameter(host, m);
        ASSERT_NE(p, nullptr);
        low = within(*p, 0.2);
        high = within(*p, 0.8);
        ASSERT_TRUE(p->setUserMax(high));
        ASSERT_TRUE(p->setUserMin(low));
        p->setMutationFactor(0.25);
        p->setLockedForRandom(true);
        save(host);
    }
    Nodlet* reopened = reopen();
    ASSERT_NE(reopened, nullptr);
    Parameter* p = reopened->getParameter(id);
    ASSERT_NE(p, nullptr);
    EXPECT_NEAR(p->getUserMin(), low, 1e-6);
    EXPECT_NEAR(p->getUserMax(), high, 1e-6);
    EXPECT_DOUBLE_EQ(p->getMutationFactor(), 0.25);
    EXPECT_TRUE(p->isLockedForRandom());
    auto* late = dynamic_cast<LateParameters*>(reopened);
    ASSERT_NE(late, nullptr);
    EXPECT_TRUE(late->lateParametersEmpty());
}

INSTANTIATE_TEST_SUITE_P(Formats, PluginConformanceTest, ::testing::ValuesIn(kFormats),
                         [](const ::testing::TestParamInfo<FormatKit>& info) { return info.param.name; });

} // namespace
} // namespace tarvik::test
