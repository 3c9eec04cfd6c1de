/*
 * Exercises DSPAdapter, which runs a NodletGroup on settings of its own, either resampled by a
 * rate factor or in one-sample blocks. The setups share one order: build and link the group, make
 * the inner settings, construct the adapter from them, call init(), then hand over the input
 * buffer. A block is then driven by setting the stamp, calling process() and reading the output
 * buffer. The early tests look at rates, offsets and signal continuity, the middle ones at saving,
 * links, parameters and presets, and the last two compare adapters with and without a published
 * walk or a ticked monitor.
 */
#include "engine/DSPAdapter.h"

#include "engine/walk/BlockRunner.h"
#include "engine/walk/GroupWalks.h"
#include "engine/NodletRunState.h"
#include "model/context/Clock.h"

#include "model/context/DSPInfo.h"
#include "model/parameters/ParameterPool.h"
#include "support/GroupTestSupport.h"
#include "support/LogCapture.h"
#include "support/PatchHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

using tarvik::DSPAdapter;
using tarvik::DSPInfo;
using tarvik::MIDIEvent;
using tarvik::NodletGroup;
using tarvik::Sample;
using tarvik::SignalMIDI;
using tarvik::SignalSample;
using tarvik::test::GroupContext;
using tarvik::test::Scaler;

namespace dsp_adapter_test {

// A group holding one pass-through module (audio and MIDI), wrapped in an
// adapter, driven block by block as the engine would.
class DSPAdapterTest : public ::testing::Test {
protected:
    // The context, the group and the adapter are given this object's address. Being declared
    // first, it is constructed before context and adapter and destroyed after them.
    DSPInfo outer{44100, 512, 512, 2, 0, 0};
    GroupContext context{&outer};
    // Borrowed: make() hands the Scaler to the group and nothing here deletes it. A second make()
    // points this at a new one.
    Scaler* inner = nullptr;
    std::unique_ptr<DSPAdapter> adapter;
    std::vector<Sample> input;
    // Position in outer samples. make() does not reset it, so a test that calls make() twice goes
    // on counting: after 40 blocks of 512 the second adapter starts at 20480.
    uint64_t stamp = 0;

    // Returns void because the ASSERT macros inside require it; when one fails they leave this
    // function, not the calling test.
    void make(bool resampling, double factor, bool withMIDI = true)
    {
        auto* group = new NodletGroup(nullptr);
        group->init(&context, &outer);
        // The first four counts are sample in, sample out, MIDI in and MIDI out. Link ports are
        // numbered with samples first, so MIDI is port 1 in the links below.
        group->setChannels(1, 1, withMIDI ? 1 : 0, withMIDI ? 1 : 0, 0, 0, 0, 0, 0, 0);
        inner = new Scaler(1.0, 1, 1, withMIDI ? 1 : 0, withMIDI ? 1 : 0);
        inner->init(&context, &outer);
        group->addNodlet(inner);
        // A link reads source, source port, target, target port. The group's own UID stands for
        // its input pins when it is the source and for its output pins when it is the target.
        ASSERT_TRUE(group->linkNodlets({group->uidRef(), 0, inner->uidRef(), 0}, true));
        ASSERT_TRUE(group->linkNodlets({inner->uidRef(), 0, group->uidRef(), 0}, true));
        if (withMIDI) {
            ASSERT_TRUE(group->linkNodlets({group->uidRef(), 1, inner->uidRef(), 1}, true));
            ASSERT_TRUE(group->linkNodlets({inner->uidRef(), 1, group->uidRef(), 1}, true));
        }
        std::string message;
        // A null result means the rate was refused, and message then says why. This object is
        // freed when make() returns, while the tests read adapter->getInnerSettings() after that.
        std::unique_ptr<DSPInfo> settings = DSPAdapter::makeInnerSettings(outer, resampling, factor, message);
        ASSERT_TRUE(settings) << message;
        adapter = std::make_unique<DSPAdapter>(&context, group, settings.get(), resampling, factor);
        ASSERT_TRUE(adapter->init(&context, &outer));
        // Sized before data() is taken, since assign() may move the storage. Tests later write
        // into input in place and leave its size alone, so the pointer stays valid from block to
        // block.
        input.assign(outer.bufferSize, 0);
        adapter->setSampleInputPointer(0, input.data());
    }
    // One outer block; returns the sample output.
    std::vector<Sample> block()
    {
        adapter->setCurrentStamp(stamp);
        // The output list is emptied before process(), so afterwards it holds this block's events
        // alone. The input list is emptied after it, so a note pushed before block() is delivered
        // once. One check covers both lists because the groups driven through here have a MIDI pin
        // on both sides or on neither.
        const bool midi = adapter->getNumOutputs(SignalMIDI) > 0;
        if (midi)
            adapter->getMIDIOutputEvents(0).clear();
        adapter->process();
        if (midi)
            adapter->getMIDIInputEvents(0).clear();
        stamp += outer.bufferSize;
        // Copied out, so the caller's result stays as it is when a later block refills the
        // adapter's buffer.
        const Sample* out = adapter->getSampleOutputBuffer(0);
        return std::vector<Sample>(out, out + outer.bufferSize);
    }
    // A note-on for key 60 at velocity 100; offset is its sample position within the block.
    static MIDIEvent note(int32_t offset)
    {
        MIDIEvent e;
        e.status = 0x90;
        e.data1 = 60;
        e.data2 = 100;
        e.offset = offset;
        return e;
    }
};

} // namespace dsp_adapter_test
using namespace dsp_adapter_test;

// At factor 2, 44100 Hz becomes 88200 and a block of 512 becomes 1024, so an inner block lasts as
// long as an outer one.
TEST_F(DSPAdapterTest, FactorTwoDoublesTheInnerRateAndBlock)
{
    make(true, 2.0);
    const DSPInfo* innerSettings = adapter->getInnerSettings();
    EXPECT_EQ(innerSettings->intSampleRate, 88200u);
    EXPECT_EQ(innerSettings->bufferSize, 1024u);
    EXPECT_NE(innerSettings->clock, nullptr);
    // make() initialised the Scaler with the outer settings, so equal pointers here show that the
    // adapter has moved it to the inner ones.
    EXPECT_EQ(inner->getDSPInfo(), innerSettings);
    EXPECT_EQ(adapter->getNumInputs(SignalSample), 1u);
    EXPECT_EQ(adapter->getNumOutputs(SignalMIDI), 1u);
    // The stamp is read before the block runs: it starts at 0 and moves by 1024 for each outer
    // block of 512, so it counts inner samples.
    for (uint64_t expected : {0u, 1024u, 2048u}) {
        EXPECT_EQ(adapter->getInnerStamp(), expected);
        block();
    }
    EXPECT_EQ(inner->blocks, 3);
    EXPECT_EQ(adapter->getTypeId(), "com.tarvik.DSPAdapter");
    // The group is marked as wrapped and names its adapter by UID, which a later test follows
    // through setUID().
    EXPECT_TRUE(adapter->getGroup()->wrapperMarked);
    EXPECT_EQ(adapter->getGroup()->wrapperOwnerUID, adapter->uidRef());
}

TEST_F(DSPAdapterTest, FactorsWithoutAnAcceptedInnerRateAreRefused)
{
    struct Case {
        int32_t rate;
        double factor;
        bool ok;
    };
    // The refused rates come to 5512.5, 2756.25 and 1536000 Hz, the accepted ones to 11025, 3000
    // and 176400 Hz. As 3000 passes where 5512.5 does not, a low rate is not in itself the reason
    // for a refusal.
    const Case cases[] = {
        {44100, 1.0 / 8, false}, {44100, 1.0 / 16, false}, {96000, 16.0, false},
        {44100, 1.0 / 4, true},  {48000, 1.0 / 16, true},  {44100, 4.0, true},
    };
    for (const Case& c : cases) {
        DSPInfo settings(c.rate, 512, 512, 2, 0, 0);
        std::string message;
        std::unique_ptr<DSPInfo> made = DSPAdapter::makeInnerSettings(settings, true, c.factor, message);
        EXPECT_EQ(made != nullptr, c.ok) << c.rate << " x " << c.factor;
        if (made)
            EXPECT_EQ(made->intSampleRate, static_cast<uint32_t>(c.rate * c.factor));
        else
            EXPECT_NE(message.find("not supported"), std::string::npos);
    }

    make(true, 2.0);
    // Created after make(), so the errors it holds come from setRateFactor().
    tarvik::test::LogCapture log;
    // A refused factor returns false, logs an error and changes nothing: factor 2 and 88200 Hz
    // stay in force.
    EXPECT_FALSE(adapter->setRateFactor(1.0 / 8));
    EXPECT_EQ(adapter->getRateFactor(), 2.0);
    EXPECT_EQ(adapter->getInnerSettings()->intSampleRate, 88200u);
    EXPECT_FALSE(log.errors().empty());
    // An accepted factor applies to the outer settings, not to the current inner ones: 44100 x 0.5
    // is 22050 and 512 x 0.5 is 256, where scaling the 88200 Hz in force would have given 44100.
    EXPECT_TRUE(adapter->setRateFactor(0.5));
    EXPECT_EQ(adapter->getInnerSettings()->intSampleRate, 22050u);
    EXPECT_EQ(adapter->getInnerSettings()->bufferSize, 256u);
    // After the change the Scaler must still share the adapter's settings object, so the pointers
    // are fetched and compared again.
    EXPECT_EQ(inner->getDSPInfo(), adapter->getInnerSettings());
}

// An offset is multiplied by the factor on the way in and divided by it on the way out, dropping
// the fraction. At factor 0.5, offset 3 gives 1.5, kept as 1, and returns as 2, one sample early;
// 10 goes to 5 and comes back as 10.
TEST_F(DSPAdapterTest, MIDIOffsetsAreScaledBothWays)
{
    struct Case {
        double factor;
        int32_t outerOffset, innerOffset, backOffset;
    };
    // An inner event at 201 would leave at 100 for factor 2; a pass-through
    // gives 200 back as 100.
    const Case cases[] = {{2.0, 100, 200, 100}, {0.5, 3, 1, 2}, {0.5, 10, 5, 10}};
    for (const Case& c : cases) {
        // Builds a new group and adapter for each case, so the event counts of 1 below are not
        // mixed with those of an earlier factor.
        make(true, c.factor);
        adapter->getMIDIInputEvents(0).push_back(note(c.outerOffset));
        block();
        // block() clears the adapter's lists but not the Scaler's, which therefore still shows the
        // event as it looked at the inner rate.
        ASSERT_EQ(inner->getMIDIOutputEvents(0).size(), 1u);
        EXPECT_EQ(inner->getMIDIOutputEvents(0)[0].offset, c.innerOffset);
        ASSERT_EQ(adapter->getMIDIOutputEvents(0).size(), 1u);
        EXPECT_EQ(adapter->getMIDIOutputEvents(0)[0].offset, c.backOffset);
        EXPECT_EQ(adapter->getMIDIOutputEvents(0)[0].data1, 60);
    }
}

TEST_F(DSPAdapterTest, SineComesBackAtTheSameFrequency)
{
    for (double factor : {2.0, 0.5}) {
        make(true, factor, false);
        const double frequency = 440.0;
        std::vector<Sample> in, out;
        const int blocks = 40;
        for (int b = 0; b < blocks; ++b) {
            // in.size() is the number of samples already sent, so the phase runs on from block to
            // block and a jump in the output cannot come from the input.
            for (uint32_t k = 0; k < outer.bufferSize; ++k)
                input[k] = 0.5 * std::sin(2 * std::numbers::pi * frequency *
                                          static_cast<double>(in.size() + k) / outer.sampleRate);
            in.insert(in.end(), input.begin(), input.end());
            std::vector<Sample> o = block();
            out.insert(out.end(), o.begin(), o.end());
        }
        // The stream is the input delayed by a fixed latency: find it, then
        // every later sample must match (no repeated or dropped samples at
        // block edges).
        const size_t skip = 4 * outer.bufferSize;
        double bestError = 1e9;
        size_t bestDelay = 0;
        // The error of a delay is its worst sample, not an average, so one bad sample at a block
        // edge counts in full. A period is about 100.2 samples, so delays one period apart fit
        // nearly as well; bestDelay is therefore used in the failure message and not checked.
        for (size_t d = 0; d < 400; ++d) {
            double error = 0;
            for (size_t i = skip; i < out.size(); ++i)
                error = std::max(error, static_cast<double>(std::abs(out[i] - in[i - d])));
            if (error < bestError) {
                bestError = error;
                bestDelay = d;
            }
        }
        // Whole-sample delays can miss the true latency by up to half a sample. The sine's
        // steepest slope is 0.5 x 2 pi x 440 / 44100, about 0.031 per sample, so that costs about
        // 0.016 and stays below the limit. Slips repeated at block edges would add up beyond it.
        EXPECT_LT(bestError, 0.02) << "factor " << factor << " delay " << bestDelay;
        int crossings = 0;
        for (size_t i = skip + 1; i < out.size(); ++i)
            if ((out[i - 1] < 0) != (out[i] < 0))
                ++crossings;
        // A cycle crosses zero twice. The 18431 steps compared last about 0.418 s and hold some
        // 368 crossings, so one crossing more or less moves the result by about 1.2 Hz, well
        // within the tolerance of 5.
        const double seconds = static_cast<double>(out.size() - skip - 1) / outer.sampleRate;
        EXPECT_NEAR(crossings / 2.0 / seconds, frequency, 5.0) << "factor " << factor;
    }
}

namespace dsp_adapter_test {

// out = in0 + in1.
class Adder : public tarvik::Nodlet {
public:
    Adder()
    {
        declare("com.tarvik.test.Adder", getInstanceName());
        setChannels(SignalSample, 2, 1);
    }
    void process() override
    {
        // The length is read from dsp() on each call instead of being fixed at construction, so
        // the same module serves full blocks and the adapter's one-sample blocks.
        for (uint32_t k = 0; k < dsp().bufferSize; ++k)
            samplePorts().out(0)[k] = samplePorts().in(0)[k] + samplePorts().in(1)[k];
    }
};

} // namespace dsp_adapter_test
using namespace dsp_adapter_test;

TEST_F(DSPAdapterTest, OneSampleModeDelaysAFeedbackCycleByOneSample)
{
    // y[k] = x[k] + 0.9 y[k-1]: the cycle Adder -> Scaler -> Adder.
    auto* group = new NodletGroup(nullptr);
    group->init(&context, &outer);
    group->setChannels(1, 1, 1, 1, 0, 0, 0, 0, 0, 0);
    auto* adder = new Adder();
    adder->init(&context, &outer);
    group->addNodlet(adder);
    // A gain below 1 makes the cycle die away: an impulse of 1 gives 1, 0.9, 0.81 and so on.
    auto* half = new Scaler(0.9, 1, 1, 1, 1);
    half->init(&context, &outer);
    group->addNodlet(half);
    const std::string g = group->uidRef();
    // The third link closes the cycle on the Adder's second input. The output is taken straight
    // from the Adder, so y[0] is x[0] without delay. MIDI passes through the Scaler alone, as the
    // Adder declares sample ports and nothing else.
    for (const tarvik::Link& l : {tarvik::Link{g, 0, adder->uidRef(), 0},
                                  tarvik::Link{adder->uidRef(), 0, half->uidRef(), 0},
                                  tarvik::Link{half->uidRef(), 0, adder->uidRef(), 1},
                                  tarvik::Link{adder->uidRef(), 0, g, 0},
                                  tarvik::Link{g, 1, half->uidRef(), 1},
                                  tarvik::Link{half->uidRef(), 1, g, 1}})
        ASSERT_TRUE(group->linkNodlets(l, true));
    std::string message;
    auto settings = DSPAdapter::makeInnerSettings(outer, false, 1.0, message);
    adapter = std::make_unique<DSPAdapter>(&context, group, settings.get(), false, 1.0);
    ASSERT_TRUE(adapter->init(&context, &outer));
    input.assign(outer.bufferSize, 0);
    input[0] = 1.0;
    adapter->setSampleInputPointer(0, input.data());
    // A one-sample block has no position but 0, so the adapter has to deliver this note in the
    // right inner block and give it back its outer offset, which is checked below.
    adapter->getMIDIInputEvents(0).push_back(note(7));

    std::vector<Sample> y = block();
    // y[k] must be 0.9 to the power k, for instance about 0.478 at k = 7. A feedback delay longer
    // than one sample would leave y[1] at 0.
    for (int k = 0; k < 8; ++k)
        EXPECT_NEAR(y[k], std::pow(0.9, k), 1e-5) << k;
    ASSERT_EQ(adapter->getMIDIOutputEvents(0).size(), 1u);
    EXPECT_EQ(adapter->getMIDIOutputEvents(0)[0].offset, 7);
    // The cycle carries on into the next block without a gap.
    input[0] = 0.0;
    y = block();
    // The expected value, 0.9 to the power 512, is about 3.7e-24. The ratio is tested because an
    // absolute tolerance would also accept a cycle that had been reset to zero.
    EXPECT_NEAR(y[0] / std::pow(0.9, outer.bufferSize), 1.0, 1e-3);
}

TEST_F(DSPAdapterTest, OneSampleModeRunsAtOneSampleBlocks)
{
    // In one-sample mode the factor passed in is ignored: 4.0 reads back as 1.0, the rate stays at
    // the outer 44100 Hz and there is no inner clock. setRateFactor() returns false and leaves the
    // block at one sample.
    make(false, 4.0);
    EXPECT_FALSE(adapter->isResampling());
    EXPECT_EQ(adapter->getRateFactor(), 1.0);
    EXPECT_EQ(adapter->getInnerSettings()->bufferSize, 1u);
    EXPECT_EQ(adapter->getInnerSettings()->intSampleRate, 44100u);
    EXPECT_EQ(adapter->getInnerSettings()->clock, nullptr);
    EXPECT_FALSE(adapter->setRateFactor(2.0));
    EXPECT_EQ(adapter->getInnerSettings()->bufferSize, 1u);
}

TEST_F(DSPAdapterTest, ModeIsSavedExplicitly)
{
    // Resampling at factor 1 is the case the multiplier cannot express by itself: a saved "1" with
    // no mode key reads as one-sample mode, as the table below shows.
    make(true, 1.0);
    std::map<std::string, std::string> saved;
    for (const auto& [key, value] : adapter->savedAttributes())
        saved[key] = value;
    EXPECT_EQ(saved["sampleRateMultiplier"], "1");
    EXPECT_EQ(saved["mode"], "resampling");
    EXPECT_EQ(saved["resamplingAlgorithm"], "default");
    // Starts with values other than the expected ones, so the checks pass only if readSavedMode()
    // writes both.
    bool resampling = false;
    double factor = 0;
    DSPAdapter::readSavedMode(saved, resampling, factor);
    EXPECT_TRUE(resampling);
    EXPECT_EQ(factor, 1.0);

    // Files written before the mode was saved read as they always did.
    struct Case {
        const char* multiplier;  // null: attribute missing
        bool resampling;
        double factor;
    };
    // With no mode key the multiplier decides: a value other than 1 means resampling at that
    // factor, while a missing, "1" or unreadable one means one-sample mode at factor 1.
    const Case old[] = {{nullptr, false, 1.0}, {"1", false, 1.0}, {"abc", false, 1.0},
                        {"2", true, 2.0},      {"0.25", true, 0.25}};
    for (const Case& c : old) {
        std::map<std::string, std::string> attributes{{"id", "UID_1"}};
        if (c.multiplier)
            attributes["sampleRateMultiplier"] = c.multiplier;
        // resampling and factor still hold the previous result, true before the first case, so the
        // reader has to set both even when the attribute is missing.
        DSPAdapter::readSavedMode(attributes, resampling, factor);
        EXPECT_EQ(resampling, c.resampling) << (c.multiplier ? c.multiplier : "(none)");
        EXPECT_EQ(factor, c.factor);
    }

    // The group carries the mode while it is saved.
    adapter->prepareSave();
    NodletGroup* group = adapter->getGroup();
    ASSERT_TRUE(DSPAdapter::readModeProperties(group, resampling, factor));
    EXPECT_TRUE(resampling);
    EXPECT_EQ(factor, 1.0);
    adapter->postLoad();
    EXPECT_FALSE(DSPAdapter::readModeProperties(group, resampling, factor));
}

TEST_F(DSPAdapterTest, SpectralPinsAreLeftOutWithAnError)
{
    // The group has no modules at all; its pin counts are what the adapter works from here.
    auto* group = new NodletGroup(nullptr);
    group->init(&context, &outer);
    group->setChannels(2, 2, 1, 0, 0, 0, 0, 0, 1, 0);
    std::string message;
    auto settings = DSPAdapter::makeInnerSettings(outer, true, 2.0, message);
    // Set up before the adapter is constructed, so an error from the constructor is caught as well
    // as one from init().
    tarvik::test::LogCapture log;
    DSPAdapter a(&context, group, settings.get(), true, 2.0);
    // The spectral pin does not make init() fail: the sample and MIDI pins are taken over and
    // SignalMagnitude is left with no inputs.
    ASSERT_TRUE(a.init(&context, &outer));
    EXPECT_EQ(a.getNumInputs(SignalSample), 2u);
    EXPECT_EQ(a.getNumInputs(SignalMIDI), 1u);
    EXPECT_EQ(a.getNumOutputs(SignalSample), 2u);
    EXPECT_EQ(a.getNumInputs(tarvik::SignalMagnitude), 0u);
    int bad = 0;
    // Adds 1 for each matching line. The total must be 1, so constructing and initialising
    // together report the pin once.
    for (const std::string& line : log.errors())
        bad += line.find("DSP Adapter BAD! shouldn't get spectral channels") != std::string::npos;
    EXPECT_EQ(bad, 1);
}

TEST_F(DSPAdapterTest, LinksInsideSurviveAndLinksAcrossAreCut)
{
    auto* group = new NodletGroup(nullptr);
    group->init(&context, &outer);
    auto* nested = new NodletGroup(group);
    nested->init(&context, &outer);
    group->addNodlet(nested);
    // Returns the raw pointer for linking after the Scaler has been added to the given group.
    auto add = [this](NodletGroup* g) {
        auto* s = new Scaler(1.0, 1, 1);
        s->init(&context, &outer);
        g->addNodlet(s);
        return s;
    };
    Scaler* a = add(group);
    Scaler* b = add(nested);
    // On the stack and in no group, so a link to it leaves the adapted group.
    Scaler outside(1.0, 1, 1);
    outside.init(&context, &outer);
    tarvik::ParameterPool& pool = *tarvik::ParameterPool::instance();
    for (tarvik::Nodlet* m : {static_cast<tarvik::Nodlet*>(a), static_cast<tarvik::Nodlet*>(b),
                              static_cast<tarvik::Nodlet*>(&outside)})
        pool.registerSource(m);
    // The producer comes first. The link from a to b enters the nested group but stays inside the
    // adapted one, so it must survive; the one from b to outside crosses the border and must be
    // cut.
    ASSERT_TRUE(pool.link(a->getParameter(0), b->getParameter(0), nullptr, true));
    ASSERT_TRUE(pool.link(b->getParameter(0), outside.getParameter(0), nullptr, true));

    std::string message;
    auto settings = DSPAdapter::makeInnerSettings(outer, true, 2.0, message);
    {
        // init() is not called, so the cut has to happen during construction.
        DSPAdapter adapted(&context, group, settings.get(), true, 2.0);
        std::vector<tarvik::ParameterLink> links;
        pool.getLinksOf(b, links);
        // b had two links, one from a and one to outside. The one left has a as its producer.
        ASSERT_EQ(links.size(), 1u);
        EXPECT_EQ(links[0].producer, a->getParameter(0));
        links.clear();
        pool.getLinksOf(&outside, links);
        EXPECT_TRUE(links.empty());
        // The pool is one shared instance, so what is registered here has to be taken out again. a
        // and b are removed while the adapter still exists, and outside before it leaves the
        // stack.
        pool.unregisterSource(a);
        pool.unregisterSource(b);
    }
    pool.unregisterSource(&outside);
}

TEST_F(DSPAdapterTest, ShowsTheGroupsParametersAndName)
{
    make(true, 2.0);
    NodletGroup* group = adapter->getGroup();
    std::vector<tarvik::Parameter*> visible;
    adapter->getVisibleParameters(visible);
    // The adapter and its group both carry the built-in parameters, and the list must not show
    // them twice. From the group, five built-ins are left out in favour of the adapter's; from the
    // adapter, the preset number is left out in favour of the group's.
    for (tarvik::Parameter* p : visible) {
        const int id = p->getId();
        if (p->getOwner() == group)
            EXPECT_TRUE(id != NodletGroup::ParamSetAsCurrent && id != DSPAdapter::ParamMode &&
                        id != DSPAdapter::ParamRandomize && id != DSPAdapter::ParamMutate &&
                        id != DSPAdapter::ParamOpenUI)
                << id;
        else
            EXPECT_NE(id, DSPAdapter::ParamPresetNumber);
    }
    // Own built-ins follow the group's entries.
    bool ownSeen = false;
    for (tarvik::Parameter* p : visible) {
        if (p->getOwner() != group)
            ownSeen = true;
        else
            EXPECT_FALSE(ownSeen) << "group entry after the adapter's own";
    }
    // Lookup by id follows its own rule: ParamMode gives the adapter's parameter, while
    // ParamSetAsCurrent gives the group's, although the visible list leaves that one out.
    EXPECT_EQ(adapter->getParameter(DSPAdapter::ParamMode)->getOwner(), adapter.get());
    EXPECT_EQ(adapter->getParameter(NodletGroup::ParamSetAsCurrent), group->getParameter(NodletGroup::ParamSetAsCurrent));

    adapter->rename("Oversampled");
    EXPECT_EQ(group->getName(), "Oversampled");
    EXPECT_EQ(adapter->getName(), "Oversampled");
    // The group refers to its adapter by UID text, so setUID() has to pass the new value on or the
    // reference would name an adapter that no longer answers to it.
    adapter->setUID("UID_424242");
    EXPECT_EQ(group->wrapperOwnerUID, "UID_424242");
    EXPECT_FALSE(adapter->hasFlags(256));
}

TEST_F(DSPAdapterTest, PresetsListsAndGeometryAreTheGroups)
{
    make(true, 2.0);
    NodletGroup* group = adapter->getGroup();

    // Presets made through the adapter live on the group, which is saved.
    adapter->executeCommand("QXN_preset_add", "Bright");
    adapter->addPreset(false, true);
    ASSERT_EQ(group->getPresets().size(), 2u);
    // Every read answers the group's list too, through the module base as
    // the preset window and the patch writer reach it.
    tarvik::Nodlet& asModule = *adapter;
    // Compares addresses, not contents: an equal copy held by the adapter would fail here.
    EXPECT_EQ(&asModule.getPresets(), &group->getPresets());
    adapter->renamePreset(1, "Dark");
    std::vector<std::string> names;
    asModule.getPresetNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"Bright", "Dark"}));
    adapter->recallPreset(1);
    EXPECT_EQ(asModule.getCurrentPresetIndex(), 1);
    EXPECT_EQ(asModule.getCurrentPresetIndex(), group->getCurrentPresetIndex());
    EXPECT_EQ(adapter->deletePreset(0), 1u);
    EXPECT_EQ(group->getPresets().size(), 1u);
    EXPECT_EQ(asModule.getPresets().size(), 1u);

    // All parameters: the group's but the built-ins the adapter keeps, then
    // the adapter's own but "Preset Number".
    std::vector<tarvik::Parameter*> all;
    adapter->getParameters(all);
    // Looks for the pointer instead of the id, because the group and the adapter each own a
    // parameter under the same id.
    auto has = [&](tarvik::Parameter* p) { return std::find(all.begin(), all.end(), p) != all.end(); };
    EXPECT_TRUE(has(group->getParameter(DSPAdapter::ParamPresetNumber)));
    EXPECT_FALSE(has(group->getParameter(NodletGroup::ParamSetAsCurrent)));
    EXPECT_FALSE(has(group->getParameter(DSPAdapter::ParamMode)));
    EXPECT_TRUE(has(adapter->getParameter(DSPAdapter::ParamMode)));
    for (tarvik::Parameter* p : all)
        EXPECT_FALSE(p->getOwner() == adapter.get() && p->getId() == DSPAdapter::ParamPresetNumber);

    // Link pairs: the group's first.
    tarvik::Parameter* follower = inner->getParameter(0);
    group->addLink(DSPAdapter::ParamPresetNumber, follower);
    std::vector<tarvik::ParameterSource::LinkPair> pairs;
    adapter->getAllLinks(pairs);
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs[0].first, group->getParameter(DSPAdapter::ParamPresetNumber));
    EXPECT_EQ(pairs[0].second, follower);
    // The link is taken off again, so it does not outlast this check.
    group->removeLink(DSPAdapter::ParamPresetNumber, follower);

    // Compared against a count taken beforehand, so rectangles the group may already have do not
    // matter.
    const size_t rects = group->getGeometries().size();
    adapter->addGeometry({1, 2, 30, 40});
    EXPECT_EQ(group->getGeometries().size(), rects + 1);
    adapter->setGUIGeometry({5, 6, 70, 80});
    EXPECT_EQ(group->getGUIGeometry().x, 5);
}

namespace dsp_adapter_test {

// A source counting its samples, and an end gathering its inputs in its
// tick after the block, as monitors do; both count what runs inside a tick.
struct TickCounts {
    // Raised by the monitor while it gathers its inputs and read by the source in process(). Both
    // hold a reference to this object, so it has to outlive them.
    bool ticking = false;
    int pulledInTick = 0;
};

class CountingSource : public tarvik::Nodlet {
public:
    explicit CountingSource(TickCounts& counts) : counts_(counts)
    {
        declare("com.tarvik.test.CountingSource", "CountingSource");
        setChannels(SignalSample, 0, 1);
    }
    void process() override
    {
        ++blocks;
        // Adds 1 when the source runs inside the monitor's tick and 0 otherwise.
        counts_.pulledInTick += counts_.ticking;
        // Sample n of the stream is n x 0.001, carried on across blocks. An extra run for the same
        // block would shift every later value, which makes it visible in the output.
        for (uint32_t k = 0; k < dsp().bufferSize; ++k)
            samplePorts().out(0)[k] = Sample(count++) * Sample(0.001);
    }
    int blocks = 0;
    uint64_t count = 0;

private:
    TickCounts& counts_;
};

class TickedMonitor : public tarvik::Nodlet, public tarvik::ClockListener {
public:
    explicit TickedMonitor(TickCounts& counts) : counts_(counts)
    {
        declare("com.tarvik.test.TickedMonitor", "TickedMonitor");
        setChannels(SignalSample, 1, 0);
    }
    // Leaves the clock it may have joined in attach(), so that clock does not keep a pointer to a
    // destroyed listener. This reads the DSPInfo, which must still exist at this point.
    ~TickedMonitor() override
    {
        if (getDSPInfo() && getDSPInfo()->clock)
            getDSPInfo()->clock->removePostClockListener(this);
    }
    // Call after the adapter's init(): getDSPInfo() then gives the inner settings, which have a
    // clock when resampling and none in one-sample mode.
    void attach()
    {
        if (getDSPInfo()->clock)
            getDSPInfo()->clock->addPostClockListener(this);
        else   // ticked on the instance's clock, which marks it so
            tarvik::NodletRunState::of(*this).ticksAfter = true;
    }
    void clockTick(uint64_t stamp, int preClock) override
    {
        if (preClock)
            return;
        // The flag covers gatherInputs() alone, so a process() call counted under it was set off
        // by this tick. The input is read afterwards, one inner block per tick.
        counts_.ticking = true;
        gatherInputs(stamp, true);
        counts_.ticking = false;
        const Sample* in = samplePorts().in(0);
        seen.insert(seen.end(), in, in + dsp().bufferSize);
    }
    void process() override {}
    std::vector<Sample> seen;

private:
    TickCounts& counts_;
};

// One adapter around input -> Scaler -> output, with a monitor reading the
// Scaler plus a source only the monitor reads.
struct MonitoredAdapter {
    // Declared before the adapter and so destroyed after it, since modules in the adapter's group
    // hold a reference to it.
    TickCounts counts;
    CountingSource* source = nullptr;
    TickedMonitor* monitor = nullptr;
    std::unique_ptr<DSPAdapter> adapter;
    std::vector<Sample> input;

    void make(GroupContext& context, DSPInfo& outer, bool resampling, double factor)
    {
        auto* group = new NodletGroup(nullptr);
        group->init(&context, &outer);
        group->setChannels(1, 1, 0, 0, 0, 0, 0, 0, 0, 0);
        auto* scaler = new Scaler(0.5, 1, 1);
        source = new CountingSource(counts);
        monitor = new TickedMonitor(counts);
        for (tarvik::Nodlet* m : std::initializer_list<tarvik::Nodlet*>{scaler, source, monitor}) {
            m->init(&context, &outer);
            group->addNodlet(m);
        }
        const std::string g = group->uidRef();
        // The source leads to the monitor and to no output pin. Without a walk, therefore, it runs
        // only when the monitor gathers its inputs.
        for (const tarvik::Link& l : {tarvik::Link{g, 0, scaler->uidRef(), 0},
                                      tarvik::Link{scaler->uidRef(), 0, g, 0},
                                      tarvik::Link{scaler->uidRef(), 0, monitor->uidRef(), 0},
                                      tarvik::Link{source->uidRef(), 0, monitor->uidRef(), 0}})
            ASSERT_TRUE(group->linkNodlets(l, true));
        std::string message;
        auto settings = DSPAdapter::makeInnerSettings(outer, resampling, factor, message);
        ASSERT_TRUE(settings) << message;
        adapter = std::make_unique<DSPAdapter>(&context, group, settings.get(), resampling, factor);
        ASSERT_TRUE(adapter->init(&context, &outer));
        // Comes after init(), because attach() picks its clock from the settings the adapter has
        // given the monitor.
        monitor->attach();
        input.assign(outer.bufferSize, 0);
        adapter->setSampleInputPointer(0, input.data());
    }
    // One outer block, and the instance clock's tick after it.
    std::vector<Sample> block(uint64_t stamp)
    {
        // The input depends on the stamp alone, so two adapters given the same stamp receive
        // identical samples.
        for (size_t k = 0; k < input.size(); ++k)
            input[k] = Sample(std::sin(double(stamp + k) * 0.01));
        adapter->setCurrentStamp(stamp);
        adapter->process();
        // When resampling, the inner clock ticks the monitor as part of process(). One-sample mode
        // has no inner clock, so the tick that follows the outer block is made by hand here.
        if (!adapter->getInnerSettings()->clock)
            monitor->clockTick(stamp, 0);
        const Sample* out = adapter->getSampleOutputBuffer(0);
        return std::vector<Sample>(out, out + input.size());
    }
};

} // namespace dsp_adapter_test

// The group inside an adapter runs through a walk of its own in both modes
// (published as the instance publishes its groups' walks): the same outputs
// as the pulled group, bit for bit, and its monitor, ticked after the inner
// block (resampling: on the inner clock) or after the outer one (1-sample
// mode), reads what the walk gathered, so its tick runs nothing and the
// source only it reads runs once per inner block.
TEST(AdapterWalks, AnAdaptersGroupRunsThroughItsWalkAndItsMonitorPullsNothing)
{
    tarvik::test::LogCapture quiet;
    DSPInfo outer{44100, 64, 512, 2, 0, 0};
    GroupContext context{&outer};
    struct Mode {
        bool resampling;
        double factor;
    };
    for (const Mode mode : {Mode{true, 2.0}, Mode{true, 0.5}, Mode{false, 1.0}}) {
        // Built alike, with separate sources and counters; publishing the walks of the first is
        // the one difference between them.
        MonitoredAdapter walked, pulled;
        walked.make(context, outer, mode.resampling, mode.factor);
        pulled.make(context, outer, mode.resampling, mode.factor);
        tarvik::publishNestedWalks(*walked.adapter);
        // The group's walk is kept in the run state of its output pin module, and a null there
        // would mean that nothing was published.
        tarvik::Nodlet* pin = walked.adapter->getGroup()->getOutputPinModule();
        tarvik::BlockRunner* walk = tarvik::BlockRunner::from(tarvik::NodletRunState::of(*pin).groupWalk.load());
        ASSERT_NE(walk, nullptr);
        const int blocks = 6;
        for (int b = 0; b < blocks; ++b) {
            const uint64_t stamp = uint64_t(b) * outer.bufferSize;
            ASSERT_EQ(walked.block(stamp), pulled.block(stamp)) << "factor " << mode.factor << " block " << b;
        }
        ASSERT_NE(walk->current(), nullptr);
        EXPECT_EQ(walk->current()->order().size(), 5u);   // both pins, scaler, source, monitor
        EXPECT_EQ(walked.counts.pulledInTick, 0) << "factor " << mode.factor;
        const uint32_t inner = walked.adapter->getInnerSettings()->bufferSize;
        // Resampling runs one inner block per outer block, so 6 here; one-sample mode runs one per
        // outer sample.
        const int innerBlocks = mode.resampling ? blocks : blocks * int(outer.bufferSize);
        EXPECT_EQ(walked.source->blocks, innerBlocks) << "factor " << mode.factor;
        EXPECT_EQ(walked.source->count, uint64_t(innerBlocks) * inner);
        // The monitor is ticked once per outer block in both modes and reads one inner block each
        // time, which in one-sample mode is a single sample.
        ASSERT_EQ(walked.monitor->seen.size(), size_t(blocks) * (mode.resampling ? inner : 1));
        // Not compared in one-sample mode, where the sources advance differently: the walk runs
        // its source for each inner block, while the pulled one runs in the monitor's tick, once
        // per outer block.
        if (mode.resampling) {
            EXPECT_EQ(walked.monitor->seen, pulled.monitor->seen);
        }
    }
}

// A member of a resampling adapter's group ticked on the instance's clock
// ticks after the outer block, with the outer stamp: it reads the block the
// inner walk gathered for it, so its tick runs nothing and the adapter sounds
// as it does without it (a pulled tick ran the source again, which also
// feeds the output).
TEST(AdapterWalks, AnEndOnTheInstancesClockReadsTheInnerBlockAndRunsNothing)
{
    tarvik::test::LogCapture quiet;
    tarvik::test::PatchHost host(44100, 64);
    DSPInfo& outer = *host.instance().getDSPInfo();
    struct Side {
        dsp_adapter_test::TickCounts counts;
        dsp_adapter_test::CountingSource* source = nullptr;
        dsp_adapter_test::TickedMonitor* monitor = nullptr;
        std::unique_ptr<DSPAdapter> adapter;
        std::vector<Sample> input;
    };
    auto make = [&](Side& side, bool ticked) {
        auto* group = new NodletGroup(nullptr);
        group->init(&host.instance(), &outer);
        group->setChannels(1, 1, 0, 0, 0, 0, 0, 0, 0, 0);
        auto* scaler = new Scaler(0.5, 1, 1);
        side.source = new dsp_adapter_test::CountingSource(side.counts);
        side.monitor = new dsp_adapter_test::TickedMonitor(side.counts);
        for (tarvik::Nodlet* m : std::initializer_list<tarvik::Nodlet*>{scaler, side.source, side.monitor}) {
            m->init(&host.instance(), &outer);
            group->addNodlet(m);
        }
        const std::string g = group->uidRef();
        // Here the source feeds the output as well as the monitor, so an extra run during a tick
        // would change the sound of the following block.
        for (const tarvik::Link& l : {tarvik::Link{g, 0, scaler->uidRef(), 0}, tarvik::Link{scaler->uidRef(), 0, g, 0},
                                      tarvik::Link{side.source->uidRef(), 0, g, 0},
                                      tarvik::Link{side.source->uidRef(), 0, side.monitor->uidRef(), 0}})
            ASSERT_TRUE(group->linkNodlets(l, true));
        std::string message;
        auto settings = DSPAdapter::makeInnerSettings(outer, true, 2.0, message);
        ASSERT_TRUE(settings) << message;
        side.adapter = std::make_unique<DSPAdapter>(&host.instance(), group, settings.get(), true, 2.0);
        ASSERT_TRUE(side.adapter->init(&host.instance(), &outer));
        // The listener is added before the walks are published, so the monitor is already marked
        // as ticking after the block by then; the check after make() confirms the mark.
        if (ticked)
            host.instance().addPostClockListener(side.monitor);
        tarvik::publishNestedWalks(*side.adapter);
        side.input.assign(outer.bufferSize, 0);
        side.adapter->setSampleInputPointer(0, side.input.data());
    };
    Side withEnd, without;
    make(withEnd, true);
    make(without, false);
    EXPECT_TRUE(tarvik::NodletRunState::ticksAfterBlock(*withEnd.monitor));
    const uint32_t inner = withEnd.adapter->getInnerSettings()->bufferSize;
    const int blocks = 6;
    for (int b = 0; b < blocks; ++b) {
        const uint64_t stamp = uint64_t(b) * outer.bufferSize;
        std::vector<Sample> outs[2];
        int i = 0;
        // Both sides get the same stamp and input; outs[0] is the adapter with the ticked monitor
        // and outs[1] the one without.
        for (Side* side : {&withEnd, &without}) {
            for (size_t k = 0; k < side->input.size(); ++k)
                side->input[k] = Sample(std::sin(double(stamp + k) * 0.01));
            side->adapter->setCurrentStamp(stamp);
            side->adapter->process();
            const Sample* out = side->adapter->getSampleOutputBuffer(0);
            outs[i++].assign(out, out + outer.bufferSize);
        }
        // Ticked by hand with the outer stamp once both adapters have run. If the tick ran the
        // source, the next block's outputs would differ; after the last block, the pulledInTick
        // check covers it.
        withEnd.monitor->clockTick(stamp, 0);
        ASSERT_EQ(outs[0], outs[1]) << "block " << b;
    }
    // The monitor's destructor leaves the clock of its own settings, which is the adapter's inner
    // one, so its place on the instance's clock has to be given up here.
    host.instance().removePostClockListener(withEnd.monitor);
    EXPECT_EQ(withEnd.counts.pulledInTick, 0);
    // One run per outer block, although the source has two readers.
    EXPECT_EQ(withEnd.source->blocks, blocks);
    ASSERT_EQ(withEnd.monitor->seen.size(), size_t(blocks) * inner);
    // The samples seen must form the unbroken ramp 0, 0.001, 0.002 and so on. With a second run
    // per block, the source would have moved on by two inner blocks at each step and left gaps.
    for (size_t k = 0; k < withEnd.monitor->seen.size(); ++k)
        ASSERT_EQ(withEnd.monitor->seen[k], Sample(k) * Sample(0.001)) << k;
}
