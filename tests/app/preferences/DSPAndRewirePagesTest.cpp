/*
 * Drives the DSP and ReWire pages through an open dialog and checks what the rows show, which keys
 * get stored and which DSP resets are requested. Each test seeds the store and the services before
 * runDialog, because the rows take their opening state from them. The callback then changes rows
 * and presses Apply, and the results are checked after the dialog has returned. The recorded
 * resets pile up within a test, so tests that open several dialogs clear them in between.
 */
#include "PrefsFixture.h"

#include "app/preferences/DSPPane.h"
#include "app/preferences/RewirePane.h"

namespace tarvik::test {
namespace {

using DSPPageTest = PrefsTest;

// A Reset lists sample rate, block size, FFT size, overlap and precision. Choosing 512 gives
// {44100, 512, 0, 0, -1}: the rate is passed along because a reset needs one, yet its key stays
// unwritten since that row was not touched.
TEST_F(DSPPageTest, BufferSizeAloneWritesAndResetsOnceWithThePatchRate)
{
    runDialog([&](PrefDialog& dialog) {
        auto* dsp = show<DSPPane>(dialog, "DSP");
        EXPECT_EQ(dsp->blockSizeField->selectedLabel(), "256");
        chooseLabel(dsp->blockSizeField, "512");
        pressApply(dialog);
    });
    EXPECT_EQ(stored("DSP.bufferSize"), 512);
    EXPECT_EQ(stored("DSP.sampleRate"), -999);
    // 0 and -1 keep the patch's FFT size, overlap and precision.
    EXPECT_EQ(resets, (std::vector<Reset>{{44100, 512, 0, 0, -1}}));
}

TEST_F(DSPPageTest, TheRowShowsTheRunningRateAndABufferChangeKeepsIt)
{
    // A device of one rate made the patch run at 48000 though 44100 is stored.
    store("DSP.sampleRate", 44100);
    services.sampleRate = 48000;
    runDialog([&](PrefDialog& dialog) {
        auto* dsp = show<DSPPane>(dialog, "DSP");
        EXPECT_EQ(dsp->sampleRateField->selectedLabel(), "48000 Hz");
        chooseLabel(dsp->blockSizeField, "512");
        pressApply(dialog);
    });
    // The untouched rate row writes nothing, so 44100 stays stored while the reset carries the
    // running 48000. Resetting with the stored value would change the patch's rate as a side
    // effect of a buffer change.
    EXPECT_EQ(stored("DSP.sampleRate"), 44100);
    EXPECT_EQ(resets, (std::vector<Reset>{{48000, 512, 0, 0, -1}}));

    // The rates the device accepts are marked; choosing one by its row
    // still stores the bare rate.
    resets.clear();
    services.deviceAcceptsRate = [](uint32_t rate) { return rate == 48000 || rate == 96000; };
    runDialog([&](PrefDialog& dialog) {
        auto* dsp = show<DSPPane>(dialog, "DSP");
        EXPECT_EQ(dsp->sampleRateField->selectedLabel(), "48000 Hz (device)");
        chooseLabel(dsp->sampleRateField, "96000 Hz (device)");
        pressApply(dialog);
    });
    EXPECT_EQ(stored("DSP.sampleRate"), 96000);
    // The buffer is 256 here although the first dialog stored 512: the reset follows the running
    // block size, not the stored one.
    EXPECT_EQ(resets, (std::vector<Reset>{{96000, 256, 0, 0, -1}}));
}

TEST_F(DSPPageTest, ARateOutsideTheListIsKeptWhenAnotherRowResets)
{
    store("DSP.sampleRate", 44056);
    services.sampleRate = 44056;
    runDialog([&](PrefDialog& dialog) {
        auto* dsp = show<DSPPane>(dialog, "DSP");
        // 44056 has no entry, so the row falls back to showing 8000 Hz. That label must not be
        // read as a choice: the FFT change below has to reset with 44056, not 8000.
        EXPECT_EQ(dsp->sampleRateField->selectedLabel(), "8000 Hz");
        chooseLabel(dsp->fftSizeField, "1024");
        pressApply(dialog);
    });
    EXPECT_EQ(stored("DSP.sampleRate"), 44056);
    EXPECT_EQ(stored("DSP.FFTSize"), 1024);
    EXPECT_EQ(resets, (std::vector<Reset>{{44056, 256, 1024, 0, -1}}));
}

TEST_F(DSPPageTest, ChosenRateResetsUnlessTheDeviceRateIsFollowed)
{
    // `follow` is seeded into the store; `storedRate` and `resets` are what must be found after
    // 48000 Hz is chosen and applied.
    struct Case {
        int follow;
        int storedRate;
        std::vector<Reset> resets;
    };
    const Case cases[] = {
        {0, 48000, {{48000, 256, 0, 0, -1}}},
        // Following the device: the patch's rate is stored, nothing resets.
        {1, 44100, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.follow);
        store("DSP.alwaysUseDeviceSampleRate", c.follow);
        // The first round leaves 48000 in the store, so the rate is put back to give both rounds
        // the same start.
        store("DSP.sampleRate", 44100);
        resets.clear();
        runDialog([&](PrefDialog& dialog) {
            chooseLabel(show<DSPPane>(dialog, "DSP")->sampleRateField, "48000 Hz");
            pressApply(dialog);
        });
        EXPECT_EQ(stored("DSP.sampleRate"), c.storedRate);
        EXPECT_EQ(resets, c.resets);
    }
}

TEST_F(DSPPageTest, FollowingTheDeviceForcesFasterChangesAndTellsTheDevice)
{
    // The key has the opposite sense of the box: a stored 1 shows faster changes unticked, and 0
    // means they are on.
    store("DSP.useOldResetDSP", 1);
    runDialog([&](PrefDialog& dialog) {
        auto* dsp = show<DSPPane>(dialog, "DSP");
        EXPECT_FALSE(dsp->fasterChangesField->isChecked());
        toggle(dsp->deviceRateField);
        pressApply(dialog);
    });
    EXPECT_EQ(stored("DSP.alwaysUseDeviceSampleRate"), 1);
    // Only the device box was toggled; Apply itself turned the 1 into 0, because following the
    // device requires faster changes.
    EXPECT_EQ(stored("DSP.useOldResetDSP"), 0);
    EXPECT_EQ(messages,
              (std::vector<std::string>{"The sample rate of the device will be used the next time processing is "
                                        "turned on"}));
    EXPECT_TRUE(log->contains("Always use device current sample rate enabled and faster dsp changes is not, force "
                              "enabling it"));
    // The whole list is compared, so the forced change of DSP.useOldResetDSP must not post an
    // event of its own.
    EXPECT_EQ(events, (std::vector<std::pair<std::string, std::string>>{{"DSP.alwaysUseDeviceSampleRate", "1"}}));
    EXPECT_TRUE(resets.empty());

    // Turning it off again resets with the rate the row shows: the one the
    // patch runs at.
    store("DSP.sampleRate", 44100);
    // The stored and running rates differ on purpose, so that the expected reset shows which of
    // them was used. The store still holds the 1 from the first dialog, so this toggle clears the
    // box.
    services.sampleRate = 48000;
    runDialog([&](PrefDialog& dialog) {
        toggle(show<DSPPane>(dialog, "DSP")->deviceRateField);
        pressApply(dialog);
    });
    EXPECT_EQ(resets, (std::vector<Reset>{{48000, 256, 0, 0, -1}}));
    // Faster changes alone: stored, no reset.
    resets.clear();
    runDialog([&](PrefDialog& dialog) {
        // Faster changes are still on from the forced 0, so one toggle unticks the box and stores
        // 1.
        toggle(show<DSPPane>(dialog, "DSP")->fasterChangesField);
        pressApply(dialog);
    });
    EXPECT_EQ(stored("DSP.useOldResetDSP"), 1);
    EXPECT_TRUE(resets.empty());
}

TEST_F(DSPPageTest, SlaveModeHasFourDSPRowsAndAReWireNoteThatWritesNothing)
{
    services.slaveMode = true;
    services.sampleRate = 48000;
    services.blockSize = 128;
    runDialog([&](PrefDialog& dialog) {
        auto* dsp = show<DSPPane>(dialog, "DSP");
        // In slave mode these three rows are not built and their pointers stay null, so code using
        // them has to check first.
        EXPECT_EQ(dsp->sampleRateField, nullptr);
        EXPECT_EQ(dsp->blockSizeField, nullptr);
        EXPECT_EQ(dsp->deviceRateField, nullptr);
        EXPECT_EQ(dsp->GetChildren().size(), 8u);  // four rows of label and control
        toggle(dsp->precisionField);
        auto* rewire = show<RewirePane>(dialog, "ReWire");
        EXPECT_EQ(rewire->mixerField, nullptr);
        EXPECT_EQ(rewire->GetChildren().size(), 2u);
        screenshot(&dialog, "preferences-rewire-slave");
        // Called directly while the dialog is open: false reports that the page changed nothing.
        EXPECT_FALSE(rewire->apply());
        pressApply(dialog);
    });
    EXPECT_EQ(stored("DSP.FFTHigherPrecision"), 1);
    // The precision row still resets, with the 48000 and 128 the services report; the last 1 is
    // the newly ticked precision.
    EXPECT_EQ(resets, (std::vector<Reset>{{48000, 128, 0, 0, 1}}));
}

using RewirePageTest = PrefsTest;

TEST_F(RewirePageTest, EachRowWritesItsKeyAndTheCountsAreLogged)
{
    runDialog([&](PrefDialog& dialog) {
        auto* rewire = show<RewirePane>(dialog, "ReWire");
        // The mixer box opens ticked without a stored value, so its toggle stores 0 while the
        // toggles of the two other boxes store 1.
        EXPECT_TRUE(rewire->mixerField->isChecked());
        toggle(rewire->mixerField);
        toggle(rewire->stereoField);
        chooseLabel(rewire->midiPortsField, "4");
        chooseLabel(rewire->channelsField, "96");
        toggle(rewire->adapterField);
        pressApply(dialog);
    });
    EXPECT_EQ(stored("ReWireMixer.enabled"), 0);
    EXPECT_EQ(stored("ReWireDevice.ReWireStereoChannels"), 1);
    EXPECT_EQ(stored("ReWireDevice.ReWireMIDIPorts"), 4);
    EXPECT_EQ(stored("ReWireDevice.ReWireChannels"), 96);
    EXPECT_EQ(stored("ReWireDevice.AlwaysUseAdapter"), 1);
    EXPECT_TRUE(log->contains("Rewire.numMIDIPortsField modified to 4"));
    EXPECT_TRUE(log->contains("Rewire._numChannelsField modified to 96"));
}

} // namespace
} // namespace tarvik::test
