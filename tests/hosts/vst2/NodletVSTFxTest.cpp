/*
 * Saves and loads VST program (fxp) and bank (fxb) files through NodletVST and checks them from
 * three sides: the bytes on disk, the counters and values the test plug-in keeps in control, and
 * the error events left in the fake context. The settings in control shape the plug-in, so they
 * are changed before open() makes a module. Damaged or foreign files must leave the plug-in's
 * parameters alone. The last test covers the OSC route, which queues a command for a path inside
 * the user's folder and runs nothing itself.
 */
#include "hosts/vst2/TestPluginFixture.h"
#include "model/context/DSPInfo.h"
#include "model/context/InstanceEvent.h"
#include "platform/preferences/Settings.h"
#include "platform/vst2/VSTFxBank.h"
#include "support/FakeNodletContext.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"
#include "util/SettingNames.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace tarvik::test {
namespace {

using namespace vst2;

std::vector<uint8_t> fileBytes(const std::string& path)
{
    const std::string text = readFile(path);
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Reads four bytes, highest first; at + 3 must lie within the data. Each of the upper bytes is
// widened before its shift, as a byte of 0x80 or more shifted by 24 would overflow an int. The
// bytes 00 00 00 40 give 64.
uint32_t bigEndianAt(const std::vector<uint8_t>& bytes, size_t at)
{
    return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
}

class NodletVSTFxTest : public TestPluginTest {
protected:
    std::unique_ptr<NodletVST> open()
    {
        std::unique_ptr<NodletVST> module(makeTestModule());
        module->setContext(&context);
        // A plain expectation, because gtest's ASSERT macros cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(module->init(&context, &dsp));
        return module;
    }
    std::vector<std::string> messages()
    {
        std::vector<std::string> texts;
        for (const InstanceEvent& e : context.events)
            if (e.kind == InstanceEvent::ErrorMessage)
                texts.emplace_back(e.longText());
        // Drops events of other kinds too, so each call reports just what has happened since the
        // one before.
        context.events.clear();
        return texts;
    }
    // A bank file of another shape or plug-in, written as the savers write.
    std::string writeBank(const std::string& name, int32_t programs, int32_t params, int32_t id)
    {
        VSTFxBank bank;
        EXPECT_TRUE(bank.build(programs, params, false));
        for (int32_t i = 0; i < programs; ++i)
            for (int32_t j = 0; j < params; ++j)
                bank.setParameter(i, j, 0.01f * float(j + 1));
        // The id decides whether the plug-in accepts the bank: 4242 is the test plug-in's own, 77
        // is foreign.
        bank.stamp(id, 1);
        const std::vector<uint8_t> bytes = bank.fileImage();
        return folder.write(name, std::string(bytes.begin(), bytes.end()));
    }

    LogCapture log;
    ScratchFolder folder;
    // Must stay above the context, which is built with its address.
    DSPInfo dsp{44100, 64, 512, 2, 0, 0};
    FakeNodletContext context{&dsp};
};

TEST_F(NodletVSTFxTest, AProgramFileCarriesTheCurrentValuesIntoTheCurrentProgram)
{
    control->numParams = 4;
    auto saved = open();
    saved->setPlugParameter(3, 0.75f);
    const std::string path = folder / "one.FXP";
    EXPECT_TRUE(saved->executeCommand("VST_SaveFX", path));
    const std::vector<uint8_t> bytes = fileBytes(path);
    // A program header of 56 bytes plus four parameters of 4 bytes is 72. The size field at offset
    // 4 leaves out itself and the magic before it, hence 64.
    ASSERT_EQ(bytes.size(), 72u);
    EXPECT_EQ(bigEndianAt(bytes, 0), uint32_t(VSTFxBank::kChunkMagic));
    EXPECT_EQ(bigEndianAt(bytes, 4), 64u);
    EXPECT_EQ(bigEndianAt(bytes, 8), uint32_t(VSTFxBank::kProgramMagic));
    EXPECT_EQ(bigEndianAt(bytes, 16), 4242u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()) + 28), "First");
    EXPECT_TRUE(messages().empty());

    auto loaded = open();
    // Gives the second module another value first, so 0.75 can only have come from the file.
    loaded->setPlugParameter(3, 0.1f);
    control->setProgramCalls = 0;
    // Text after the command name is tolerated, but text before it, as in the last call, makes the
    // command unknown.
    EXPECT_TRUE(loaded->executeCommand("VST_LoadFX and more", path));
    EXPECT_FLOAT_EQ(loaded->getParameterValue(3), 0.75f);
    EXPECT_STREQ(control->lastProgramName, "First");
    EXPECT_EQ(control->setProgramCalls, 0);
    EXPECT_FALSE(loaded->executeCommand("xVST_LoadFX", path));
}

TEST_F(NodletVSTFxTest, ABankRoundTripsAndAChunkBankIsOneRecord)
{
    auto module = open();
    const std::string path = folder / "all.fxb";
    module->saveFx(path);
    const std::vector<uint8_t> first = fileBytes(path);
    // The bank header takes 156 bytes and each of the two programs 56 + 3 * 4 = 68, so 156 + 136 =
    // 292.
    ASSERT_EQ(first.size(), 292u);
    EXPECT_EQ(bigEndianAt(first, 8), uint32_t(VSTFxBank::kBankMagic));
    module->loadFx(path);
    module->saveFx(path);
    EXPECT_EQ(fileBytes(path), first);
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1) << "no temporary left";

    control->flags |= effFlagsProgramChunks;
    control->chunkSize = 10;
    auto chunks = open();
    chunks->saveFx(path);
    const std::vector<uint8_t> bank = fileBytes(path);
    // 156 bytes of header, 4 for the chunk's length and 10 for the chunk. The length therefore
    // stands at offset 156.
    ASSERT_EQ(bank.size(), 170u);
    EXPECT_EQ(bigEndianAt(bank, 8), uint32_t(VSTFxBank::kBankChunk));
    EXPECT_EQ(bigEndianAt(bank, 24), 1u);
    EXPECT_EQ(bigEndianAt(bank, 156), 10u);
    chunks->loadFx(path);
    // Index 0 marks the chunk as a whole bank; a single program would be sent with 1.
    EXPECT_EQ(control->setChunkIndex, 0);
    EXPECT_EQ(control->receivedChunkSize, 10);
    EXPECT_EQ(control->receivedChunk[1], control->chunkSeed + 7);
}

TEST_F(NodletVSTFxTest, FilesThatDoNotFitAreRefusedOrClampedToThePlugin)
{
    auto module = open();
    control->setParameterCalls = 0;
    module->loadFx(writeBank("other.fxb", 2, 3, 77));
    EXPECT_EQ(messages(), std::vector<std::string>{"This bank is not made for this plugin!"});
    EXPECT_EQ(control->setParameterCalls, 0);

    module->saveFx(folder / "prog.fxp");
    // The extension selects the bank loader, which then finds a program's magic in the file and
    // refuses it.
    std::filesystem::rename(folder / "prog.fxp", folder / "prog.fxb");
    module->loadFx(folder / "prog.fxb");
    EXPECT_EQ(messages(), std::vector<std::string>{"Bank could not be loaded!"});
    module->loadFx(folder / "missing.fxb");
    EXPECT_EQ(messages(), std::vector<std::string>{"Bank could not be loaded!"});
    // An extension that is neither of the two is passed over without a message, even though no
    // such file exists.
    module->loadFx(folder / "prog.txt");
    EXPECT_TRUE(messages().empty());

    // More programs and parameters than the plug-in has: only its own are
    // set, and the current program's values are put back once its program
    // names are read (each selection loads a program afresh).
    module->loadFx(writeBank("big.fxb", 40, 50, 4242));
    EXPECT_TRUE(messages().empty());
    // Two programs of three parameters, then the current program's three again: 9 calls, although
    // the file offers 40 programs of 50.
    EXPECT_EQ(control->setParameterCalls, 2 * 3 + 3);
    EXPECT_FLOAT_EQ(control->params[2], 0.03f);
    EXPECT_FLOAT_EQ(control->params[3], 0.0f);

    // An empty bank sets nothing: the plug-in keeps what it held.
    AEffect* e = module->getEffect();
    const float held = e->getParameter(e, 2);
    module->loadFx(writeBank("empty.fxb", 0, 0, 4242));
    EXPECT_FLOAT_EQ(e->getParameter(e, 2), held);
    control->setParameterCalls = 0;

    // A program count of -1 is no bank.
    std::string minusOne = readFile(writeBank("minus.fxb", 2, 3, 4242));
    // Offset 24 holds the number of programs, so four bytes of 0xff read as -1.
    minusOne.replace(24, 4, "\xff\xff\xff\xff");
    module->loadFx(folder.write("minus.fxb", minusOne));
    EXPECT_EQ(messages(), std::vector<std::string>{"Bank could not be loaded!"});
    EXPECT_EQ(control->setParameterCalls, 0);

    // A byte size field that lies (one word more or less than the file
    // holds, or a file run on past it) is no bank either.
    const std::string whole = readFile(writeBank("whole.fxb", 2, 3, 4242));
    std::string more = whole, less = whole;
    // Byte 7 is the lowest of the size field. The field holds 292 - 8 = 284, whose low byte is 28,
    // so adding or taking 4 does not carry into the next byte.
    more[7] = char(more[7] + 4);
    less[7] = char(less[7] - 4);
    for (const std::string& lying : {more, less, whole + std::string(4, '\0')}) {
        module->loadFx(folder.write("lying.fxb", lying));
        EXPECT_EQ(messages(), std::vector<std::string>{"Bank could not be loaded!"});
        EXPECT_EQ(control->setParameterCalls, 0);
    }
    // The unaltered file loads, which shows that the changed sizes alone caused the refusals. The
    // call counter has stood at 0 since it was last reset.
    module->loadFx(folder.write("whole.fxb", whole));
    EXPECT_TRUE(messages().empty());
    EXPECT_GT(control->setParameterCalls, 0);
}

TEST_F(NodletVSTFxTest, OscFileMethodsQueueOnlyPathsInsideTheUsersFolder)
{
    writeConfigStringValue(setting::Application_nodletDir, folder.path());
    std::filesystem::create_directory(folder / "banks");
    // A link inside the folder that leads out of it: a path through it looks inside by its text
    // and is outside once resolved.
    std::filesystem::create_symlink("/etc", folder / "out");
    auto module = open();
    std::vector<std::string> methods;
    module->getOSCMethods(methods);
    ASSERT_GE(methods.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(methods.end() - 4, methods.end()),
              (std::vector<std::string>{"bank_load", "patch_load", "patch_save", "bank_save"}));
    std::string help;
    EXPECT_TRUE(module->getOSCMethodHelp("patch_save", help));
    EXPECT_EQ(help, "Save a VST Patch (fxp) file (complete path):\n [string]");

    auto text = [](const std::string& s) {
        OSCArgument a;
        a.type = OSCArgument::String;
        a.stringValue = s;
        return a;
    };
    const std::string inside = folder / "banks/a.fxb";
    context.events.clear();
    module->oscMessage("/Patch/VST/bank_save", {text(inside)});
    // One event is the whole effect: the save is queued as a module command with the resolved
    // path. The file need not exist yet.
    ASSERT_EQ(context.kinds(), std::vector<unsigned>{InstanceEvent::ModuleCommand});
    EXPECT_STREQ(context.events[0].text, "VST_SaveFX");
    EXPECT_EQ(std::string(context.events[0].text2), std::filesystem::canonical(folder.path()).string() + "/banks/a.fxb");

    // Four ways to miss the folder: an absolute path elsewhere, climbing out with "..", passing
    // through the link, and a relative path. Each must queue nothing and be named in the log.
    const std::string refused[] = {"/etc/passwd.fxb", folder / "banks/../../x.fxb", folder / "out/x.fxb",
                                   "banks/a.fxb"};
    for (const std::string& path : refused) {
        context.events.clear();
        module->oscMessage("/Patch/VST/patch_save", {text(path)});
        EXPECT_TRUE(context.events.empty()) << path;
        EXPECT_TRUE(log.contains("refused: " + path)) << path;
    }
    OSCArgument number;
    context.events.clear();
    // The path itself is acceptable here; the second argument is what rules the message out. The
    // next call has one argument, but not a text.
    module->oscMessage("/Patch/VST/patch_save", {text(inside), text(inside)});
    module->oscMessage("/Patch/VST/patch_save", {number});
    EXPECT_TRUE(context.events.empty());
    writeConfigStringValue(setting::Application_nodletDir, "");
}

} // namespace
} // namespace tarvik::test
