/*
 * The order in which init() takes a hosted plug-in through its load steps is checked here with a
 * format that loads nothing itself. A test sets the answers and calls init(), which calls the
 * overridden steps; each adds its name to a string that the test then compares. Next goes on to
 * the following step, Loaded ends the load early as a success, and Failed ends it as a failure.
 * The remaining tests cover the settings handed to the plug-in, late parameters and a plug-in file
 * that is not there.
 */
#include "hosts/common/HostedPluginNodlet.h"
#include "model/context/DSPInfo.h"
#include "support/FakeNodletContext.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>

namespace tarvik::test {
namespace {

// A format whose steps answer as a test says and write down their order.
class ScriptedFormat : public HostedPluginNodlet {
public:
    explicit ScriptedFormat(const std::string& path) : HostedPluginNodlet("scripted", "Scripted", "Us", path, "S: ") {}
    using HostedPluginNodlet::LoadStep;

    std::map<std::string, LoadStep> answers;
    bool throwInInstantiate = false;
    bool fileNeeded = true;
    bool late = true;
    std::string steps;
    std::string thrown;
    // Starts at zero, values that no test expects, so a load that never reached prepare() shows.
    LoadSettings settings{0.0, 0};

    void process() override {}

protected:
    // Records the step, then looks up its answer; a step the test did not mention answers Next, so
    // a test names only the step it wants to end the load.
    LoadStep answer(const char* step)
    {
        steps += steps.empty() ? step : std::string(" ") + step;
        const auto it = answers.find(step);
        return it == answers.end() ? LoadStep::Next : it->second;
    }
    bool needsPluginFile() const override { return fileNeeded; }
    // Only the record matters here: the answer is dropped, since this step cannot steer the load.
    void tellPluginFileMissing() override { answer("told"); }
    LoadStep beginLoad() override { return answer("begin"); }
    LoadStep loadCode() override { return answer("code"); }
    LoadStep instantiate() override
    {
        // Throws before answer() is called, so a throwing load shows "threw" in the record where
        // "instantiate" would stand.
        if (throwInInstantiate)
            throw std::runtime_error("entry blew up");
        return answer("instantiate");
    }
    // The answer given here decides what the exception means: Failed ends the load, Next carries
    // on with identify() as if the entry had returned.
    LoadStep instantiateThrew(const char* what) override
    {
        thrown = what;
        return answer("threw");
    }
    LoadStep identify() override { return answer("identify"); }
    LoadStep prepare(const LoadSettings& s) override
    {
        settings = s;
        return answer("prepare");
    }
    LoadStep layoutBuses() override { return answer("buses"); }
    LoadStep mirrorParameters() override
    {
        // Parameter 7 exists only from this step on, so a setting made for it before init() has to
        // be held as a late one.
        addPluginParameter(7, "Cutoff", 0.5, false);
        return answer("parameters");
    }
    bool lateParametersApply() const override { return late; }
    LoadStep buildPins() override { return answer("pins"); }
    LoadStep completeLoad() override { return answer("complete"); }
};

class LoadSequenceTest : public ::testing::Test {
protected:
    LogCapture log;
    // The rate of 48000 and the block of 128 are what prepare() is expected to receive. Declared
    // before the context, which is given its address, so that it outlives it.
    DSPInfo dsp{48000, 128, 512, 2, 0, 0};
    FakeNodletContext context{&dsp};
};

TEST_F(LoadSequenceTest, StepsRunInOrderUntilOneEndsTheLoad)
{
    using LoadStep = ScriptedFormat::LoadStep;
    const struct {
        const char* what;
        const char* step;
        LoadStep answer;
        bool throws;
        bool loaded;
        const char* steps;
    } cases[] = {
        {"all go on", "", LoadStep::Next, false, true,
         "begin code instantiate identify prepare buses parameters pins complete"},
        {"loaded as far as identity", "identify", LoadStep::Loaded, false, true, "begin code instantiate identify"},
        {"buses refused", "buses", LoadStep::Failed, false, false,
         "begin code instantiate identify prepare buses"},
        {"code not loaded", "code", LoadStep::Failed, false, false, "begin code"},
        {"a throwing entry the format refuses", "threw", LoadStep::Failed, true, false, "begin code threw"},
        {"a throwing entry the format takes", "", LoadStep::Next, true, true,
         "begin code threw identify prepare buses parameters pins complete"},
    };
    for (const auto& c : cases) {
        // A new format for each case, because the record of steps grows and is never cleared.
        ScriptedFormat format(NODLET_TEST_VST);
        // An empty name stands for no scripted answer, which leaves every step at Next.
        if (*c.step)
            format.answers[c.step] = c.answer;
        format.throwInInstantiate = c.throws;
        EXPECT_EQ(format.init(&context, &dsp), c.loaded) << c.what;
        EXPECT_EQ(format.steps, c.steps) << c.what;
        if (c.throws) {
            EXPECT_EQ(format.thrown, "entry blew up") << c.what;
        }
    }
}

TEST_F(LoadSequenceTest, ThePluginIsPreparedForTheSettingsAndLateParametersApplyWhenTheFormatSays)
{
    for (bool late : {true, false}) {
        ScriptedFormat format(NODLET_TEST_VST);
        format.late = late;
        format.addUserMin(7, 0.25);
        ASSERT_TRUE(format.init(&context, &dsp));
        EXPECT_EQ(format.settings.sampleRate, 48000.0);
        EXPECT_EQ(format.settings.blockSize, 128u);
        // When the format declines, the entry stays held and the parameter keeps its own minimum
        // of 0.0; otherwise 0.25 is applied and nothing is left over.
        EXPECT_EQ(format.lateParametersEmpty(), late);
        EXPECT_EQ(format.getParameter(7)->getUserMin(), late ? 0.25 : 0.0);
    }
    ScriptedFormat bare(NODLET_TEST_VST);
    // Without a DSPInfo argument the load falls back to 44100 and 256, even though the context was
    // made with one of 48000 and 128.
    ASSERT_TRUE(bare.init(&context, nullptr));
    EXPECT_EQ(bare.settings.sampleRate, 44100.0);
    EXPECT_EQ(bare.settings.blockSize, 256u);
}

TEST_F(LoadSequenceTest, AMissingFileEndsTheLoadWithoutAWindowUnlessTheFormatFindsItsPluginsOtherwise)
{
    ScriptedFormat missing("/no/such/plugin.so");
    EXPECT_FALSE(missing.init(&context, &dsp));
    // The file is looked for after beginLoad() and before loadCode(), so no code step appears in
    // the record.
    EXPECT_EQ(missing.steps, "begin told");
    EXPECT_EQ(missing.getGUIType(), Nodlet::GUINone);

    ScriptedFormat kept("/no/such/plugin.so");
    // Has to be set before init(): the saved state makes the module keep its patch, and its
    // plug-in is then listed in the common text of absent plug-ins instead of being told by the
    // module.
    kept.setProperty("state", "saved");
    EXPECT_FALSE(kept.init(&context, &dsp));
    EXPECT_EQ(kept.steps, "begin") << "a module keeping its patch says nothing of its own";
    EXPECT_TRUE(kept.keepsSavedPatch());
    EXPECT_NE(HostedPluginNodlet::takeAbsentPluginsText().find("Scripted (/no/such/plugin.so)"), std::string::npos);

    ScriptedFormat elsewhere("/no/such/plugin.so");
    elsewhere.fileNeeded = false;
    EXPECT_TRUE(elsewhere.init(&context, &dsp));
    // The same absent path gets past the file check; searching backwards from position 0 tests
    // that the record starts with these two steps.
    EXPECT_EQ(elsewhere.steps.rfind("begin code", 0), 0u);
}

} // namespace
} // namespace tarvik::test
