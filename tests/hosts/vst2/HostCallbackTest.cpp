/*
 * Plays the plug-in's side of the VST 2 host callback: opcodes go straight into
 * NodletVST::hostCallback, and the answers and their effects are checked. The first test has no
 * module behind the effect, so answers come from static loading values and defaults. The attached
 * tests first load the test plug-in on a bench, then look at the module, its MIDI output, its
 * pushed events and the log. The file selector tests install a scripted chooser and send open and
 * close calls on one shared record, in that order.
 */
#include "hosts/common/PluginFileChooser.h"
#include "hosts/vst2/TestPluginFixture.h"
#include "model/context/InstanceEvent.h"
#include "support/LogCapture.h"
#include "support/ModuleBench.h"

#include <cstring>

namespace tarvik::test {

using namespace vst2;

// The defaults match a call that carries nothing but an opcode. The callback runs directly on the
// test's thread, without the plug-in having to make the call itself.
static intptr_t call(AEffect* e, int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0)
{
    return NodletVST::hostCallback(e, opcode, index, value, ptr, opt);
}

namespace {

TEST(HostCallbackTest, UnattachedAnswersComeFromTheLoadingValues)
{
    LogCapture log;
    // Static values, set before the calls because neither effect below leads to a module that
    // could answer for itself.
    NodletVST::loadingUniqueId = 77;
    NodletVST::loadingBundlePath = "/plugins/x.so";
    // All zero, so it points to no module; it must get the same answers as a null effect.
    AEffect detached{};
    struct Case {
        int32_t opcode;
        intptr_t answer;
    };
    for (AEffect* e : {static_cast<AEffect*>(nullptr), &detached}) {
        // Tempo is answered in ten-thousandths of a beat per minute: 120 * 10000 = 1200000.
        for (const Case c : {Case{audioMasterVersion, 2400}, Case{audioMasterGetSampleRate, 44100},
                             Case{audioMasterGetBlockSize, 256}, Case{audioMasterGetInputLatency, 256},
                             Case{audioMasterGetOutputLatency, 256}, Case{audioMasterGetCurrentProcessLevel, 2},
                             Case{audioMasterTempoAt, 1200000}, Case{audioMasterCurrentId, 77},
                             Case{audioMasterIdle, 1}, Case{audioMasterWantMidi, 0}, Case{audioMasterGetTime, 0},
                             Case{audioMasterIOChanged, 0}, Case{audioMasterEditFile, 0}})
            EXPECT_EQ(call(e, c.opcode), c.answer) << c.opcode;
        EXPECT_STREQ(reinterpret_cast<const char*>(call(e, audioMasterGetDirectory)), "/plugins/x.so");
    }
    char product[64] = {};
    EXPECT_EQ(call(nullptr, audioMasterGetProductString, 0, 0, product), 1);
    EXPECT_STREQ(product, "Nodlet");
    for (auto [text, answer] : {std::pair{"offline", 0}, std::pair{"shellCategory", 1}, std::pair{"supportShell", 0},
                                std::pair{"asyncProcessing", 0}, std::pair{"sizeWindow", 1}})
        EXPECT_EQ(call(nullptr, audioMasterCanDo, 0, 0, const_cast<char*>(text)), answer) << text;
    // A capability question without a text is answered with 0.
    EXPECT_EQ(call(nullptr, audioMasterCanDo), 0);

    // Cleared so that the whole list of errors can be compared, not just searched.
    log.clear();
    call(nullptr, 5);
    call(nullptr, 50);
    EXPECT_EQ(log.errors(), (std::vector<std::string>{"VST Opcode unknown:5", "VST Opcode unknown:50"}));
}

class AttachedCallbackTest : public TestPluginTest {
protected:
    void load(const std::string& typeId = "77_2_2")
    {
        module = makeTestModule(typeId);
        bench.load(module);
        ASSERT_NE(module->getEffect(), nullptr);
    }
    // Declared before the bench and so destroyed after it: what the bench logs while it is torn
    // down is still captured.
    LogCapture log;
    ModuleBench bench{44100, 64};
    NodletVST* module = nullptr;
};

TEST_F(AttachedCallbackTest, IdentityTempoAndSettingsComeFromTheModule)
{
    load();
    AEffect* e = module->getEffect();
    // Without the property the answer is 77, which is also the first part of the type id; once
    // set, the property's text is answered as a number.
    module->removeProperty("uniqueID");
    EXPECT_EQ(call(e, audioMasterCurrentId), 77);
    module->setProperty("uniqueID", "42");
    EXPECT_EQ(call(e, audioMasterCurrentId), 42);
    module->setCurrentTempo(133.5f);
    // 133.5 * 10000, the same scale as the default tempo.
    EXPECT_EQ(call(e, audioMasterTempoAt), 1335000);
    EXPECT_EQ(call(e, audioMasterGetBlockSize), 64);
    EXPECT_EQ(call(e, audioMasterGetSampleRate), 44100);
    EXPECT_STREQ(reinterpret_cast<const char*>(call(e, audioMasterGetDirectory)), NODLET_TEST_VST);
}

TEST_F(AttachedCallbackTest, FixedAnswersCapabilitiesAndPinQuestions)
{
    load();
    AEffect* e = module->getEffect();
    // Both latencies equal the bench's block size of 64. audioMasterWantMidi is answered 1 here,
    // but 0 when no module is attached.
    for (const auto& [opcode, answer] : {std::pair<int32_t, intptr_t>{audioMasterVersion, 2400},
                                        {audioMasterIdle, 1},
                                        {audioMasterGetNumAutomatableParameters, 32760},
                                        {audioMasterGetParameterQuantization, 1},
                                        {audioMasterWillReplaceOrAccumulate, 1},
                                        {audioMasterGetAutomationState, 1},
                                        {audioMasterGetVendorVersion, 1},
                                        {audioMasterGetLanguage, kVstLangEnglish},
                                        {audioMasterGetInputLatency, 64},
                                        {audioMasterGetOutputLatency, 64},
                                        {audioMasterGetCurrentProcessLevel, kVstProcessLevelRealtime},
                                        {audioMasterUpdateDisplay, 1},
                                        {audioMasterWantMidi, 1},
                                        {audioMasterEditFile, 0}})
        EXPECT_EQ(call(e, opcode), answer) << opcode;
    char vendor[64] = {};
    EXPECT_EQ(call(e, audioMasterGetVendorString, 0, 0, vendor), 1);
    EXPECT_STREQ(vendor, NodletVST::kVendor);

    for (auto [text, answer] : {std::pair{"offline", 0}, std::pair{"sizeWindow", 1}, std::pair{"receiveVstTimeInfo", 1}})
        EXPECT_EQ(call(e, audioMasterCanDo, 0, 0, const_cast<char*>(text)), answer) << text;
    EXPECT_EQ(call(e, audioMasterCanDo), 0);

    // Pin answers are 0 ("connected") until the plug-in asks for real ones.
    EXPECT_EQ(call(e, audioMasterPinConnected, 0, 0), 0);
    // This capability question has a side effect: it switches the module to real pin answers, so
    // it must come before the pin questions below.
    char dynamic[] = "AudioMulch.dynamicAudioMasterPinConnected=true";
    EXPECT_EQ(call(e, audioMasterCanDo, 0, 0, dynamic), 1);
    EXPECT_EQ(call(e, audioMasterPinConnected, 0, 0), 1);
    EXPECT_EQ(call(e, audioMasterPinConnected, 1, 1), 1);
    // The value selects inputs (0) or outputs (1). A value of 2 names neither, and pin 9 does not
    // exist, so both fall back to 0, the answer given before the switch.
    EXPECT_EQ(call(e, audioMasterPinConnected, 0, 2), 0);
    EXPECT_EQ(call(e, audioMasterPinConnected, 9, 0), 0);

    log.clear();
    call(e, 5);
    call(e, 50);
    EXPECT_EQ(log.errors(), (std::vector<std::string>{"VST Opcode unknown:5", "VST Opcode unknown:50"}));
}

TEST_F(AttachedCallbackTest, MidiFromThePluginIsClampedIntoTheBlockAndSysExSkipped)
{
    load();
    AEffect* e = module->getEffect();
    VstMidiEvent notes[3] = {};
    // Offsets in a block of 64 run from 0 to 63. So -5 is raised to 0, 10 stays, and 67 is lowered
    // to 63; the two moved ones are each logged as well.
    const int32_t offsets[3] = {-5, 10, 64 + 3};
    for (int i = 0; i < 3; ++i) {
        notes[i].type = kVstMidiType;
        notes[i].byteSize = sizeof(VstMidiEvent);
        notes[i].deltaFrames = offsets[i];
        notes[i].midiData[0] = static_cast<char>(0x90);
        // Notes 60, 61 and 62 tell the events apart, so the check of data1 at the end shows that
        // the last one out is the third note.
        notes[i].midiData[1] = static_cast<char>(60 + i);
        notes[i].midiData[2] = 100;
    }
    VstMidiSysexEvent sysex{};
    sysex.type = kVstSysExType;
    // Sized for four slots, because VstEvents by itself has room for two pointers and the writes
    // below would run past it.
    uint8_t storage[eventsRecordBytes(4)] = {};
    auto* list = reinterpret_cast<VstEvents*>(storage);
    list->numEvents = 4;
    // The list runs on past the two pointers the record declares.
    VstEvent** slots = list->events;
    slots[0] = reinterpret_cast<VstEvent*>(&notes[0]);
    // Placed between the notes, so skipping it must neither end the walk through the list nor lose
    // the notes behind it.
    slots[1] = reinterpret_cast<VstEvent*>(&sysex);
    slots[2] = reinterpret_cast<VstEvent*>(&notes[1]);
    slots[3] = reinterpret_cast<VstEvent*>(&notes[2]);
    EXPECT_EQ(call(e, audioMasterProcessEvents, 0, 0, list), 1);
    EXPECT_TRUE(log.has("VST: TestGain is trying to send MIDI events before the current buffer."));
    EXPECT_TRUE(log.has("VST: TestGain is trying to send MIDI events outside of the current buffer."));

    // The callback ran before this block, and the notes come out with it: three events, the SysEx
    // message being dropped.
    bench.runBlocks(1);
    const auto& out = bench.midiOutput(0);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].offset, 0);
    EXPECT_EQ(out[1].offset, 10);
    EXPECT_EQ(out[2].offset, 63);
    EXPECT_EQ(out[2].data1, 62);
}

TEST_F(AttachedCallbackTest, ParametersAddedAndRemovedAtRunTime)
{
    load();
    AEffect* e = module->getEffect();
    // First index and count: 10 and 2 add parameters 10 and 11.
    int32_t add[2] = {10, 2};
    EXPECT_EQ(call(e, audioMasterVendorSpecific, static_cast<int32_t>(0xDEADBEEF), 0, add), 1);
    ASSERT_NE(module->getParameter(10), nullptr);
    ASSERT_NE(module->getParameter(11), nullptr);
    EXPECT_EQ(module->getParameter(11)->getName(), "Extra");

    // A negative count removes. Starting at 0, -3 covers indices 0, 1 and 2, yet parameter 0 is
    // expected to stay while 1 and 2 go.
    int32_t remove[2] = {0, -3};
    EXPECT_EQ(call(e, audioMasterVendorSpecific, static_cast<int32_t>(0xDEADBEEF), 0, remove), 1);
    EXPECT_NE(module->getParameter(0), nullptr);
    EXPECT_EQ(module->getParameter(1), nullptr);
    EXPECT_EQ(module->getParameter(2), nullptr);
    // A parameter change for a withdrawn index finds nothing to send.
    module->parameterChanged(2, nullptr);
    module->OnIdle(16);

    // Each of these calls changes one argument of the accepted one: the value, the index, then the
    // array, which is null. All are answered 0.
    EXPECT_EQ(call(e, audioMasterVendorSpecific, static_cast<int32_t>(0xDEADBEEF), 1, add), 0);
    EXPECT_EQ(call(e, audioMasterVendorSpecific, 7, 0, add), 0);
    EXPECT_EQ(call(e, audioMasterVendorSpecific, static_cast<int32_t>(0xDEADBEEF), 0, nullptr), 0);
}

TEST_F(AttachedCallbackTest, NewOutputsSilenceAndBypassTheModuleUntilTheRelink)
{
    load();
    bench.setInputConstant(0, 1.0);
    bench.runBlocks(1);
    // Proves that the module made sound before the change, so that the zero found afterwards is a
    // real silencing.
    ASSERT_NE(bench.output(0).back(), 0.0);
    // Parameter 0 is then set to 1.0, above this 0.9 threshold, which makes the test plug-in
    // change its outputs. The block and the idle pass must both run before the result is looked
    // at.
    control->ioChangeAbove = 0.9f;
    bench.setParameter(0, 1.0);
    bench.runBlocks(1);
    bench.runIdle();
    EXPECT_EQ(module->getProcessingMode(), Nodlet::ModeBypass);
    EXPECT_EQ(module->getSampleOutputBuffer(0)[0], 0.0);
    const auto& events = bench.pushedEvents();
    auto it = std::find_if(events.begin(), events.end(),
                           [](const InstanceEvent& ev) { return ev.kind == InstanceEvent::PinsChanged; });
    ASSERT_NE(it, events.end());
    int32_t counts[4];
    // The event carries its four counts as raw integers in its text field; copying them out avoids
    // reading that field through a pointer of another type. Entry 1 is the old number of outputs
    // and entry 3 the new one.
    std::memcpy(counts, it->text, sizeof counts);
    EXPECT_EQ(counts[1], 2);
    EXPECT_EQ(counts[3], 4);
    EXPECT_TRUE(log.contains("Number of output channels changed old:2 new:4"));
}

TEST_F(AttachedCallbackTest, AThrowingCallIsReportedOnceAndAnswersZero)
{
    // Must be set before loading, since loading itself asks for the tail size: the line is already
    // in the log once when the test first counts it.
    control->throwOnTail = true;
    load();
    const std::string line = "VST: TestGain crashed on effGetTailSize with 0 0 0 0";
    auto count = [&] {
        int n = 0;
        for (const auto& l : log.infos())
            n += l == line;
        return n;
    };
    EXPECT_EQ(count(), 1);
    // The exception is swallowed and turned into 0, with no second line in the log. With the last
    // argument true, as below, it reaches the caller.
    EXPECT_EQ(module->dispatch(effGetTailSize), 0);
    EXPECT_EQ(count(), 1);
    EXPECT_THROW(module->dispatch(effGetTailSize, 0, 0, nullptr, true), std::exception);
}

} // namespace
} // namespace tarvik::test

namespace tarvik::test {
namespace {

// Chooser with a scripted answer: it keeps the request for the test to inspect and hands back the
// paths set beforehand. An empty list returns false, as a cancelled choice does.
class ChosenFiles : public PluginFileChooser {
public:
    bool choose(const Request& r, std::vector<std::string>& paths) override
    {
        last = r;
        paths = answer;
        return !answer.empty();
    }
    Request last;
    std::vector<std::string> answer;
};

class FileSelectorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The chooser is installed by address, so TearDown takes it out again before the fixture
        // and its member are destroyed.
        PluginFileChooser::install(&chooser);
        std::strcpy(select.title, "Load a sample");
    }
    void TearDown() override { PluginFileChooser::install(nullptr); }
    ChosenFiles chooser;
    VstFileSelect select{};
};

TEST_F(FileSelectorTest, SeveralFilesAreHandedOverAndFreedAgain)
{
    VstFileType types[2] = {};
    std::strcpy(types[0].name, "Wave");
    std::strcpy(types[0].dosType, "wav");
    std::strcpy(types[1].name, "AIFF");
    std::strcpy(types[1].dosType, "aif");
    select.command = kVstMultipleFilesLoad;
    select.fileTypes = types;
    select.nbFileTypes = 2;
    chooser.answer = {"/a.wav", "/b.wav", "/c.aif"};
    ASSERT_EQ(call(nullptr, audioMasterOpenFileSelector, 0, 0, &select), 1);
    EXPECT_EQ(chooser.last.title, "Load a sample");
    EXPECT_EQ(PluginFileChooser::wildcard(chooser.last), "Wave (*.wav)|*.wav|AIFF (*.aif)|*.aif");
    // Stops the test here if the count is wrong, before the third path is read.
    ASSERT_EQ(select.nbReturnPath, 3);
    EXPECT_STREQ(select.returnMultiplePaths[2], "/c.aif");
    EXPECT_EQ(call(nullptr, audioMasterCloseFileSelector, 0, 0, &select), 1);
    EXPECT_EQ(select.returnMultiplePaths, nullptr);

    // The chooser still holds three paths, so the 0 comes from the command and not from a
    // cancelled choice.
    select.command = 4;
    EXPECT_EQ(call(nullptr, audioMasterOpenFileSelector, 0, 0, &select), 0);
}

TEST_F(FileSelectorTest, APathIsNeverWrittenPastTheBufferItGoesInto)
{
    // 105 characters. With returnPath still null the host provides the buffer, reports the length
    // without the terminator, and takes the buffer back on close.
    const std::string longPath = "/" + std::string(100, 'x') + ".wav";
    chooser.answer = {longPath};
    select.command = kVstFileLoad;
    ASSERT_EQ(call(nullptr, audioMasterOpenFileSelector, 0, 0, &select), 1);
    EXPECT_EQ(select.returnPath, longPath) << "the host's own buffer holds the whole path";
    EXPECT_EQ(select.sizeReturnPath, int32_t(longPath.size()));
    call(nullptr, audioMasterCloseFileSelector, 0, 0, &select);
    EXPECT_EQ(select.returnPath, nullptr);

    // Now the buffer belongs to the caller and holds 16 bytes. The 105 characters are refused
    // whole, not cut short, while "/short.wav" needs 11 bytes with its terminator and is written.
    char small[16] = "unchanged";
    select.returnPath = small;
    select.sizeReturnPath = sizeof small;
    EXPECT_EQ(call(nullptr, audioMasterOpenFileSelector, 0, 0, &select), 0);
    EXPECT_STREQ(small, "unchanged");
    chooser.answer = {"/short.wav"};
    EXPECT_EQ(call(nullptr, audioMasterOpenFileSelector, 0, 0, &select), 1);
    EXPECT_STREQ(small, "/short.wav");
    call(nullptr, audioMasterCloseFileSelector, 0, 0, &select);
    EXPECT_EQ(select.returnPath, small) << "the plug-in's own buffer is not freed";

    chooser.answer.clear();
    EXPECT_EQ(call(nullptr, audioMasterOpenFileSelector, 0, 0, &select), 0) << "cancelled";
}

} // namespace
} // namespace tarvik::test
