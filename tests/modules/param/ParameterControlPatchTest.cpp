#include "engine/DSPAdapter.h"
#include "model/context/DSPInfo.h"
#include "model/groups/NodletGroup.h"
#include "model/context/NodletContext.h"
#include "model/events/MIDIEvent.h"
#include "model/parameters/Parameter.h"
#include "modules/audio/filters/MoogVCF.h"
#include "modules/audio/mixing/Gain.h"
#include "modules/param/MIDICCToParams.h"
#include "modules/param/ParameterModulator.h"
#include "modules/param/ParamTestSupport.h"
#include "support/GroupTestSupport.h"
#include "support/PatchHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tarvik {
namespace parameter_control_patch_test {

using test::CaptureSink;
using test::PatchHost;
using test::ToneSource;

// A MIDI input stand-in: in block k it sends controller 74 on channel 1
// with value 8k mod 128.
class ControllerFeed : public Nodlet {
public:
    ControllerFeed()
    {
        declare("com.tarvik.test.ControllerFeed", "Feed");
        setChannels(SignalMIDI, 0, 1);
    }
    void process() override
    {
        MIDIEvent e;
        e.status = 0xB0;
        e.data1 = 74;
        e.data2 = uint8_t((blocks_++ * 8) % 128);
        getMIDIOutputEvents(0).push_back(e);
    }

private:
    uint32_t blocks_ = 0;
};

// After every block (a post-clock listener added after the modules under
// test, so it ticks after them): the values of two parameters.
class ParameterProbe : public Nodlet, public ClockListener {
public:
    ParameterProbe(Parameter* a, Parameter* b) : a_(a), b_(b)
    {
        declare("com.tarvik.test.ParameterProbe", "Probe");
        a_values.reserve(1 << 14);
        b_positions.reserve(1 << 14);
    }
    ~ParameterProbe() override
    {
        if (getContext())
            getContext()->removePostClockListener(this);
    }
    void initialize() override { getContext()->addPostClockListener(this); }
    void process() override {}
    void clockTick(uint64_t, int) override
    {
        double v = 0;
        a_->getValue(v);
        if (a_values.size() < a_values.capacity())
            a_values.push_back(v);
        if (b_positions.size() < b_positions.capacity())
            b_positions.push_back(b_->getNormalizedValue());
    }
    std::vector<double> a_values;
    std::vector<double> b_positions;

private:
    Parameter* a_;
    Parameter* b_;
};

// A controller from a MIDI input drives a filter's cutoff through the CC
// module and a link; a slow sine drives a gain through a modulator. Both
// converters run as post-clock listeners of the offline render.
TEST(ParameterControlPatch, ControllerAndModulatorDriveLinkedParameters)
{
    const int32_t n = 64;
    PatchHost host(48000, n);
    auto& feed = host.add(new ControllerFeed);
    auto& cc = host.add(new MIDICCToParams);
    auto& vcf = host.add(new MoogVCF);
    auto& gain = host.add(new Gain);
    auto& tone = host.add(new ToneSource(3.0, 0.8));
    auto& modulator = host.add(new ParameterModulator);
    auto& capture = host.add(new CaptureSink(1));
    ASSERT_TRUE(host.link(feed, 0, cc, 0));
    ASSERT_TRUE(host.link(tone, 0, modulator, 0));
    ASSERT_TRUE(host.link(tone, 0, capture, 0));
    Parameter* cutoff = vcf.getParameter(MoogVCF::Cutoff);
    Parameter* amplitude = gain.getParameter(Gain::Amplitude);
    cc.addLink(74, cutoff);
    modulator.addLink(ParameterModulator::Modulation, amplitude);
    auto& probe = host.add(new ParameterProbe(cutoff, amplitude));

    ASSERT_TRUE(host.renderOffline(uint64_t(n) * 200));

    const std::vector<Sample>& signal = capture.recorded();
    const size_t blocks = std::min({probe.a_values.size(), signal.size() / n, size_t(200)});
    ASSERT_GE(blocks, 150u);
    double lastSet = 0.0;
    for (size_t k = 0; k < blocks; ++k) {
        SCOPED_TRACE(k);
        const double cc = double(float((k * 8) % 128) * (1.0f / 127.0f));
        EXPECT_NEAR(probe.a_values[k], cc * (cutoff->getUserMax() - cutoff->getUserMin()) + cutoff->getUserMin(),
                    1e-6);
        const Sample peak = *std::max_element(signal.begin() + long(k * n), signal.begin() + long((k + 1) * n));
        if (double(peak) != 0.0)
            lastSet = double(peak);
        EXPECT_NEAR(probe.b_positions[k], (lastSet + 1.0) / 2.0, 1e-6);
    }
}

// Block k of whatever block size puts out k / 100.
class BlockRamp : public Nodlet {
public:
    BlockRamp()
    {
        declare("com.tarvik.test.BlockRamp", "Ramp");
        setChannels(SignalSample, 0, 1);
    }
    void process() override
    {
        Sample* y = getSampleOutputBuffer(0);
        for (uint32_t i = 0; i < dsp().bufferSize; ++i)
            y[i] = Sample(blocks * 0.01);
        ++blocks;
    }
    int blocks = 0;
};

class CountingModulator : public ParameterModulator {
public:
    void runFromClock(uint64_t stamp) override
    {
        ++ticks;
        ParameterModulator::runFromClock(stamp);
    }
    int ticks = 0;
};

// Inside a DSP adapter at twice the outer rate and block size the modulator
// leaves the instance clock for the adapter's, ticks once per inner block
// and pulls its source there.
TEST(ParameterControlPatch, ModulatorInsideADSPAdapterTicksOnItsClock)
{
    DSPInfo outer{44100, 256, 512, 2, 0, 0};
    test::GroupContext context{&outer};
    auto* group = new NodletGroup(nullptr);
    group->init(&context, &outer);
    auto* ramp = new BlockRamp;
    ramp->init(&context, &outer);
    group->addNodlet(ramp);
    auto* modulator = new CountingModulator;
    modulator->init(&context, &outer);
    group->addNodlet(modulator);
    Link cable;
    cable.producerUID = ramp->getUID();
    cable.producerOutput = 0;
    cable.listenerUID = modulator->getUID();
    cable.listenerInput = 0;
    ASSERT_TRUE(group->linkNodlets(cable, true));
    param_test::Linked link(*modulator);
    group->setChannels(0, 1, 0, 0, 0, 0, 0, 0, 0, 0);  // the adapter runs its clock for an output
    std::string message;
    std::unique_ptr<DSPInfo> inner = DSPAdapter::makeInnerSettings(outer, true, 2.0, message);
    DSPAdapter adapter(&context, group, inner.get(), true, 2.0);
    ASSERT_TRUE(adapter.init(&context, &outer));
    ASSERT_EQ(modulator->getDSPInfo()->bufferSize, 512u);
    for (uint64_t b = 0; b < 10; ++b) {
        adapter.setCurrentStamp(b * outer.bufferSize);
        adapter.process();
    }
    EXPECT_EQ(modulator->ticks, 10);
    EXPECT_EQ(ramp->blocks, 10);
    EXPECT_DOUBLE_EQ(modulator->getParameter(0)->getNormalizedValue(), (double(Sample(0.09)) + 1) / 2);
    EXPECT_EQ(link.target.changes, 9) << "block 0 puts out 0, the value the modulator starts from";
}

} // namespace parameter_control_patch_test
} // namespace tarvik
