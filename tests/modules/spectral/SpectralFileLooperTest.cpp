/*
 * Checks which stored frames a looper puts in its output slots, what it does with no file or a
 * file of another size, and how it passes on pool references. The playback tests fill a pool with
 * small analysis files, choose one by name and run the bench block by block. A choice takes effect
 * at a later run or idle call, so slots are read after a run.
 */
#include "modules/spectral/PooledAnalyses.h"

#include "files/pvoc/PVOCFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvik {
namespace spectral_file_looper_test {

using test::Looper;
using test::Pool;
using test::PVOCBytes;

TEST(SpectralFileLooper, PlaysTheFirstOverlapFramesFromEveryBoundary)
{
    // A block holds block x overlap / fftSize slots, and the frame number starts again at 0 after
    // overlap frames. In the second case that is 256 x 2 / 512 = 1 slot, so ten stored frames
    // still give 0, 1, 0, 1. In the last, slot 3 takes frame 3 % 3 = 0 and the next block starts
    // at 0, not at 1.
    struct Case {
        const char* what;
        int32_t block, fftSize, overlap, fileFrames;
        // The frames of slots 0.. in blocks 0.., -1 for silence.
        std::vector<std::vector<int>> blocks;
    } const cases[] = {
        {"a freeze file, B = N", 512, 512, 2, 2, {{0, 1}, {0, 1}, {0, 1}}},
        {"ten frames, two blocks a period", 256, 512, 2, 10, {{0}, {1}, {0}, {1}, {0}}},
        {"one frame in every slot", 512, 512, 4, 1, {{0, 0, 0, 0}, {0, 0, 0, 0}}},
        {"three frames wrap within the period", 512, 512, 4, 3, {{0, 1, 2, 0}, {0, 1, 2, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pool pool;
        const std::string name = Looper::pool(pool.files, "a.pv", c.fftSize, c.fileFrames);
        Looper looper(c.block, c.fftSize, c.overlap);
        looper.choose(name);
        for (size_t b = 0; b < c.blocks.size(); ++b) {
            looper.bench->run();
            for (size_t slot = 0; slot < c.blocks[b].size(); ++slot)
                EXPECT_EQ(looper.frameIn(slot), c.blocks[b][slot]) << "block " << b << " slot " << slot;
        }
        EXPECT_EQ(looper.bench->allocations, 0u);
    }
}

TEST(SpectralFileLooper, NothingPlayableIsSilence)
{
    Pool pool;
    const std::string full = Looper::pool(pool.files, "full.pv", 512, 4);
    const std::string empty = Looper::pool(pool.files, "empty.pv", 512, 0);
    Looper looper(512, 512, 2);
    for (const std::string& name : {std::string("        None"), empty}) {
        SCOPED_TRACE(name);
        // Playing the full file first proves that the silence comes from the new choice, not from
        // a looper that never played.
        looper.choose(full);
        looper.bench->run();
        ASSERT_EQ(looper.frameIn(1), 1);
        looper.choose(name);
        looper.bench->run();
        EXPECT_EQ(looper.frameIn(0), -1);
        EXPECT_EQ(looper.frameIn(1), -1);
        // None leaves no current file, while the file without frames is still adopted and stays
        // current.
        EXPECT_EQ(looper.module().currentFile() == nullptr, name != empty);
    }
    EXPECT_EQ(looper.bench->allocations, 0u);
}

TEST(SpectralFileLooper, AFileOfAnotherSizeFillsTheBinsBothHave)
{
    // With N = 512 the looper has 256 bins. The large file has 1024, of which the first 256 are
    // used; the small one has 32, which fill bins 0 to 31.
    Pool pool;
    const std::string small = Looper::pool(pool.files, "small.pv", 64, 2);
    const std::string large = Looper::pool(pool.files, "large.pv", 2048, 2);
    Looper looper(512, 512, 2);
    looper.choose(large);
    looper.bench->run();
    EXPECT_FLOAT_EQ(looper.magnitude(0)[255], PVOCBytes::magnitude(0, 255));
    EXPECT_EQ(looper.frequency(1)[255], PVOCBytes::frequency(1, 255));
    // A silent block comes between, so that the large file's values are gone from bins 32 and up,
    // which the small file does not reach.
    looper.choose("        None");
    looper.bench->run();
    looper.choose(small);
    looper.bench->run();
    EXPECT_EQ(looper.frameIn(1), 1);
    EXPECT_EQ(looper.frequency(1)[31], PVOCBytes::frequency(1, 31));
    EXPECT_EQ(looper.frequency(1)[32], 0.0f);  // beyond the file's bins: as the slot was
    EXPECT_EQ(looper.magnitude(0)[255], 0.0f);
}

TEST(SpectralFileLooper, ChoicesFollowThePoolsAnalyses)
{
    Pool pool;
    const std::string first = Looper::pool(pool.files, "first.pv", 16, 1);
    Looper looper(512, 512, 2);
    // The parameter is fetched once and asked again after each change to the pool, so its choices
    // cannot be a list fixed at the start.
    const Parameter* p = looper.module().getParameter(SpectralFileLooper::ParamFile);
    EXPECT_EQ(p->getChoices(), (std::vector<std::string>{"        None", first}));
    const std::string second = Looper::pool(pool.files, "second.pv", 16, 1);
    // A sound file joins the pool but not the choices.
    ASSERT_FALSE(pool.files.add("tone.wav", {test::distinctSamples(100, 0.0f)}).empty());
    EXPECT_EQ(p->getChoices(), (std::vector<std::string>{"        None", first, second}));
    ASSERT_TRUE(pool.files.pool->removeFile(pool.files.folder / "first.pv"));
    EXPECT_EQ(p->getChoices(), (std::vector<std::string>{"        None", second}));
    std::string pvoc;
    EXPECT_TRUE(p->getProperty("isMediaPoolPVOC", pvoc) && pvoc == "1");
}

// Every holder of a file holds one pool reference: a choice replaced before
// it was adopted gives its reference back, adopting gives back the old
// file's, and the module gives back both when it goes. The test keeps a
// reference of its own, so a reference given back twice shows.
TEST(SpectralFileLooper, HandsOverFilesWithOneReferenceEach)
{
    test::HeldPair held;
    MediaPool& media = *held.files.pool;
    const std::string& a = held.a;
    const std::string& b = held.b;
    {
        // The inner scope ends the looper before the final counts, which must then show just the
        // test's own reference.
        Looper looper(512, 512, 2);
        looper.choose("a.pv");
        looper.choose("b.pv");  // a was never adopted
        EXPECT_EQ(media.getRefCount(a), 1);
        EXPECT_EQ(media.getRefCount(b), 2);
        looper.bench->run();
        // With b current and a pending, both stand at 2 until the idle call adopts a and drops b
        // to 1.
        looper.choose("a.pv");
        looper.module().onNonGuiIdle();  // adopts while not processed
        EXPECT_EQ(looper.module().currentFile(), media.findFileByName("a.pv"));
        EXPECT_EQ(media.getRefCount(a), 2);
        EXPECT_EQ(media.getRefCount(b), 1);
        looper.choose("b.pv");  // pending when the module goes
    }
    EXPECT_EQ(media.getRefCount(a), 1);
    EXPECT_EQ(media.getRefCount(b), 1);
}

} // namespace spectral_file_looper_test
} // namespace tarvik
