/*
 * Checks media-file parameters against a pool of WAV files: which choices they offer, what a
 * request through the host callback fills in, and how long the pool's file stays referenced. The
 * kick file is pooled before the module loads, so it is there from the start. Each request goes
 * through ask, and the pool's reference count then shows which parameters still hold a file.
 */
#include "hosts/sdk/SDKTestSupport.h"
#include "modules/audio/common/PooledWavFiles.h"
#include "model/parameters/Parameter.h"

namespace tarvik::test {
namespace {

NodletSDKParamInfo mediaInfo(int64_t id)
{
    NodletSDKParamInfo p{};
    p.id = id;
    std::strcpy(p.name, "Sample");
    p.kind = NODLET_SDK_KIND_MEDIA_FILE;
    return p;
}

class NodletPlugMediaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The second channel is offset by 0.1, so swapped or repeated channels would show in the
        // samples.
        kick = files.add("kick.wav", {distinctSamples(100, 0.0f), distinctSamples(100, 0.1f)});
        // A fatal failure here ends SetUp, and the test body is then skipped, so the null module
        // is never used.
        ASSERT_FALSE(kick.empty());
        control.paramCount = 2;
        control.params[0] = mediaInfo(0);
        control.params[1] = mediaInfo(1);
        module = &bench.load(makeScripted());
        host = control.host;
    }
    NodletSDKMediaFileInfo ask(int64_t id, const std::string& name)
    {
        NodletSDKMediaFileInfo info;
        // Filled with a nonzero pattern, so the zeros and null pointers expected for a missing
        // file must have been written by the callback.
        std::memset(&info, 0x5A, sizeof info);
        std::snprintf(info.name, sizeof info.name, "%s", name.c_str());
        callback(host, NODLET_SDK_HOST_MEDIA_FILE, id, &info);
        return info;
    }
    std::string path(const std::string& name) const { return files.folder / name; }

    // Declared before bench and therefore destroyed after it, so the pool outlives the module that
    // holds references into it.
    PooledWavFiles files;
    std::string kick;
    SDKTestControl& control = scriptedControl();
    ModuleBench bench;
    NodletPlug* module = nullptr;
    NodletSDKHostRecord* host = nullptr;
};

TEST_F(NodletPlugMediaTest, AMediaParameterOffersNoneThenThePoolsAudioFiles)
{
    Parameter* p = module->getParameter(0);
    EXPECT_EQ(p->getStringValue(), "        None");
    EXPECT_EQ(p->getChoices(), (std::vector<std::string>{"        None", kick}));
    EXPECT_TRUE(p->hasProperty("isFilename"));
    EXPECT_TRUE(p->hasProperty("isMediaPoolAudio"));
    EXPECT_EQ(p->getGUIKind(), 3);

    const std::string snare = files.add("snare.wav", {distinctSamples(10, 0.0f)});
    // Asked of the second parameter, to show that the new file reaches a list other than the first
    // one's.
    EXPECT_EQ(module->getParameter(1)->getChoices().back(), snare);
    ASSERT_TRUE(files.pool->removeFile(path("snare.wav")));
    for (int id : {0, 1})
        EXPECT_EQ(module->getParameter(id)->getChoices(), (std::vector<std::string>{"        None", kick}));
}

TEST_F(NodletPlugMediaTest, AskingForAFileHoldsItUntilTheParameterLetsGo)
{
    const NodletSDKMediaFileInfo info = ask(0, kick);
    EXPECT_EQ(std::string(info.path), path("kick.wav"));
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.sampleBytes, static_cast<int32_t>(sizeof(Sample)));
    EXPECT_EQ(info.frames, 100);
    EXPECT_EQ(info.sampleRate, 44100);
    ASSERT_NE(info.channelData[1], nullptr);
    EXPECT_EQ(static_cast<const Sample*>(info.channelData[1])[3], Sample(distinctSamples(100, 0.1f)[3]));
    EXPECT_EQ(info.channelData[2], nullptr);
    const std::string wide = files.add("wide.wav", std::vector<std::vector<float>>(40, distinctSamples(8, 0.0f)));
    const NodletSDKMediaFileInfo many = ask(0, wide);
    EXPECT_EQ(many.channels, 40);
    EXPECT_NE(many.channelData[31], nullptr) << "the first 32 channels, no more";
    // Parameter 0 goes from kick to wide and back, yet counts once: with parameter 1 the total is
    // 2, not 3.
    ask(0, kick);
    ask(1, kick);
    EXPECT_EQ(files.pool->getRefCount(path("kick.wav")), 2) << "one reference per parameter";
    EXPECT_FALSE(files.pool->removeFile(path("kick.wav")));

    // The first name makes parameter 1 drop its file, taking the count from 2 to 1; the second
    // finds nothing left to drop, and parameter 0 keeps its own.
    for (const std::string name : {"        None", "missing.wav"}) {
        const NodletSDKMediaFileInfo none = ask(1, name);
        EXPECT_EQ(none.path[0], 0);
        EXPECT_EQ(none.channels, 0);
        EXPECT_EQ(none.frames, 0);
        EXPECT_EQ(none.sampleRate, 0);
        EXPECT_EQ(none.channelData[0], nullptr);
        EXPECT_EQ(none.channelData[31], nullptr);
    }
    EXPECT_EQ(files.pool->getRefCount(path("kick.wav")), 1);
    // Loading again replaces the module, so the fixture's module and host pointers must not be
    // used after this.
    bench.load(makeScripted());  // the module goes, and its last reference
    EXPECT_EQ(files.pool->getRefCount(path("kick.wav")), 0);
}

} // namespace
} // namespace tarvik::test
