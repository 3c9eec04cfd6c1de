// The same cases over every plug-in format, each with our own test plug-in
// scanned from a scratch folder the way the application scans it (every
// candidate probed in the probe program): what the palette lists, the module
// it makes, a block through it, its state through a saved and reopened
// patch, and the saved attributes of its plug-in parameters.
#include "document/NodletDocument.h"
#include "document/xml/XMLSerializer.h"
#include "hosts/au/AUFactory.h"
#include "hosts/au/AUTestSupport.h"
#include "hosts/common/HostedPluginNodlet.h"
#include "hosts/common/ProbeRunner.h"
#include "hosts/sdk/PluginFactory.h"
#include "hosts/sdk/SDKTestSupport.h"
#include "hosts/vst2/VSTFactory.h"
#include "hosts/vst3/VST3Factory.h"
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
    // Why the format applies no saved parameter attributes; null when it does.
    const char* noLateParameters;
    // Why the plug-in's parameter values may differ after reopening while
    // its state is the same bytes; null when they come back too.
    const char* valuesApart;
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
    VSTFactory::Options o;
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
    VST3Factory::Config c;
    c.applicationFolder = folder + "/app";
    fs::create_directories(c.applicationFolder);
    c.searchFolders = {folder + "/vst3"};
    c.prober = [](const std::string& path) {
        return VST3Factory::probeInChild(ProbeRunner(NODLET_PROBE_PROGRAM), path);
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
    {"VST2", &scanVst2, "TestGain", 0, nullptr, "the test plug-in's chunk is a fixed pattern, not its parameters"},
    {"VST3", &scanVst3, "Test Effect", 0,
     "a VST 3 module makes its parameters in init and takes their values back from the plug-in's state", nullptr},
    {"AU", &scanUnits, "Gain", 0, nullptr,
     "the reopened module's parameters are not read back from the unit that took the class info"},
    {"SDK", &scanSdk, "Stereo Gain", 0, nullptr, nullptr},
};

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
        if (registered)
            Factory::instance()->removeEntry(entry);
        factory.reset();
        UserMessenger::install(nullptr);
        writeConfigStringValue(setting::VST_path, "");
        writeConfigStringValue(setting::Application_baseDir, "");
    }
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
    Factory::instance()->addEntry(factory.get(), entry);
    registered = true;
    const std::string path = scratch.path() + "/song.nodlet";
    std::string first;
    {
        PatchHost host(44100, 64);
        Nodlet* m = Factory::instance()->newInstance(&host.instance(), typeId, "");
        ASSERT_NE(m, nullptr);
        host.add(m);
        ASSERT_TRUE(m->isEnabled());
        Parameter* p = m->getParameter(GetParam().parameter);
        ASSERT_NE(p, nullptr);
        PatchHost::setAndTell(*m, GetParam().parameter, p->getMin() + 0.3 * (p->getMax() - p->getMin()));
        // A GUI tick and a played patch, so that the edit reached the plug-in
        // in every format.
        dynamic_cast<HostedPluginNodlet&>(*m).OnIdle(0);
        auto& sink = host.add(new CaptureSink(1, 1 << 12));
        ASSERT_TRUE(host.link(*m, 0, sink, 0));
        ASSERT_TRUE(host.renderOffline(1024));
        dynamic_cast<HostedPluginNodlet&>(*m).OnIdle(0);
        host.root().prepareSave();
        XMLSerializer writer;
        ASSERT_TRUE(writer.save(&host.root(), path, &host.instance(), false));
        std::ostringstream text;
        ASSERT_TRUE(writer.save(&host.root(), text, &host.instance(), false));
        first = moduleElement(text.str(), typeId);
    }
    ASSERT_FALSE(first.empty());

    DocumentHost again(44100, 64);
    ASSERT_TRUE(again.open(path));
    auto* document = dynamic_cast<NodletDocument*>(again.instance().getDocument());
    ASSERT_TRUE(document && document->getRoot());
    Nodlet* reopened = nullptr;
    for (const auto& [uid, m] : document->getRoot()->getChildMap())
        if (m->getTypeId() == typeId)
            reopened = m;
    ASSERT_NE(reopened, nullptr);
    EXPECT_TRUE(reopened->isEnabled());
    dynamic_cast<HostedPluginNodlet&>(*reopened).OnIdle(0);
    document->getRoot()->prepareSave();
    std::ostringstream second;
    XMLSerializer writer;
    ASSERT_TRUE(writer.save(document->getRoot(), second, &again.instance(), false));
    const std::string reopenedElement = moduleElement(second.str(), typeId);
    EXPECT_NE(first.find("<CustomData"), std::string::npos) << "the module holds its plug-in's state";
    if (!GetParam().valuesApart)
        EXPECT_EQ(reopenedElement, first);
    else
        EXPECT_EQ(withoutPluginValues(reopenedElement), withoutPluginValues(first)) << GetParam().valuesApart;
}

TEST_P(PluginConformanceTest, SavedParameterAttributesApplyOnceThePluginIsOpen)
{
    if (GetParam().noLateParameters)
        GTEST_SKIP() << GetParam().noLateParameters;
    ASSERT_FALSE(typeId.empty());
    ModuleBench bench(44100, 64);
    Nodlet* m = make(&bench.context());
    auto* late = dynamic_cast<LateParameters*>(m);
    ASSERT_NE(late, nullptr);
    const int32_t id = GetParam().parameter;
    late->addUserMax(id, 0.8);
    late->addUserMin(id, 0.2);
    late->addMutationFactor(id, 0.25);
    late->addLockedForRandom(id, std::string("true"));
    late->addUserMin(id + 1000, 0.5);  // no such parameter: skipped
    bench.load(m);
    Parameter* p = m->getParameter(id);
    ASSERT_NE(p, nullptr);
    EXPECT_DOUBLE_EQ(p->getUserMin(), 0.2);
    EXPECT_DOUBLE_EQ(p->getUserMax(), 0.8);
    EXPECT_DOUBLE_EQ(p->getMutationFactor(), 0.25);
    EXPECT_TRUE(p->isLockedForRandom());
    EXPECT_TRUE(late->lateParametersEmpty());
}

INSTANTIATE_TEST_SUITE_P(Formats, PluginConformanceTest, ::testing::ValuesIn(kFormats),
                         [](const ::testing::TestParamInfo<FormatKit>& info) { return info.param.name; });

} // namespace
} // namespace tarvik::test
