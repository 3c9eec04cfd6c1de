#include "document/LoadTestSupport.h"
#include "files/media/PxAudioFile.h"
#include "model/context/DSPInfo.h"
#include "model/parameters/Parameter.h"
#include "model/registry/BasicNodletsCatalogue.h"
#include "support/AllocationGuard.h"
#include "support/LogCapture.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// Every creatable type fed values from outside that no control offers: NaN,
// infinities, the ends of double and of 32-bit integers, far below and above
// every range. Run in the address- and undefined-behaviour-sanitizer tree
// too, where any undefined conversion or overflow fails the run.
namespace tarvik::test {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
const std::vector<double> kHostile = {
    std::numeric_limits<double>::quiet_NaN(), kInf, -kInf, std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(), 1e308, 2e9, -2e9,
    -2147483648.0, 2147483647.0, -4294967295.0, 4294967296.5, -0.0, 1e-310,
};

// The value the k-th parameter of a module gets in a round: hostile ones
// from the table, in-range ones drawn from the parameter's own range.
double valueFor(const Parameter& p, size_t k, size_t round, bool hostile, std::mt19937& random)
{
    if (hostile)
        return kHostile[(k * 5 + round) % kHostile.size()];
    std::uniform_real_distribution<double> fraction(0.0, 1.0);
    const double v = p.getMin() + (p.getMax() - p.getMin()) * fraction(random);
    return p.getType() == Parameter::RealType ? v : std::round(v);
}

// Every number and switch parameter of the module's own.
std::vector<Parameter*> ownParameters(Nodlet& module)
{
    std::vector<Parameter*> all, own;
    module.getParameters(all);
    for (Parameter* p : all)
        if (p->getId() >= 0 && p->getType() != Parameter::StringType)
            own.push_back(p);
    return own;
}

void denseMIDI(ModuleBench& bench, Nodlet& module, uint64_t block)
{
    for (size_t port = 0; port < module.getNumInputs(SignalMIDI); ++port)
        for (uint8_t k = 0; k < 20; ++k) {
            const uint64_t at = block * bench.blockSize() + k;
            bench.addMIDI(port, at, uint8_t(0x90 | (k % 3)), uint8_t(k * 6), uint8_t(127 - k));
            bench.addMIDI(port, at + 1, uint8_t(0xB0 | (k % 3)), uint8_t(k * 6), uint8_t(k));
        }
#ifdef NODLET_DISCRETE
    for (size_t port = 0; port < module.getNumInputs(SignalDiscrete); ++port)
        for (uint8_t k = 0; k < 40; ++k)
            bench.addDiscrete(port, block * bench.blockSize() + k, kHostile[k % kHostile.size()], k % 3);
#endif
}

// DSP settings a user can choose at 768 kHz: the largest block, FFT and
// overlap (what a module makes for them; blocks of 65536 samples for every
// type would take most of the test's time); one-sample blocks with the
// largest FFT, with the default one and with the shortest hop. Dense events
// come in the blocks that can take them whole.
struct Settings {
    const char* name;
    int32_t rate, block, fftSize, overlap;
    size_t blocks;
    bool dense;
};
const Settings kSettings[] = {
    {"768 kHz, block 64", 768000, 64, 512, 2, 2, true},
    {"768 kHz, block 65536, FFT 131072, overlap 128", 768000, 65536, 131072, 128, 0, false},
    {"768 kHz, block 1, FFT 131072, overlap 128", 768000, 1, 131072, 128, 1, false},
    {"768 kHz, block 1, FFT 512, overlap 2", 768000, 1, 512, 2, 4, false},
    {"768 kHz, block 1, FFT 32, overlap 32", 768000, 1, 32, 32, 4, false},
    {"44.1 kHz, block 1024", 44100, 1024, 512, 2, 1, false},
};
// No module asks for more in one piece at any of them: the 512 MB a module
// may take for memory that follows settings or parameters, and the sample
// memory limit of the buffers for this test.
constexpr uint64_t kLargestRequest = uint64_t(512) << 20;

// The buffers' sample memory limit for a scope.
struct SampleMemoryLimit {
    const uint64_t saved = PxAudioFile::sampleMemoryLimit();
    explicit SampleMemoryLimit(uint64_t bytes) { PxAudioFile::setSampleMemoryLimit(bytes); }
    ~SampleMemoryLimit() { PxAudioFile::setSampleMemoryLimit(saved); }
};

// Processing with hostile values set as a window sets them, then under new
// DSP settings up to 768 kHz and the largest block: no sanitizer report,
// nothing allocated while processing, no allocation past the largest a
// module may make.
TEST(HostileValues, EveryTypeProcessesHostileValuesWithoutAllocating)
{
    const SampleMemoryLimit limit(kLargestRequest);
    // Made once: the tables of a large FFT take a while to build.
    std::vector<std::shared_ptr<DSPInfo>> settingsMade;
    {
        LogCapture quiet;
        for (const Settings& settings : kSettings)
            settingsMade.push_back(std::make_shared<DSPInfo>(settings.rate, settings.block, settings.fftSize,
                                                             settings.overlap, 0, 0));
    }
    size_t checked = 0;
    for (const BasicNodletsCatalogue::Row& row : BasicNodletsCatalogue::rows()) {
        if (!BasicNodletsCatalogue::creatorOf(row))
            continue;
        SCOPED_TRACE(row.typeId);
        LogCapture quiet;
        Nodlet* module = BasicNodletsCatalogue::create(row);
        ASSERT_NE(module, nullptr);
        ModuleBench bench(44100, 64);
        bench.load(module);
        for (size_t pin = 0; pin < module->getNumInputs(SignalSample); ++pin)
            bench.setInputConstant(pin, pin % 2 ? Sample(1e30) : Sample(-0.5));
        const std::vector<Parameter*> parameters = ownParameters(*module);
        std::mt19937 random(7);
        for (size_t round = 0; round < 3; ++round) {
            denseMIDI(bench, *module, bench.position() / bench.blockSize());
            for (size_t k = 0; k < parameters.size(); ++k)
                bench.setParameter(parameters[k]->getId(), valueFor(*parameters[k], k, round, true, random));
            bench.runBlocks(2);
            bench.runModuleCommands();
            bench.runIdle();
        }
        for (size_t k = 0; k < std::size(kSettings); ++k) {
            const Settings& settings = kSettings[k];
            SCOPED_TRACE(settings.name);
            AllocationGuard::resetLargestRequest();
            bench.changeSettings(settingsMade[k]);
            EXPECT_LE(AllocationGuard::largestRequest(), kLargestRequest) << "one allocation for these settings";
            if (settings.dense)
                denseMIDI(bench, *module, bench.position() / bench.blockSize());
            bench.runBlocks(settings.blocks);
        }
        // Every parameter at the largest value a user can choose at 768 kHz;
        // then back.
        bench.changeSettings(settingsMade[0]);
        AllocationGuard::resetLargestRequest();
        for (Parameter* p : parameters)
            bench.setParameter(p->getId(), p->getMax());
        bench.runModuleCommands();
        bench.runIdle();
        bench.runBlocks(1);
        EXPECT_LE(AllocationGuard::largestRequest(), kLargestRequest) << "one allocation for the largest values";
        for (Parameter* p : parameters)
            bench.setParameter(p->getId(), p->getMin());
        bench.runIdle();
        bench.changeSettings(settingsMade.back());
        bench.runBlocks(1);
        if (module->hasFlags(Nodlet::FlagStepByStep))
            bench.runSamples(32);
        EXPECT_EQ(bench.processingAllocations(), 0u) << "allocations inside processing";
        EXPECT_EQ(bench.processingFrees(), 0u) << "frees inside processing";
        ++checked;
    }
    EXPECT_GT(checked, 100u);
}

// The lines of a and b that differ, at most a few, each under the line of
// the module that holds it.
std::string differingLines(const std::string& a, const std::string& b)
{
    std::istringstream ia(a), ib(b);
    std::string la, lb, out, module;
    int shown = 0;
    for (int line = 1; std::getline(ia, la); ++line) {
        if (!std::getline(ib, lb))
            lb = "<end>";
        if (la.find("<Nodlet ") != std::string::npos)
            module = la.substr(la.find_first_not_of('\t'));
        if (la != lb && shown++ < 30)
            out += "  line " + std::to_string(line) + " in " + module.substr(0, 120) + ":\n    " + la + "\n    " + lb + "\n";
    }
    return out;
}

// A patch's modules with the instance's turns the program gives them: the
// module commands they posted run and the idle passes go round, as after a
// window's edit or an opened file.
class HostileRoundTrip : public ::testing::TestWithParam<bool> {
protected:
    DSPInfo dsp{44100, 64, 512, 2, 0, 0};
    BenchContext context{&dsp};

    void SetUp() override { context.setDSPInfo(&dsp); }

    void settle(NodletGroup& root)
    {
        for (int pass = 0; pass < 2; ++pass) {
            const std::vector<InstanceEvent> events = std::move(context.events);
            context.events.clear();
            for (const InstanceEvent& e : events)
                if (e.kind == InstanceEvent::ModuleCommand)
                    for (const auto& [uid, module] : root.getChildMap())
                        if (module->uidRef() == e.uid)
                            module->executeCommand(e.text, e.text2);
            context.runNonGuiIdle();
            for (size_t i = 0; i < context.guiIdleListeners.size(); ++i)
                context.guiIdleListeners[i]->OnIdle(100);
        }
    }

    std::string saveSettled(NodletGroup& root)
    {
        settle(root);
        root.prepareSave();
        return patchText(&root);
    }
};

// One patch of every type with its parameters set as a window or OSC sets
// them (hostile or in-range values), written, read back and written again:
// the two texts are the same bytes.
TEST_P(HostileRoundTrip, SaveReadSaveGivesIdenticalBytesForEveryType)
{
    const bool hostile = GetParam();
    LogCapture quiet;
    auto root = std::make_unique<NodletGroup>(nullptr);
    root->init(&context, &dsp);
    std::mt19937 random(11);
    size_t made = 0;
    for (const BasicNodletsCatalogue::Row& row : BasicNodletsCatalogue::rows()) {
        if (!BasicNodletsCatalogue::creatorOf(row))
            continue;
        Nodlet* module = BasicNodletsCatalogue::create(row);
        ASSERT_NE(module, nullptr) << row.typeId;
        module->init(&context, &dsp);
        root->addNodlet(module);
        const std::vector<Parameter*> parameters = ownParameters(*module);
        for (size_t k = 0; k < parameters.size(); ++k) {
            module->setParameterDouble(parameters[k], valueFor(*parameters[k], k + made, 0, hostile, random));
            module->fireParameterUpdate(parameters[k], true);
        }
        ++made;
    }
    ASSERT_GT(made, 100u);
    const std::string first = saveSettled(*root);
    root.reset();

    XMLSerializer reader;
    auto loaded = reader.loadText(first, &context, nullptr);
    ASSERT_TRUE(loaded);
    loaded->finishLoad();
    const std::string second = saveSettled(*loaded);
    EXPECT_TRUE(first == second) << differingLines(first, second);
}

// A value below its range, and values that are no number, read back as
// they were written: restoring the saved range does not move the value.
TEST_F(HostileRoundTrip, ValuesOutsideTheirRangeComeBackAsWritten)
{
    LogCapture quiet;
    for (double value : {-4294967295.0, std::numeric_limits<double>::quiet_NaN(), kInf, -kInf, -0.0}) {
        auto root = std::make_unique<NodletGroup>(nullptr);
        root->init(&context, &dsp);
        // The first built-in type with a number parameter of its own.
        Nodlet* module = nullptr;
        Parameter* number = nullptr;
        for (const BasicNodletsCatalogue::Row& row : BasicNodletsCatalogue::rows()) {
            if (!BasicNodletsCatalogue::creatorOf(row))
                continue;
            module = BasicNodletsCatalogue::create(row);
            for (Parameter* p : ownParameters(*module))
                if (p->getType() == Parameter::RealType && p->getMax() > p->getMin() && !number)
                    number = p;
            if (number)
                break;
            delete module;
        }
        ASSERT_TRUE(number);
        module->init(&context, &dsp);
        root->addNodlet(module);
        ASSERT_TRUE(number->setUserMin(0.75 * number->getMin() + 0.25 * number->getMax()));
        module->setParameterDouble(number, value);
        const std::string first = patchText(root.get());
        root.reset();

        XMLSerializer reader;
        auto loaded = reader.loadText(first, &context, nullptr);
        ASSERT_TRUE(loaded);
        loaded->finishLoad();
        EXPECT_EQ(patchText(loaded.get()), first) << value;
    }
}

// Values a module does not keep as set, and a user range that six digits
// do not hold, each on a module of its own: set as a window sets them,
// saved (at once, or after the program's idle turns), read back and saved
// again, the two texts are the same bytes.
TEST_F(HostileRoundTrip, ValuesAModuleDoesNotKeepAreWrittenAsItKeepsThem)
{
    struct Case {
        const char* typeId;
        std::vector<std::pair<int, double>> values;
    };
    // Loop points beyond the buffer or below its start; a "Bound 2" above
    // the Nyquist frequency (Bound 1 is kept as set); loop points at the
    // ends of a user range of 2147483647.
    std::vector<Case> cases = {
        {"com.tarvik.BasicAudioBuffer2_2", {{2, 2e9}, {3, 2147483647.0}}},
        {"com.tarvik.BasicAudioBuffer2Ex_1", {{2, -2147483648.0}, {3, 0.0}}},
        {"com.tarvik.FrequencyGate", {{1, 1e308}}},
        {"com.tarvik.FrequencyGate", {{0, 30000.0}, {1, 30000.0}}},
        {"com.tarvik.FrequencyGate", {{1, kInf}}},
        {"com.tarvik.AudioFileLooper2", {{10, 2147483647.0}}},
        {"com.tarvik.AudioFileLooper2", {{9, 2147483647.0}}},
        {"com.tarvik.AudioFileLooper2", {{9, 2147483646.0}, {10, 2147483600.0}}},
    };
    // "Size in ms" (id 0 of the buffers and viewers) at values no sizing
    // takes: the module keeps the size it has and writes that.
    const std::vector<const char*> sized = {"com.tarvik.BasicAudioBuffer", "com.tarvik.BasicAudioBuffer2_1",
                                            "com.tarvik.BasicAudioBuffer2Ex_2", "com.tarvik.WaveViewer_1",
                                            "com.tarvik.BasicWaveViewer_2"};
    for (const char* typeId : sized)
        for (double ms : {std::numeric_limits<double>::quiet_NaN(), -kInf, 1e308, -1e12, 360001.0, 2e9})
            cases.push_back({typeId, {{0, ms}}});
    // A sizing after the points were set: both saves hold the new range.
    cases.push_back({"com.tarvik.BasicAudioBuffer2_1", {{2, 10.0}, {3, 20.0}, {0, 2.0}}});
    cases.push_back({"com.tarvik.BasicAudioBuffer2Ex_1", {{0, 7000.0}}});
    LogCapture quiet;
    for (const bool atOnce : {true, false})
        for (const Case& c : cases) {
            std::ostringstream trace;
            trace << c.typeId << ' ' << c.values.back().second << (atOnce ? ", saved at once" : ", saved after idle");
            SCOPED_TRACE(trace.str());
            const BasicNodletsCatalogue::Row* row = BasicNodletsCatalogue::find(c.typeId);
            ASSERT_TRUE(row);
            auto root = std::make_unique<NodletGroup>(nullptr);
            root->init(&context, &dsp);
            Nodlet* module = BasicNodletsCatalogue::create(*row);
            ASSERT_TRUE(module);
            module->init(&context, &dsp);
            root->addNodlet(module);
            for (const auto& [id, value] : c.values) {
                Parameter* p = module->getParameter(id);
                ASSERT_TRUE(p);
                module->setParameterDouble(p, value);
                module->fireParameterUpdate(p, true);
            }
            root->prepareSave();
            const std::string first = atOnce ? patchText(root.get()) : saveSettled(*root);
            root.reset();

            XMLSerializer reader;
            auto loaded = reader.loadText(first, &context, nullptr);
            ASSERT_TRUE(loaded);
            loaded->finishLoad();
            const std::string second = saveSettled(*loaded);
            EXPECT_TRUE(first == second) << differingLines(first, second);
        }
}

// Loop points set inside the buffer (as dragging the selection sets them)
// open as saved, with and without a preset recalled on opening: the patch
// reads and saves to the same bytes and the loop plays; a sizing made after
// opening still sets the loop back to the whole buffer.
TEST_F(HostileRoundTrip, LoopPointsInsideTheBufferOpenAsSaved)
{
    // A one-channel plain buffer: its parameters and pins.
    constexpr int kSize = 0, kInterpolation = 1, kIn = 2, kOut = 3;
    constexpr size_t kAudio = 0, kPlayGate = 1, kRecordGate = 3, kCount = 1;
    LogCapture quiet;
    for (const bool withPreset : {false, true}) {
        SCOPED_TRACE(withPreset ? "with a preset" : "without presets");
        auto root = std::make_unique<NodletGroup>(nullptr);
        root->init(&context, &dsp);
        Nodlet* buffer = BasicNodletsCatalogue::create(*BasicNodletsCatalogue::find("com.tarvik.BasicAudioBuffer2_1"));
        ASSERT_TRUE(buffer);
        buffer->init(&context, &dsp);
        root->addNodlet(buffer);
        // 2 ms: 88 samples, read by truncation.
        buffer->setParameterDouble(buffer->getParameter(kInterpolation), 0.0);
        buffer->setParameterDouble(buffer->getParameter(kSize), 2.0);
        buffer->fireParameterUpdate(buffer->getParameter(kSize), true);
        settle(*root);
        for (const auto& [id, value] : {std::pair{kIn, 10}, {kOut, 20}}) {
            buffer->setParameterInt(buffer->getParameter(id), value);
            buffer->fireParameterUpdate(buffer->getParameter(id), true);
        }
        if (withPreset)
            buffer->addPreset(false, true);
        const std::string first = saveSettled(*root);
        root.reset();

        XMLSerializer reader;
        auto loaded = reader.loadText(first, &context, nullptr);
        ASSERT_TRUE(loaded);
        loaded->finishLoad();
        const std::string second = saveSettled(*loaded);
        EXPECT_TRUE(first == second) << differingLines(first, second);
        ASSERT_EQ(loaded->getChildMap().size(), 1u);
        Nodlet* opened = loaded->getChildMap().begin()->second;

        // Records the ramp 0..87 over the buffer, then plays.
        const uint32_t n = dsp.bufferSize;
        std::vector<std::vector<Sample>> inputs(opened->getNumInputs(SignalSample), std::vector<Sample>(n, 0.0));
        for (size_t pin = 0; pin < inputs.size(); ++pin)
            opened->setSampleInputPointer(pin, inputs[pin].data());
        std::vector<Sample> played;
        for (uint32_t block = 0; block < 4; ++block) {
            for (uint32_t j = 0; j < n; ++j) {
                const uint32_t at = block * n + j;
                inputs[kAudio][j] = static_cast<Sample>(at);
                inputs[kRecordGate][j] = at < 88 ? 1.0 : 0.0;
                inputs[kPlayGate][j] = at >= 2 * n ? 1.0 : 0.0;
            }
            opened->process();
            ASSERT_EQ(opened->getSampleOutputBuffer(kCount)[0], 88.0);
            const Sample* y = opened->getSampleOutputBuffer(kAudio);
            if (block >= 2)
                played.insert(played.end(), y, y + n);
        }
        EXPECT_EQ(played.front(), 10.0);
        EXPECT_EQ(*std::min_element(played.begin(), played.end()), 10.0);
        EXPECT_EQ(*std::max_element(played.begin(), played.end()), 20.0);

        Parameter* size = opened->getParameter(kSize);
        opened->setParameterDouble(size, 3.0);
        opened->fireParameterUpdate(size, true);
        settle(*loaded);
        int in = -1, out = -1;
        opened->getParameter(kIn)->getValue(in);
        opened->getParameter(kOut)->getValue(out);
        EXPECT_EQ(in, 0);
        EXPECT_EQ(out, 131);
    }
}

// Patches written before these values were kept in range open as they did:
// the read bound comes down to the Nyquist frequency, a loop point beyond the
// buffer to its end, and a six-digit user maximum stays the maximum read.
TEST_F(HostileRoundTrip, EarlierPatchesWithValuesOutOfRangeOpenAsBefore)
{
    struct Case {
        const char* typeId;
        int id;
        const char* line;  // the saved parameter line, as written before
        double opensAs;
    };
    const std::vector<Case> cases = {
        {"com.tarvik.FrequencyGate", 1,
         "<Parameter id=\"1\" userMin=\"0\" userMax=\"22050\" lockedForRandom=\"false\" "
         "mutationFactor=\"0.1\">30000.0</Parameter>",
         22050.0},
        {"com.tarvik.BasicAudioBuffer2_2", 2,
         "<Parameter id=\"2\" userMin=\"0\" userMax=\"220498\" lockedForRandom=\"false\" "
         "mutationFactor=\"0.1\">2000000000</Parameter>",
         0.0},
        {"com.tarvik.AudioFileLooper2", 10,
         "<Parameter id=\"10\" userMin=\"1\" userMax=\"2.14748e+09\" lockedForRandom=\"false\" "
         "mutationFactor=\"0.1\">2147483647</Parameter>",
         2147480000.0},
    };
    LogCapture quiet;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typeId);
        auto root = std::make_unique<NodletGroup>(nullptr);
        root->init(&context, &dsp);
        Nodlet* module = BasicNodletsCatalogue::create(*BasicNodletsCatalogue::find(c.typeId));
        module->init(&context, &dsp);
        root->addNodlet(module);
        std::string text = patchText(root.get());
        root.reset();
        const std::string start = "<Parameter id=\"" + std::to_string(c.id) + "\" ";
        const size_t at = text.find(start);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, text.find('\n', at) - at, c.line);

        XMLSerializer reader;
        auto loaded = reader.loadText(text, &context, nullptr);
        ASSERT_TRUE(loaded);
        loaded->finishLoad();
        ASSERT_EQ(loaded->getChildMap().size(), 1u);
        double value = -1.0;
        ASSERT_TRUE(loaded->getChildMap().begin()->second->getParameter(c.id)->getValue(value));
        EXPECT_EQ(value, c.opensAs);
    }
}

INSTANTIATE_TEST_SUITE_P(Values, HostileRoundTrip, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Hostile" : "InRange"; });

} // namespace
} // namespace tarvik::test
