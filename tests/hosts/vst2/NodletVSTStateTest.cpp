/*
 * Follows a plug-in's state from preSave, which writes it into the module's properties, through a
 * second module to postLoad, which decodes it and gives it to the plug-in. A plug-in with chunk
 * support stores its own bytes, and one without it stores a bank built from its programs; both
 * travel as encoded text with a size and a checksum. open() makes a loaded module, reload() makes
 * another that holds the stored properties, and a test may alter these before it calls postLoad.
 * The control record decides what the plug-in offers and counts what it receives.
 */
#include "hosts/common/PluginEventLoop.h"
#include "hosts/vst2/TestPluginFixture.h"
#include "model/context/DSPInfo.h"
#include "model/context/InstanceEvent.h"
#include "platform/vst2/VSTFxBank.h"
#include "support/FakeNodletContext.h"
#include "support/LogCapture.h"
#include "util/Base64.h"
#include "util/StateBlock.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace tarvik::test {
namespace {

using namespace vst2;

// The properties that make up a stored state. reload() copies them, and after postLoad none of
// them may remain on the module.
const char* const kStateKeys[] = {"VSTChunkCompressed", "VSTChunk", "VSTChunkSum", "VSTChunkSize", "curProg"};

class NodletVSTStateTest : public TestPluginTest {
protected:
    // The module starts on control->initialProgram, so a test sets that before each open() or
    // reload().
    std::unique_ptr<NodletVST> open(const std::string& vendor = "Test Vendor")
    {
        std::unique_ptr<NodletVST> module(new NodletVST("4242", "TestGain", vendor, NODLET_TEST_VST));
        module->setContext(&context);
        EXPECT_TRUE(module->init(&context, &dsp));
        return module;
    }
    // A second module that gets the first one's stored state, as a patch load does.
    std::unique_ptr<NodletVST> reload(NodletVST& saved)
    {
        // The vendor has to match the saved module's, since it decides how the chunk is given back
        // at load.
        std::unique_ptr<NodletVST> module = open(saved.getVendor());
        // Keys the saved module lacks stay absent here too, instead of turning up as empty
        // properties. postLoad is left to the caller.
        for (const char* key : kStateKeys)
            if (saved.hasProperty(key))
                module->setProperty(key, saved.getProperty(key));
        return module;
    }
    static std::vector<uint8_t> decoded(NodletVST& module)
    {
        StateBlock block;
        block.text = module.getProperty("VSTChunk");
        // The size is parsed as unsigned and the checksum as signed. Decoding checks the bytes
        // against both, so an Ok result also confirms these two properties.
        block.uncompressedSize = std::stoull(module.getProperty("VSTChunkSize"));
        block.checksum = std::stoll(module.getProperty("VSTChunkSum"));
        std::vector<uint8_t> bytes;
        EXPECT_EQ(block.decode(bytes), StateBlock::Result::Ok);
        return bytes;
    }
    std::vector<uint8_t> expectedChunk() const
    {
        std::vector<uint8_t> bytes(control->chunkSize);
        // The same formula fills the test plug-in's chunk. Values wrap at 256: with seed 0, byte
        // 40 is 280 - 256 = 24. Because neighbouring bytes differ by 7, shifted or lost bytes show
        // up in a comparison.
        for (int32_t i = 0; i < control->chunkSize; ++i)
            bytes[i] = static_cast<uint8_t>(control->chunkSeed + 7 * i);
        return bytes;
    }

    LogCapture log;
    DSPInfo dsp{44100, 64, 512, 2, 0, 0};
    FakeNodletContext context{&dsp};
};

TEST_F(NodletVSTStateTest, AChunkGoesIntoThePatchAndBackAsTheExactBytes)
{
    control->flags |= effFlagsProgramChunks;
    control->chunkSize = 1000;
    control->initialProgram = 1;
    auto saved = open();
    saved->preSave();
    EXPECT_EQ(saved->getProperty("VSTChunkCompressed"), "yes");
    EXPECT_EQ(saved->getProperty("VSTChunkSize"), "1000");
    EXPECT_EQ(saved->getProperty("curProg"), "1");

    EXPECT_EQ(decoded(*saved), expectedChunk());

    // The second plug-in starts on program 0, so the program 1 found after postLoad can only come
    // from the stored curProg.
    control->initialProgram = 0;
    auto loaded = reload(*saved);
    loaded->postLoad();
    ASSERT_EQ(control->setChunkCalls, 1);
    // Index 0 marks the chunk as a whole bank; 1 would mean a single program.
    EXPECT_EQ(control->setChunkIndex, 0);
    EXPECT_EQ(std::vector<uint8_t>(control->receivedChunk, control->receivedChunk + control->receivedChunkSize),
              expectedChunk());
    EXPECT_EQ(loaded->getEffect()->dispatcher(loaded->getEffect(), effGetProgram, 0, 0, nullptr, 0), 1);
    for (const char* key : kStateKeys)
        EXPECT_FALSE(loaded->hasProperty(key)) << key;
}

TEST_F(NodletVSTStateTest, APluginWithoutChunksStoresABankOfEveryProgram)
{
    control->initialProgram = 1;
    auto saved = open();
    saved->preSave();
    // A bank header of 156 bytes and two program records of 68 (56 bytes of header and three
    // 4-byte parameters) make 156 + 136 = 292.
    EXPECT_EQ(saved->getProperty("VSTChunkSize"), "292");
    EXPECT_EQ(saved->getProperty("curProg"), "1");
    // Walking the programs leaves the plug-in on the one that was current.
    EXPECT_EQ(saved->getEffect()->dispatcher(saved->getEffect(), effGetProgram, 0, 0, nullptr, 0), 1);

    std::vector<uint8_t> stored = decoded(*saved);
    VSTFxBank bank;
    ASSERT_TRUE(bank.loadMemory(stored.data(), int64_t(stored.size())));
    ASSERT_EQ(bank.fxMagic(), VSTFxBank::kBankMagic);
    EXPECT_EQ(bank.count(), 2);
    EXPECT_EQ(bank.fxID(), 4242);
    // Each program record repeats the plug-in's id, 16 bytes after the record's start.
    EXPECT_EQ(bank.word(bank.recordOffset(1) + 16), 4242);
    EXPECT_EQ(bank.programName(1), "Second");
    EXPECT_FLOAT_EQ(bank.parameter(1, 2), 0.6f);

    // A changed value in the stored bank is what the plug-in is given.
    bank.setParameter(1, 2, 0.125f);
    const std::vector<uint8_t> file = bank.fileImage();
    StateBlock block;
    ASSERT_EQ(StateBlock::encode(file.data(), file.size(), block), StateBlock::Result::Ok);
    control->initialProgram = 0;
    auto loaded = reload(*saved);
    // Text and checksum must be replaced together, or the block would be rejected as damaged. The
    // size property can stay, since changing one value in place leaves the bank at 292 bytes.
    loaded->setProperty("VSTChunk", block.text);
    loaded->setProperty("VSTChunkSum", std::to_string(*block.checksum));
    // Cleared after the load and before postLoad, so that only calls made while the state is put
    // back are counted.
    control->setParameterCalls = 0;
    loaded->postLoad();
    // Each program already holds its stored values but the changed one, set
    // once as its program is applied and once more when the program names
    // are read (each selection loads a program afresh): the plug-in keeps it.
    EXPECT_EQ(control->setParameterCalls, 2);
    AEffect* effect = loaded->getEffect();
    EXPECT_FLOAT_EQ(effect->getParameter(effect, 2), 0.125f);
    EXPECT_STREQ(control->lastProgramName, "Second");
    EXPECT_EQ(loaded->getEffect()->dispatcher(loaded->getEffect(), effGetProgram, 0, 0, nullptr, 0), 1);
}

// Selecting another program while blocks run would play it: a save then
// selects none, and stores the bank a save of the stopped plug-in stores.
TEST_F(NodletVSTStateTest, ASaveWhileBlocksRunSelectsNoProgramAndStoresTheSameBank)
{
    control->initialProgram = 1;
    auto module = open();
    // The edit is made only in the live plug-in. The saved bank must contain it without a program
    // selection that would reload the program's stored values.
    module->setPlugParameter(0, 0.9f);  // the current program's gain, as the user set it
    module->start();
    const int32_t selections = control->setProgramCalls;
    module->preSave();
    EXPECT_EQ(control->setProgramCalls, selections);
    const std::vector<uint8_t> whilePlaying = decoded(*module);
    VSTFxBank bank;
    ASSERT_TRUE(bank.loadMemory(whilePlaying.data(), int64_t(whilePlaying.size())));
    EXPECT_FLOAT_EQ(bank.parameter(1, 0), 0.9f);
    // Values and name of the program that is not current must be in the bank as well, although no
    // selection was allowed to fetch them.
    EXPECT_FLOAT_EQ(bank.parameter(0, 0), 0.5f);
    EXPECT_EQ(bank.programName(0), "First");
    EXPECT_FLOAT_EQ(module->getParameterValue(0), 0.9f);

    module->stop();
    module->preSave();
    EXPECT_GT(control->setProgramCalls, selections) << "stopped, the programs are walked";
    // The walk over the programs must give the same bytes as the save during playback, including
    // the edited gain of 0.9.
    EXPECT_EQ(decoded(*module), whilePlaying);
}

TEST_F(NodletVSTStateTest, ADamagedBlockLeavesThePluginUntouchedAndTellsTheUser)
{
    control->flags |= effFlagsProgramChunks;
    control->chunkSize = 64;
    control->initialProgram = 1;
    auto saved = open();
    saved->preSave();
    const int64_t sum = std::stoll(saved->getProperty("VSTChunkSum"));
    const struct {
        const char* what;
        const char* key;
        std::string value;
        const char* line;
    } cases[] = {
        {"sum off by one", "VSTChunkSum", std::to_string(sum + 1), "TestGain has a chunk checksum failure"},
        {"size off by one", "VSTChunkSize", "63", "TestGain has different chunk size between save and load"},
        {"size beyond any state", "VSTChunkSize", "18446744073709551615", "TestGain has a damaged chunk"},
        {"size not a number", "VSTChunkSize", "12x", "TestGain has a damaged chunk"},
    };
    for (const auto& c : cases) {
        control->initialProgram = 0;
        control->setChunkCalls = 0;
        auto loaded = reload(*saved);
        // Cleared after the second module has loaded, so the single error message counted below
        // comes from postLoad.
        context.events.clear();
        loaded->setProperty(c.key, c.value);
        loaded->postLoad();
        EXPECT_EQ(control->setChunkCalls, 0) << c.what;
        EXPECT_TRUE(log.contains(c.line)) << c.what;
        const std::vector<unsigned> kinds = context.kinds();
        EXPECT_EQ(std::count(kinds.begin(), kinds.end(), InstanceEvent::ErrorMessage), 1) << c.what;
        // The program number is stored apart from the chunk, so it is restored even when the chunk
        // is refused. The move from 0 to 1 shows it.
        EXPECT_EQ(loaded->getEffect()->dispatcher(loaded->getEffect(), effGetProgram, 0, 0, nullptr, 0), 1)
            << c.what << ": the program is still restored";
        EXPECT_FALSE(loaded->hasProperty("VSTChunk")) << c.what;
    }
}

TEST_F(NodletVSTStateTest, AChunkRefusedOnSaveKeepsTheEarlierState)
{
    control->flags |= effFlagsProgramChunks;
    control->chunkSize = 16;
    auto module = open();
    module->preSave();
    const std::string earlier = module->getProperty("VSTChunk");
    // With no bytes to offer, the save must not replace the good state in the properties. Text and
    // size both keep their earlier values, so they still fit together.
    control->chunkSize = 0;
    module->preSave();
    EXPECT_EQ(module->getProperty("VSTChunk"), earlier);
    EXPECT_EQ(module->getProperty("VSTChunkSize"), "16");

    // Over the bound of a state: not stored, and the user hears of it.
    control->chunkSize = 16;
    // The plug-in claims one byte more than the bound while chunkSize stays at 16. The refusal has
    // to follow from the claimed size alone.
    control->claimedChunkSize = static_cast<intptr_t>(StateBlock::kMaxUncompressedSize) + 1;
    context.events.clear();
    module->preSave();
    EXPECT_EQ(module->getProperty("VSTChunk"), earlier);
    ASSERT_EQ(context.kinds(), std::vector<unsigned>{InstanceEvent::ErrorMessage});
    EXPECT_NE(context.events[0].longText().find("state was not saved in the patch"), std::string::npos);

    // With neither chunks nor programs there is nothing to store, so a fresh module gets no state
    // properties, not even empty ones.
    control->flags &= ~effFlagsProgramChunks;
    control->numPrograms = 0;
    auto plain = open();
    plain->preSave();
    EXPECT_FALSE(plain->hasProperty("VSTChunk"));
    EXPECT_FALSE(plain->hasProperty("curProg"));
}

// What the event loop's pass saw: how long it was asked to run, and how
// many chunks the plug-in had been given by then.
struct VSTEventLoopRecord {
    // The event loop takes a plain function, which has no object to write to. The record is
    // therefore static and must be cleared for each case.
    static inline std::vector<double> seconds;
    static inline std::vector<int32_t> chunksGiven;
    static inline TestPluginControl* control = nullptr;
    static void pass(double s)
    {
        seconds.push_back(s);
        chunksGiven.push_back(control->setChunkCalls);
    }
};

// The plug-ins of two vendors get no edit-key opcodes and have the event
// loop run for 0.25 s before their saved chunk is decoded and given back;
// the log says both at the load. Other vendors (a near name too) get keys
// and their chunk at once.
TEST_F(NodletVSTStateTest, TwoVendorsWaitForTheEventLoopAndGetNoEditKeys)
{
    struct Case {
        const char* vendor;
        bool special;
    };
    const Case cases[] = {{"Native Instruments GmbH", true},
                          {"Native Instruments Software Synthesis GmbH", true},
                          {"Native Instruments", false},
                          {"Test Vendor", false}};
    // Must be set before the pass can run, because pass() reads the chunk count through this
    // pointer.
    VSTEventLoopRecord::control = control;
    PluginEventLoop::install(&VSTEventLoopRecord::pass);
    control->flags |= effFlagsProgramChunks | effFlagsHasEditor;
    control->chunkSize = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vendor);
        VSTEventLoopRecord::seconds.clear();
        VSTEventLoopRecord::chunksGiven.clear();
        log.clear();
        control->keyDownCalls = 0;
        control->setChunkCalls = 0;
        auto saved = open(c.vendor);
        EXPECT_EQ(log.contains("TestGain will use load with eventloop"), c.special);
        EXPECT_EQ(log.contains("TestGain will not get edit key opcodes"), c.special);
        // The plug-in has an editor, as the flag above says, so the vendor is what decides whether
        // the key arrives.
        saved->sendEditKey(true, 97, 0, 0.0f);
        EXPECT_EQ(control->keyDownCalls, c.special ? 0 : 1);
        saved->preSave();
        auto loaded = reload(*saved);
        loaded->postLoad();
        EXPECT_EQ(control->setChunkCalls, 1);
        if (c.special) {
            // Exactly one pass is recorded, although two modules were opened and one was saved:
            // only giving the chunk back runs the event loop.
            EXPECT_EQ(VSTEventLoopRecord::seconds, std::vector<double>{0.25});
            EXPECT_EQ(VSTEventLoopRecord::chunksGiven, std::vector<int32_t>{0}) << "the pass runs before the chunk";
        } else {
            EXPECT_TRUE(VSTEventLoopRecord::seconds.empty());
        }
    }
    // The hook is shared by the whole process and would otherwise stay in place for the tests that
    // follow.
    PluginEventLoop::install(nullptr);
}

} // namespace
} // namespace tarvik::test
