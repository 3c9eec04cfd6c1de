/*
 * Checks the mixer family, whose variants share strips with pan, mute, solo and volume but differ
 * in how strips reach the outputs: two panned outputs, five ITU outputs, or one output per strip
 * for the multi-gain. Each strip takes four parameter ids in that order, and the master volume
 * follows the last strip, so strip s has its volume at 4 * s + 3. The audio cases set parameters
 * on a ModuleBench, run past the ramp and read the last sample. The others cover value texts,
 * strip names through commands, properties, presets and OSC, and the output meter.
 */
#include "modules/audio/mixing/MixerITUOut.h"
#include "modules/audio/mixing/MixerStereoOut.h"
#include "modules/audio/mixing/MixerStraightOut.h"

#include "model/registry/Generator1.h"
#include "model/registry/Generator2.h"
#include "model/parameters/Parameter.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace tarvik {
namespace {

using test::ModuleBench;

TEST(Mixer, IdentityPinsAndHiddenParameters)
{
    std::unique_ptr<Nodlet> stereo(Generator2<MixerStereoOut, uint16_t, uint16_t>(8, 2).create());
    std::unique_ptr<Nodlet> mono(Generator2<MixerStereoOut, uint16_t, uint16_t>(4, 1).create());
    std::unique_ptr<Nodlet> gain(Generator1<MixerStraightOut, uint16_t>(16).create());
    std::unique_ptr<Nodlet> itu(Generator2<MixerITUOut, uint16_t, uint16_t>(4, 1).create());
    const struct {
        Nodlet* m;
        const char* typeId;
        const char* name;
        // Inputs are strips times channels, so eight stereo strips make 16. The multi-gain has an
        // output for each input and hides pan, solo and master, while mute stays visible.
        uint32_t in, out;
        bool hidden;
    } cases[] = {
        {stereo.get(), "com.tarvik.StereoMixer8", "Stereo Mixer 8", 16, 2, false},
        {mono.get(), "com.tarvik.MonoMixer4", "Mono Mixer 4", 4, 2, false},
        {gain.get(), "com.tarvik.MultiGain16", "Multi Gain 16", 16, 16, true},
        {itu.get(), "com.tarvik.MonoITUMixer4", "Mono ITU Mixer 4", 4, 5, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.m->getTypeId(), c.typeId);
        EXPECT_EQ(c.m->getInstanceName(), c.name);
        EXPECT_EQ(c.m->getNumInputs(SignalSample), c.in);
        EXPECT_EQ(c.m->getNumOutputs(SignalSample), c.out);
        EXPECT_EQ(c.m->getParameter(0)->getName(), "Pan Channel 1");
        EXPECT_EQ(c.m->getParameter(7)->getName(), "Volume Channel 2");
        for (int id : {0, 2})
            EXPECT_EQ(c.m->getParameter(id)->isVisible(), !c.hidden) << c.typeId << " " << id;
        EXPECT_TRUE(c.m->getParameter(1)->isVisible());
        // Dividing by the channels per strip gives the number of strips: 16 / 2 * 4 = 32 for the
        // stereo mixer, 4 * 4 = 16 for the mono one and 16 * 4 = 64 for the multi-gain.
        const int master = static_cast<int>(c.in / (c.m == stereo.get() ? 2 : 1)) * 4;
        EXPECT_EQ(c.m->getParameter(master)->getName(), "Master Volume");
        EXPECT_EQ(c.m->getParameter(master)->isVisible(), !c.hidden);
    }
}

TEST(Mixer, VolumeTextsAndPanTexts)
{
    MixerStereoOut stereo(4, 1);
    MixerITUOut itu(4);
    // Volumes read as 20 * log10 of the factor. Pan texts name the ends and the middle even when
    // the value is slightly off, as 0.7853985 is from a quarter of pi, and other positions print
    // the number. The ITU mixer shows degrees instead, with 0 at the front and 180 down to -180
    // over the pan range.
    const struct {
        Mixer* m;
        int id;
        double value;
        const char* text;
    } cases[] = {
        {&stereo, 3, 0.0, "-oo dB"},   {&stereo, 3, 1.0, "0.000 dB"},   {&stereo, 16, 3.1622776601683795, "+10.000 dB"},
        {&stereo, 0, 0.0, "Left"},     {&stereo, 4, 0.7853985, "Center"}, {&stereo, 0, 1.570796, "Right"},
        {&stereo, 0, 0.5, "0.500000"}, {&itu, 0, Mixer::kQuarterPi, "0.0"}, {&itu, 0, 0.0, "180.0"},
        {&itu, 0, Mixer::kHalfPi, "-180.0"},
    };
    for (const auto& c : cases) {
        Parameter* p = c.m->getParameter(c.id);
        p->setValue(c.value);
        std::string text;
        c.m->formatValue(p, text);
        EXPECT_EQ(text, c.text) << c.id << " " << c.value;
    }
}

// Strip i of a mono mixer carries the constant i + 1.
ModuleBench& loadMono(ModuleBench& bench, Mixer* mixer)
{
    bench.load(mixer);
    for (uint32_t i = 0; i < mixer->numStrips(); ++i)
        bench.setInputConstant(i, i + 1.0);
    return bench;
}

TEST(Mixer, FadesInThenAppliesThePanLaw)
{
    ModuleBench bench(44100, 64);
    Mixer& m = bench.load(new MixerStereoOut(4, 1));
    EXPECT_EQ(m.rampLength(), 256u);
    bench.setInputConstant(0, 1.0);
    // Five blocks are 320 samples, so the 256-sample ramp and some steady output are both in view.
    bench.runBlocks(5);
    EXPECT_EQ(bench.output(0)[0], 0.0);
    // Strip, pan and master gains all ramp up from 0.
    EXPECT_NEAR(bench.output(0)[255], 0.70710678 * std::pow(255.0 / 256, 3), 1e-6);
    // At the centre each side gets cos(pi/4) = 0.7071, which keeps the summed power constant. One
    // sample earlier three factors of 255/256 still apply, giving about 0.6989.
    EXPECT_NEAR(bench.output(0)[256], 0.70710678, 1e-7);
    EXPECT_NEAR(bench.output(1).back(), 0.70710678, 1e-7);

    bench.setParameter(0, 0.0);  // hard left
    bench.runBlocks(5);
    EXPECT_EQ(bench.output(0).back(), 1.0);
    EXPECT_EQ(bench.output(1).back(), 0.0);

    ModuleBench st(44100, 64);
    st.load(new MixerStereoOut(2, 2));
    st.setInputConstant(0, 1.0);   // strip 1 left
    st.setInputConstant(1, 2.0);   // strip 1 right
    st.setParameter(0, Mixer::kHalfPi);
    st.runBlocks(5);
    // The cosine of the rounded half pi is a tiny number and not exactly 0, hence the tolerance on
    // the left; the sine on the right is exactly 1.
    EXPECT_NEAR(st.output(0).back(), 0.0, 1e-15);
    EXPECT_EQ(st.output(1).back(), 2.0);
}

TEST(Mixer, SoloRule)
{
    // Without a solo, muted strips drop out. With a solo only the soloed strips are heard and mute
    // no longer counts: in the third row strip index 2 is both soloed and muted and still adds its
    // 3. The strips carry 1 to 4, so the sum tells which were heard.
    const struct {
        std::vector<int> solo, mute;
        double expected;  // sum of the heard strips' constants at hard left
    } cases[] = {
        {{}, {}, 1 + 2 + 3 + 4},
        {{}, {1}, 1 + 3 + 4},
        {{1, 2}, {2}, 2 + 3},
        {{3}, {0, 1, 2}, 4},
    };
    for (const auto& c : cases) {
        ModuleBench bench(44100, 64);
        loadMono(bench, new MixerStereoOut(4, 1));
        // Hard left gives a pan gain of exactly 1, so the left output is the plain sum of the
        // strips.
        for (int i = 0; i < 4; ++i)
            bench.setParameter(4 * i, 0.0);
        for (int s : c.solo)
            bench.setParameter(4 * s + 2, 1);
        for (int s : c.mute)
            bench.setParameter(4 * s + 1, 1);
        bench.runBlocks(5);
        EXPECT_DOUBLE_EQ(bench.output(0).back(), c.expected);
    }

    // A multi-gain ignores Solo and the master; Mute silences its own strip.
    ModuleBench bench(44100, 64);
    loadMono(bench, new MixerStraightOut(4));
    // Id 2 is the first strip's solo and id 16 the master volume. Strip 2 is still heard, so the
    // solo had no effect, and the zero master does not silence anything. Strip 1 comes out at 1.0,
    // not 0.7071, so the pan law is not applied either.
    bench.setParameter(2, 1);
    bench.setParameter(16, 0.0);
    bench.setParameter(4 * 2 + 1, 1);
    // The fourth strip carries 4, and a volume of 0.5 makes it 2.
    bench.setParameter(4 * 3 + 3, 0.5);
    bench.runBlocks(5);
    EXPECT_EQ(bench.output(0).back(), 1.0);
    EXPECT_EQ(bench.output(1).back(), 2.0);
    EXPECT_EQ(bench.output(2).back(), 0.0);
    EXPECT_EQ(bench.output(3).back(), 2.0);
}

TEST(Mixer, ITUGainsAtTheFront)
{
    ModuleBench bench(44100, 64);
    bench.load(new MixerITUOut(2));
    bench.setInputConstant(0, 1.0);
    bench.runBlocks(5);
    // The reference values are rounded to five decimals, which alone can be off by 5e-6, so the
    // tolerance is just above that. The gains mirror around output 2, and the outer pair is
    // negative.
    const double expected[5] = {-0.04013, 0.20084, 0.93095, 0.20084, -0.04013};
    for (int o = 0; o < 5; ++o)
        EXPECT_NEAR(bench.output(o).back(), expected[o], 6e-6) << o;
    double g[5];
    MixerITUOut::gainsFor(Mixer::kQuarterPi / 2, g);  // phi = pi/2: the left side
    EXPECT_GT(g[1], g[3]);
    EXPECT_GT(g[0], g[4]);
}

TEST(Mixer, ChangeDuringRampIsNotLostAndTheRampSpansBlocks)
{
    ModuleBench bench(44100, 64);
    loadMono(bench, new MixerStereoOut(1, 1));
    // Hard left removes the pan factor, so the settled output equals the strip's volume.
    bench.setParameter(0, 0.0);
    bench.runBlocks(2);  // half way up
    bench.setParameter(3, 0.5);
    bench.runBlocks(3);  // 192 of the new ramp's 256 samples
    // The new ramp must still be under way here. Reaching 0.5 already would mean that it had been
    // shortened to what was left of the first one.
    EXPECT_GT(std::fabs(bench.output(0).back() - 0.5), 1e-3);
    bench.runBlocks(2);
    EXPECT_EQ(bench.output(0).back(), 0.5);
    // New settings end a running ramp at once.
    bench.setParameter(3, 1.0);
    // One block is 64 of 256 samples, so the ramp from 0.5 to 1 is still running when the settings
    // change.
    bench.runBlocks(1);
    bench.changeSettings(48000, 64);
    bench.runBlocks(1);
    // The outputs were not cleared, so the first sample after the change is found by counting one
    // block back from the end.
    EXPECT_EQ(bench.output(0)[bench.output(0).size() - 64], 1.0);
}

TEST(Mixer, StripNamesByCommandPropertiesAndReload)
{
    ModuleBench bench(44100, 64);
    MixerStereoOut& m = bench.load(new MixerStereoOut(4, 2));
    // The number at the end of the command is the zero-based strip. Left out, it means strip 0,
    // and a number past the last strip changes nothing.
    m.executeCommand("MIXER_setStripName_1", "Organ");
    m.executeCommand("MIXER_setStripName_", "Bass");
    m.executeCommand("MIXER_setStripName_7", "Nowhere");
    const auto& pins = m.getConnectors(Nodlet::Inputs);
    EXPECT_EQ(pins[0].name, "Bass");
    // Stereo strip s owns pins 2s and 2s + 1, so one name appears on both pins 2 and 3. Unnamed
    // strips have two defaults, one for the pin and a shorter one for the label.
    EXPECT_EQ(pins[2].name, "Organ");
    EXPECT_EQ(pins[3].name, "Organ");
    EXPECT_EQ(pins[4].name, "Channel Strip 3 Left");
    std::string label;
    m.getStripName(3, label);
    EXPECT_EQ(label, "Strip 4");

    // preSave() is what copies the names into properties, under the same zero-based numbers as the
    // commands.
    m.preSave();
    EXPECT_EQ(m.getProperty("StripName1"), "Organ");
    EXPECT_FALSE(m.hasProperty("StripName7"));

    // A fresh module with the saved properties gets the names back on load.
    ModuleBench other(44100, 64);
    MixerStereoOut& copy = other.load(new MixerStereoOut(4, 2));
    copy.setProperty("StripName1", "Organ");
    // Setting the property does not go through a command; postLoad() reads it and renames both the
    // pins and the label.
    copy.postLoad();
    EXPECT_EQ(copy.getConnectors(Nodlet::Inputs)[3].name, "Organ");
    copy.getStripName(1, label);
    EXPECT_EQ(label, "Organ");

    // A preset recall brings back the names it carries and drops the others.
    ModuleBench pre(44100, 64);
    MixerStereoOut& withPresets = pre.load(new MixerStereoOut(4, 1));
    withPresets.executeCommand("MIXER_setStripName_0", "Bass");
    // The preset is stored while only the first strip has a name. Organ comes later, so recalling
    // the preset has to take it away again.
    ASSERT_EQ(withPresets.addPreset(false, true), 1);
    withPresets.executeCommand("MIXER_setStripName_1", "Organ");
    EXPECT_EQ(withPresets.getConnectors(Nodlet::Inputs)[1].name, "Organ");
    withPresets.recallPreset(0);
    EXPECT_EQ(withPresets.getConnectors(Nodlet::Inputs)[0].name, "Bass");
    EXPECT_EQ(withPresets.getConnectors(Nodlet::Inputs)[1].name, "Channel Strip 2");
    withPresets.getStripName(1, label);
    EXPECT_EQ(label, "Strip 2");
    ASSERT_FALSE(pre.pushedEvents().empty());
    EXPECT_STREQ(pre.pushedEvents().back().text, "UI_CONTAINED_MIXERGUI_StripNames_Refresh_All");

    // A multi-gain names input and output alike.
    ModuleBench g(44100, 64);
    MixerStraightOut& gain = g.load(new MixerStraightOut(4));
    gain.executeCommand("MIXER_setStripName_2", "Kick");
    EXPECT_EQ(gain.getConnectors(Nodlet::Inputs)[2].name, "Kick");
    EXPECT_EQ(gain.getConnectors(Nodlet::Outputs)[2].name, "Kick");
}

TEST(Mixer, OSCStripNameQueuesCommandsForTheGUIThread)
{
    ModuleBench bench(44100, 64);
    MixerStereoOut& m = bench.load(new MixerStereoOut(4, 1));
    std::vector<std::string> methods;
    m.getOSCMethods(methods);
    EXPECT_NE(std::find(methods.begin(), methods.end(), "strip_name_set"), methods.end());
    std::string help;
    EXPECT_TRUE(m.getOSCMethodHelp("strip_name_set", help));
    EXPECT_EQ(help, "Set the name for an input strip:\n strip number: [int] name: [string]");

    // The method wants an integer and then a string. The first three messages have the arguments
    // swapped, one too many, or strip 4 of a mixer whose strips are 0 to 3, and none of them
    // queues anything.
    OSCArgument strip;
    strip.type = OSCArgument::Int;
    strip.intValue = 1;
    OSCArgument name;
    name.type = OSCArgument::String;
    name.stringValue = "Vox";
    m.oscMessage("/mixer/strip_name_set", {name, strip});
    m.oscMessage("/mixer/strip_name_set", {strip, name, name});
    strip.intValue = 4;
    m.oscMessage("/mixer/strip_name_set", {strip, name});
    EXPECT_TRUE(bench.pushedEvents().empty());

    strip.intValue = 1;
    m.oscMessage("/mixer/strip_name_set", {strip, name});
    const auto& events = bench.pushedEvents();
    // One valid message queues the rename first and the GUI refresh second, so a reader that takes
    // them in order renames before it refreshes.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, InstanceEvent::ModuleCommand);
    EXPECT_STREQ(events[0].uid, m.getUID().c_str());
    EXPECT_STREQ(events[0].text, "MIXER_setStripName_1");
    EXPECT_STREQ(events[0].text2, "Vox");
    EXPECT_STREQ(events[1].text, "UI_CONTAINED_MIXERGUI_StripNames_Refresh_1");
    EXPECT_EQ(m.getConnectors(Nodlet::Inputs)[1].name, "Channel Strip 2") << "not renamed on the OSC thread";
}

TEST(Mixer, MeterClipAndHold)
{
    Mixer::OutputMeter meter;
    std::vector<Sample> block(64, 0.0);
    // A negative sample checks that clipping goes by magnitude while the stored peak keeps its
    // sign.
    block[5] = Sample(-1.0001);
    Mixer::measure(meter, block.data(), 64, 44100);
    // Rounding to Sample may put 1.0001 on either side of the limit, so the expected flag is
    // worked out from the stored value.
    EXPECT_EQ(meter.clipped.load(), -double(block[5]) > 1.0001);  // 1.0001 exactly does not clip
    EXPECT_FLOAT_EQ(meter.peakSample.load(), -1.0001f);
    EXPECT_TRUE(meter.updated.load());
    block[5] = Sample(1.0002);
    Mixer::measure(meter, block.data(), 64, 44100);
    EXPECT_TRUE(meter.clipped.load());
    EXPECT_FLOAT_EQ(meter.peakHold.load(), 1.0002f);

    // The held peak goes once the blocks since it was set add up to a second.
    std::vector<Sample> silence(64, 0.0);
    // The count starts at 1 because the block that set the peak counts towards the second. 689
    // blocks are 44096 samples, just short of 44100, so the peak falls at the 690th. The bound of
    // 2000 ends the loop if it never does.
    int blocks = 1;
    while (meter.peakHold.load() != 0.0f && blocks < 2000) {
        Mixer::measure(meter, silence.data(), 64, 44100);
        ++blocks;
    }
    EXPECT_EQ(blocks, 690);  // ceil(44100 / 64)
    EXPECT_LT(meter.level.load(), 1.0002f);
}

TEST(Mixer, WholeBufferPathMatchesTheSamplePath)
{
    for (bool itu : {false, true}) {
        ModuleBench vector(44100, 64), plain(44100, 64);
        for (ModuleBench* b : {&vector, &plain}) {
            // The cast gives both branches of the conditional a common type, as pointers to two
            // sibling classes have none.
            Mixer* m = itu ? static_cast<Mixer*>(new MixerITUOut(3)) : new MixerStereoOut(3, 2);
            b->load(m);
            for (uint32_t i = 0; i < m->getNumInputs(SignalSample); ++i)
                b->setInputConstant(i, 0.25 * (i + 1));
            b->setParameter(0, 0.3);
            b->setParameter(7, 0.7);
        }
        // Both benches get the same inputs and parameters and differ in this flag alone. Eight
        // blocks are 512 samples, so the ramp and the steady part are both compared.
        vector.dsp().useVectors = true;
        plain.dsp().useVectors = false;
        vector.runBlocks(8);
        plain.runBlocks(8);
        ModuleBench::expectSameOutputs(vector, plain, 1e-6);
    }
}

TEST(Mixer, NewSettingsRestoreDefaultPinNamesButKeepStripNames)
{
    ModuleBench bench(44100, 64);
    MixerStereoOut& m = bench.load(new MixerStereoOut(2, 1));
    m.executeCommand("MIXER_setStripName_0", "Bass");
    bench.changeSettings(48000, 64);
    // New settings give the stereo mixer's pins their default names again, while the strip label
    // keeps its own. The multi-gain below differs: its input and output pins keep the given name.
    EXPECT_EQ(m.getConnectors(Nodlet::Inputs)[0].name, "Channel Strip 1");
    std::string label;
    m.getStripName(0, label);
    EXPECT_EQ(label, "Bass");

    ModuleBench g(44100, 64);
    MixerStraightOut& gain = g.load(new MixerStraightOut(2));
    gain.executeCommand("MIXER_setStripName_1", "Kick");
    g.changeSettings(48000, 64);
    EXPECT_EQ(gain.getConnectors(Nodlet::Inputs)[1].name, "Kick");
    EXPECT_EQ(gain.getConnectors(Nodlet::Outputs)[1].name, "Kick");
}

} // namespace
} // namespace tarvik
