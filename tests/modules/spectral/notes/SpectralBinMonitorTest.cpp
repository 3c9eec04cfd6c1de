#include "modules/spectral/notes/NotesRig.h"

#include "model/context/InstanceEvent.h"
#include "model/module/DeclaredNodlet.h"
#include "modules/spectral/notes/SpectralBinMonitor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace tarvik::test {
namespace spectral_bin_monitor_test {

// A monitor on its own bench with the bin number it reads.
template <class T>
struct MonitorBench {
    explicit MonitorBench(int32_t block = 256, int32_t fftSize = 512, int32_t overlap = 2)
        : bench(block, fftSize, overlap), frames(bench)
    {
        binNumber.assign(bench.dsp->bufferSize, 0.0);
        bench.module.setSampleInputPointer(0, binNumber.data());
    }
    void read(double bin) { std::fill(binNumber.begin(), binNumber.end(), bin); }
    // The GUI thread's idle tick.
    void idle() { bench.module.OnIdle(100.0); }
    std::vector<std::string> renames() const
    {
        std::vector<std::string> texts;
        for (const InstanceEvent& e : bench.context.events)
            if (e.kind == InstanceEvent::Rename)
                texts.emplace_back(e.longText());
        return texts;
    }

    FrameBench<T> bench;
    FedFrames<FrameBench<T>> frames;
    std::vector<Sample> binNumber;
};

TEST(SpectralBinMonitor, BinNumberIsTruncatedAndClampedBeforeItBecomesAnInteger)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double number;
        int32_t bin;
    } cases[] = {
        {3.7, 3}, {-0.5, 0}, {-2.0, 0}, {0.0, 0}, {255.9, 255}, {256.0, 255}, {1000.0, 255},
        {255.99999999, 255},  // rounds up to 256 as a float
        {nan, 0}, {-nan, 0}, {inf, 255}, {-inf, 0}, {1e300, 255}, {-1e300, 0}, {3e9, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(SpectralBinMonitor::binFor(c.number, 256), c.bin);
    }
    // The module reads the first sample of the block.
    MonitorBench<FrequencyValueExtractor> m;
    m.binNumber[0] = nan;
    m.binNumber[1] = 7;
    m.bench.run();
    EXPECT_EQ(m.bench.module.binIndex(), 0);
}

// A display renames itself to its bin's value only when the value changed,
// and only through the GUI idle tick: processing posts nothing.
TEST(SpectralBinMonitor, DisplayRenamesOnTheGUIThreadWhenTheValueChanges)
{
    MonitorBench<FrequencyValueDisplay> m;
    m.read(5.0);
    m.frames.set(0, 5, 0.0f, 0.0f);
    m.bench.run();
    m.idle();
    EXPECT_TRUE(m.renames().empty());  // 0 from the start: the instance name stays
    m.frames.set(0, 5, 0.0f, 440.0f);
    m.bench.run(3);
    EXPECT_TRUE(m.bench.context.events.empty());
    m.idle();
    m.idle();
    EXPECT_EQ(m.renames(), std::vector<std::string>{"440.0"});
    m.frames.set(0, 5, 0.0f, std::numeric_limits<float>::quiet_NaN());
    m.bench.run();
    m.idle();
    EXPECT_EQ(m.renames().size(), 1u);  // NaN never counts as a change
    EXPECT_EQ(m.bench.module.lastValue(), 440.0);
    EXPECT_EQ(m.bench.allocations, 0u);

    MonitorBench<MagnitudeValueDisplay> magnitude;
    magnitude.read(2.0);
    magnitude.frames.set(0, 2, 0.25f, 100.0f);
    magnitude.bench.run();
    magnitude.idle();
    EXPECT_EQ(magnitude.renames(), std::vector<std::string>{"0.250000"});
}

// The pass-through form forwards every frame unchanged; only frame 0 is read.
TEST(SpectralBinMonitor, PassThroughForwardsEveryFrame)
{
    MonitorBench<MagnitudeValueDisplay> m(1024, 512, 4);
    for (size_t i = 0; i < m.frames.magnitude.size(); ++i)
        for (uint32_t k = 0; k < m.bench.bins(); ++k)
            m.frames.magnitude[i][k] = static_cast<float>(i * 1000 + k);
    m.read(3.0);
    m.bench.run();
    const auto& out = m.bench.module.magnitudePorts().out(0);
    ASSERT_EQ(out.size(), m.frames.magnitude.size());
    for (size_t i = 0; i < out.size(); ++i)
        EXPECT_EQ(std::memcmp(out[i], m.frames.magnitude[i].data(), m.bench.bins() * sizeof(float)), 0) << i;
    EXPECT_EQ(m.bench.module.lastValue(), 3.0);
}

// Listens to a linked parameter: who told it, and on which thread.
class LinkedOwner : public DeclaredNodlet {
public:
    LinkedOwner()
    {
        declare("com.tarvik.test.LinkedOwner", "Linked Owner");
        param(0, "Follower").range(0, 1);
    }
    void process() override {}
    void parameterChanged(int id, Parameter* p) override
    {
        DeclaredNodlet::parameterChanged(id, p);
        if (id == 0) {
            ++told;
            thread = std::this_thread::get_id();
        }
    }
    int told = 0;
    std::thread::id thread;
};

// An extractor stores any value in its parameter while processing (the
// range is not enforced) and repeats it on its output; the parameter's
// listeners hear of it on the GUI idle tick only.
TEST(SpectralBinMonitor, ExtractorSetsItsParameterAndTellsListenersOffTheProcessingThread)
{
    MonitorBench<MagnitudeValueExtractor> m;
    LinkedOwner follower;
    Parameter* value = m.bench.module.getParameter(SpectralValueExtractor::ValueParam);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->getName(), "Magnitude Value");
    m.bench.module.addLink(SpectralValueExtractor::ValueParam, follower.getParameter(0));

    m.read(9.0);
    m.frames.set(0, 9, 1.5f, 0.0f);
    std::thread processing([&] { m.bench.run(2); });
    processing.join();
    double stored = 0.0;
    ASSERT_TRUE(value->getValue(stored));
    EXPECT_EQ(stored, 1.5);
    EXPECT_EQ(follower.told, 0);
    for (Sample s : m.bench.output)
        ASSERT_EQ(s, 1.5);
    EXPECT_EQ(m.bench.output.size(), 2u * m.bench.dsp->bufferSize);
    EXPECT_EQ(m.bench.allocations, 0u);

    m.idle();
    EXPECT_EQ(follower.told, 1);
    EXPECT_EQ(follower.thread, std::this_thread::get_id());
    double followed = 0.0;
    follower.getParameter(0)->getValue(followed);
    EXPECT_EQ(followed, 1.5);
    m.idle();
    EXPECT_EQ(follower.told, 1);  // nothing new to tell
    EXPECT_TRUE(m.renames().empty());

    FrequencyValueExtractor frequency;
    EXPECT_EQ(frequency.getParameter(SpectralValueExtractor::ValueParam)->getName(), "Frequency Value");
}

class TerminalDisplay : public MagnitudeValueDisplay {
public:
    TerminalDisplay() : MagnitudeValueDisplay(1) {}
};

// The forms' pins; the terminal form runs nothing when pulled, and its tick
// does nothing while its spectral input has no cable or it is not processing.
TEST(SpectralBinMonitor, TerminalTickNeedsACableAndProcessing)
{
    FrequencyValueExtractor passThrough;
    EXPECT_FALSE(passThrough.isTerminal());
    EXPECT_EQ(passThrough.getNumOutputs(SignalSample), 1u);
    EXPECT_EQ(passThrough.getNumOutputs(SignalFrequency), 1u);
    FrequencyValueExtractor terminal(1);
    EXPECT_TRUE(terminal.isTerminal());
    EXPECT_EQ(terminal.getNumOutputs(SignalSample), 0u);
    EXPECT_EQ(terminal.getNumOutputs(SignalFrequency), 0u);
    for (int flag : {Nodlet::FlagModeAndFades, Nodlet::FlagRandomize, Nodlet::FlagPresets})
        EXPECT_FALSE(terminal.hasFlags(flag)) << flag;
    EXPECT_EQ(terminal.getGUIType(), Nodlet::GUINone);
    EXPECT_EQ(terminal.getTypeId(), "com.tarvik.FrequencyValueExtractor.Terminal");

    MonitorBench<TerminalDisplay> m;
    EXPECT_EQ(m.bench.module.getConnectors(Nodlet::Inputs)[0].name, "Bin Number  [0, 255]");
    m.read(4.0);
    m.frames.set(0, 4, 0.75f, 0.0f);
    m.bench.run();  // pulled: nothing
    m.bench.module.clockTick(0, 0);  // no cable: nothing
    m.bench.module.getConnectors(Nodlet::Inputs)[1].connections = 1;
    m.bench.module.setProcessingMode(Nodlet::ModeMute, false);
    m.bench.module.clockTick(0, 0);
    m.bench.module.setProcessingMode(Nodlet::ModeBypass, false);
    m.bench.module.clockTick(0, 0);
    m.idle();
    EXPECT_EQ(m.bench.module.lastValue(), 0.0);
    EXPECT_TRUE(m.renames().empty());
}

} // namespace spectral_bin_monitor_test
} // namespace tarvik::test
