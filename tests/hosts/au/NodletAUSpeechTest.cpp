/*
 * Plays MIDI notes and parameter changes into a speech unit through NodletAU and checks the text,
 * the voice and the sound that come out. The fixture selects a recording engine and reads its
 * record through symbols of the unit's shared object. Rendering a block only queues speech;
 * speechTuneText() then does the work, so block() and setText() call it on the test's own thread
 * before the record is read. Two tests create the worker pool instead, and there the module must
 * go before the pool does.
 */
#include "engine/workers/DSPWorkerThreadPool.h"
#include "hosts/au/AUFormat.h"
#include "hosts/au/NodletAU.h"
#include "hosts/au/SpeechTune.h"
#include "model/module/DeclaredNodlet.h"
#include "platform/au/PAUComponents.h"
#include "support/LogCapture.h"
#include "support/ModuleBench.h"
#include "support/PatchHost.h"
#include "support/ScratchFolder.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace tarvik::test {
namespace {

using namespace au;

constexpr uint32_t kOurMaker = fourCC("Trvk");
constexpr int kAE = 2;  // index of "AE" in the phoneme choices

// The shipped speech unit, with the recording engine unless real is asked
// for; the record is read through the unit object's exported functions.
class NodletAUSpeechTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("NODLET_SPEECH_ENGINE", "record", 1);
        PAUComponents::instance().setFolders({NODLET_SPEECH_UNITS});
        // Opening an object that is already loaded yields the same image with its count raised, so
        // the test and the host share one set of globals as long as both name the same file.
        handle_ = dlopen(NODLET_SPEECH_UNIT_SO, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle_, nullptr) << dlerror();
        count_ = reinterpret_cast<size_t (*)()>(dlsym(handle_, "nodletSpeechRecordedCount"));
        text_ = reinterpret_cast<bool (*)(size_t, char*, size_t)>(dlsym(handle_, "nodletSpeechRecordedText"));
        voice_ = reinterpret_cast<int (*)()>(dlsym(handle_, "nodletSpeechRecordedVoice"));
        auto clear = reinterpret_cast<void (*)()>(dlsym(handle_, "nodletSpeechClearRecord"));
        // A symbol that dlsym can't find comes back null, so the four are checked before the first
        // call. The object may stay loaded from one test to the next, hence the clearing of the
        // record.
        ASSERT_TRUE(count_ && text_ && voice_ && clear);
        clear();
    }
    void TearDown() override
    {
        // The bench is a member and is destroyed only after TearDown, so this dlclose gives up no
        // more than the fixture's own reference to the object.
        unsetenv("NODLET_SPEECH_ENGINE");
        if (handle_)
            dlclose(handle_);
    }
    NodletAU& load()
    {
        speech = &bench.load(new NodletAU("speech", kTypeGenerator, kSubTypeSpeech, kOurMaker, "Speech", 0, 1,
                                          nullptr));
        // These can't be ASSERTs: a fatal assertion returns without a value, which only a void
        // function allows.
        EXPECT_TRUE(speech->isEnabled());
        EXPECT_TRUE(speech->isSpeechUnit());
        return *speech;
    }
    std::vector<std::string> spoken() const
    {
        // An entry whose text can't be fetched is left out, so the result may be shorter than
        // count_() and an index in it is then not the engine's.
        std::vector<std::string> out;
        std::vector<char> buffer(1 << 16);
        for (size_t i = 0; i < count_(); ++i)
            if (text_(i, buffer.data(), buffer.size()))
                out.emplace_back(buffer.data());
        return out;
    }
    // One block with these MIDI events, then the work that follows it.
    void block(std::vector<std::array<uint8_t, 3>> events)
    {
        // The events share one position and keep their list order, which is what the pitch bend
        // and note-off tests depend on.
        for (const auto& e : events)
            bench.addMIDI(0, bench.position(), e[0], e[1], e[2]);
        bench.runBlocks(1);
        speech->speechTuneText();
    }
    void setText(int id, const std::string& text)
    {
        // A failed ASSERT here leaves only this helper; the test that called it goes on.
        Parameter* p = speech->getParameter(id);
        ASSERT_NE(p, nullptr);
        speech->setParameterValue(id, text);
        speech->fireParameterUpdate(p, true);
        speech->speechTuneText();
    }
    // Text mode on the given phoneme text.
    void textMode(const std::string& phonemes)
    {
        // The mode changes first, so that the speechTuneText() at the end of setText() follows
        // both changes.
        bench.setParameter(NodletAU::kParamSinglePhonemeMode, 0);
        setText(NodletAU::kParamPhonemeText, phonemes);
    }

    // Declared before the bench and so destroyed after it: the log still stands while the module
    // is torn down.
    LogCapture log;
    ModuleBench bench{44100, 64};
    // Not owned here, and null until load() or a test sets it. block() and setText() use it
    // unchecked, so a test with a module of its own elsewhere can't call them.
    NodletAU* speech = nullptr;
    void* handle_ = nullptr;
    size_t (*count_)() = nullptr;
    bool (*text_)(size_t, char*, size_t) = nullptr;
    int (*voice_)() = nullptr;
};

// A unit window that keeps the ids it was told of.
struct PhonemeWindow : AUWindow {
    // Lets a test reach the window that NodletAU asked for through make(). It follows one window
    // at a time, the newest.
    static inline PhonemeWindow* last = nullptr;
    std::vector<int32_t> queued;
    void show(bool) override {}
    void setTitle(const std::string&) override {}
    void presetsChanged(const std::map<int32_t, std::string>&) override {}
    void queueParameterChange(int32_t id) override { queued.push_back(id); }
    // The window owns itself and ends here, so last is cleared first and nothing may touch the
    // object afterwards.
    void closeForModule() override
    {
        last = nullptr;
        delete this;
    }
    static AUWindow* make(NodletAU&, WindowHandle*) { return last = new PhonemeWindow; }
};

// One phoneme to a word, each with its own duration and pitch, so a spoken line shows at once
// which entry it came from.
const std::string kThreeLines = "{W one}\nAE {D 120; P 300:0 310:100}\n{W two}\nt {D 40; P 200:0 200:100}\n"
                                "{W three}\nIY {D 90; P 250:0 260:100}\n";

// Three phoneme lines in two words, so that entries by line (3) and by word (2) can't be confused.
const std::string kTwoWords =
    "{W hello}\nh {D 50; P 100:0 100:100}\nOW {D 80; P 110:0 110:100}\n{W you}\ny {D 60; P 120:0 120:100}\n";

TEST_F(NodletAUSpeechTest, ANoteSingsThePhonemeAtItsPitchIntoTheOutput)
{
    load();
    bench.setParameter(NodletAU::kParamPhoneme, kAE);
    // The fraction is dropped, not rounded: 120.7 is spoken as D 120. Note 69 is A4, hence 440 in
    // the text.
    bench.setParameter(NodletAU::kParamPhonemeDuration, 120.7);
    block({{0x90, 69, 100}});
    EXPECT_EQ(spoken(), std::vector<std::string>{"[[inpt TUNE]]AE {D 120; P 440:0 440:100}"});
    EXPECT_EQ(bench.processingAllocations(), 0u);

    // The recording engine renders 120 ms of its tone; the ring plays it out.
    bench.clearOutputs();
    // 200 blocks of 64 are 12800 samples, well past the 5292 that 120 ms take at 44100 Hz, so the
    // tone ends within them. The tolerance below is one block.
    bench.runBlocks(200);
    size_t sounding = 0;
    for (Sample s : bench.output(0))
        sounding += s != 0.0;
    EXPECT_NEAR(double(sounding), 0.120 * 44100, 64.0);
}

TEST_F(NodletAUSpeechTest, AVoiceChangeStopsTheSpeechStillPlaying)
{
    load();
    bench.setParameter(NodletAU::kParamPhoneme, kAE);
    // 2000 ms are 88200 samples and the ten blocks below take 640, so the later silence can't be
    // the tone's natural end.
    bench.setParameter(NodletAU::kParamPhonemeDuration, 2000);
    block({{0x90, 69, 100}});
    bench.runBlocks(10);
    EXPECT_NE(bench.output(0).back(), 0.0);
    bench.setParameter(NodletAU::kParamVoice, 1);
    // The new voice is taken up in this call. Only then are the outputs cleared, so that the tone
    // from before the change isn't compared with zero.
    speech->speechTuneText();
    bench.clearOutputs();
    bench.runBlocks(10);
    for (Sample s : bench.output(0))
        ASSERT_EQ(s, 0.0);
}

TEST_F(NodletAUSpeechTest, PitchBendScalesTheNextNotesPitch)
{
    load();
    bench.setParameter(NodletAU::kParamPhoneme, kAE);
    bench.setParameter(NodletAU::kParamPhonemeDuration, 120);
    // The two data bytes form msb * 128 + lsb, with 8192 as the centre, and the full range is one
    // octave each way. 0 gives 2^-1 = 0.5, 0x40 in the msb gives 2^0 = 1, and the top value 16383
    // gives 2^(8191/8192), just under 2.
    const struct {
        uint8_t lsb, msb;
        double factor;
    } cases[] = {{0, 0, 0.5}, {0, 0x40, 1.0}, {0x7F, 0x7F, std::exp2(8191.0 / 8192.0)}};
    for (const auto& c : cases) {
        block({{0xE0, c.lsb, c.msb}, {0x90, 69, 100}});
        EXPECT_EQ(spoken().back(), SpeechTune::singlePhoneme("AE", 120, 440.0 * c.factor)) << c.factor;
    }
    // Written out in full, 440 * 0.5 = 220, so that the check doesn't rest on singlePhoneme()
    // alone, which builds the expected text in the loop.
    EXPECT_EQ(spoken()[0], "[[inpt TUNE]]AE {D 120; P 220:0 220:100}");
}

TEST_F(NodletAUSpeechTest, ANoteOffInTheNoteOnsBlockCancelsItButNotTheNextNote)
{
    load();
    block({{0x90, 60, 100}, {0x80, 60, 0}});
    // A note-on with velocity 0 counts as a note-off, so this pair cancels just as the one before
    // it does.
    block({{0x90, 62, 100}, {0x90, 62, 0}});
    EXPECT_TRUE(spoken().empty());

    block({{0x90, 64, 100}});
    ASSERT_EQ(spoken().size(), 1u);
    // A legato step: the old note's off and the new note's on in one block.
    block({{0x80, 64, 0}, {0x90, 65, 100}});
    EXPECT_EQ(spoken().size(), 2u);
}

TEST_F(NodletAUSpeechTest, TextModeSpeaksItsLinesInTurnWithTheirOwnPitchOrTheNotes)
{
    load();
    bench.setParameter(NodletAU::kParamOverridePitch, 0);
    textMode(kThreeLines);
    ASSERT_EQ(speech->getTuneLines().size(), 3u);
    // Four notes for three lines: the fourth wraps round to the first. Without the override the
    // lines keep their own pitches, though each note is A4.
    for (int i = 0; i < 4; ++i)
        block({{0x90, 69, 100}});
    EXPECT_EQ(spoken(), (std::vector<std::string>{"[[inpt TUNE]]AE {D 120; P 300:0 310:100}",
                                                  "[[inpt TUNE]]t {D 40; P 200:0 200:100}",
                                                  "[[inpt TUNE]]IY {D 90; P 250:0 260:100}",
                                                  "[[inpt TUNE]]AE {D 120; P 300:0 310:100}"}));

    // Single-phoneme mode off again starts over; the scale doubles, the
    // override takes the note's pitch.
    bench.setParameter(NodletAU::kParamSinglePhonemeMode, 1);
    // After four notes the next line would be t; hearing AE below proves that the position was
    // reset.
    bench.setParameter(NodletAU::kParamSinglePhonemeMode, 0);
    bench.setParameter(NodletAU::kParamDurationScale, 2.0);
    block({{0x90, 69, 100}});
    EXPECT_EQ(spoken().back(), "[[inpt TUNE]]AE {D 240; P 300:0 310:100}");
    bench.setParameter(NodletAU::kParamOverridePitch, 1);
    block({{0x90, 57, 100}});
    // The position moves on to t and the scale of 2 still holds, so 40 becomes 80. Note 57 is A3,
    // which puts 220 in place of the line's 200.
    EXPECT_EQ(spoken().back(), "[[inpt TUNE]]t {D 80; P 220:0 220:100}");
}

TEST_F(NodletAUSpeechTest, WordModeSpeaksTheLinesOfOneWordTogether)
{
    load();
    bench.setParameter(NodletAU::kParamOverridePitch, 0);
    textMode(kTwoWords);
    bench.setParameter(NodletAU::kParamWordMode, 1);
    // Regroups the lines already there into words; the text itself isn't set again.
    speech->speechTuneText();
    ASSERT_EQ(speech->getTuneLines().size(), 2u);
    block({{0x90, 69, 100}});
    block({{0x90, 69, 100}});
    // A word's phonemes go out as one text in which each line ends with a line feed, whereas a
    // single line has none. The {W ...} lines serve only for grouping and aren't spoken.
    EXPECT_EQ(spoken(), (std::vector<std::string>{
                            "[[inpt TUNE]]h {D 50; P 100:0 100:100}\nOW {D 80; P 110:0 110:100}\n",
                            "[[inpt TUNE]]y {D 60; P 120:0 120:100}\n"}));
}

TEST_F(NodletAUSpeechTest, APatchSavedInWordModeSpeaksWordsFromTheStart)
{
    // A patch sets the saved values before init, as here.
    auto* m = new NodletAU("speech", kTypeGenerator, kSubTypeSpeech, kOurMaker, "Speech", 0, 1, nullptr);
    // setValue() is used without fireParameterUpdate(), so the module has to pick these values up
    // by itself when load() initialises it.
    m->getParameter(NodletAU::kParamSinglePhonemeMode)->setValue(false);
    m->getParameter(NodletAU::kParamWordMode)->setValue(true);
    m->getParameter(NodletAU::kParamPhonemeText)->setValue(kTwoWords);
    m->getParameter(NodletAU::kParamVoice)->setValue(1);
    speech = &bench.load(m);
    // Checked before speechTuneText() runs: the grouping by word is already done at load.
    EXPECT_EQ(speech->getTuneLines().size(), 2u) << "one entry a word";
    speech->speechTuneText();
    EXPECT_EQ(voice_(), 2) << "the saved voice";
}

TEST_F(NodletAUSpeechTest, VoicesAndTextComeFromTheSynthesiser)
{
    load();
    Parameter* voice = speech->getParameter(NodletAU::kParamVoice);
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(voice->getChoices(), (std::vector<std::string>{"Recorded Alto", "Recorded Bass"}));
    // The value is an index into the choices, so two voices give a maximum of 1. The engine's own
    // numbers start at 1 here: choice 0 is voice 1 and choice 1 is voice 2.
    EXPECT_EQ(voice->getMax(), 1.0);
    speech->speechTuneText();
    EXPECT_EQ(voice_(), 1) << "init applies the saved voice";
    bench.setParameter(NodletAU::kParamVoice, 1);
    speech->speechTuneText();
    EXPECT_EQ(voice_(), 2);

    // Comes before showGUI(), which gets its window from this maker. The setting is static and
    // would outlive the test, so it is taken back at the end.
    NodletAU::setWindowMaker(&PhonemeWindow::make);
    speech->showGUI(nullptr);
    // The converted text is written into the phoneme text parameter. Each word yields two phoneme
    // lines, so outside word mode there are four entries.
    setText(NodletAU::kParamText, "hi yo");
    EXPECT_EQ(speech->getParameter(NodletAU::kParamPhonemeText)->getStringValue(),
              "{W hi}\nt {D 100; P 120:0 120:100}\nAA {D 100; P 120:0 120:100}\n"
              "{W yo}\nt {D 100; P 120:0 120:100}\nAA {D 100; P 120:0 120:100}\n");
    EXPECT_EQ(speech->getTuneLines().size(), 4u);
    // The window hears of the new phoneme text on the GUI thread's tick.
    ASSERT_NE(PhonemeWindow::last, nullptr);
    EXPECT_TRUE(PhonemeWindow::last->queued.empty());
    speech->OnIdle(0);
    EXPECT_EQ(PhonemeWindow::last->queued, std::vector<int32_t>{NodletAU::kParamPhonemeText});
    NodletAU::setWindowMaker(nullptr);
}

TEST_F(NodletAUSpeechTest, HugeTextsAreCutBeforeTheyAreConvertedOrSplit)
{
    load();
    // 4 MiB without a single space: the limits must hold even when the text offers no word end to
    // cut at.
    setText(NodletAU::kParamText, std::string(4u << 20, 'a'));
    EXPECT_LE(speech->getParameter(NodletAU::kParamPhonemeText)->getStringValue().size(),
              SpeechTune::kMaxPhonemeBytes);
    EXPECT_EQ(speech->getTuneLines().size(), SpeechTune::kMaxLines);

    std::string lines;
    // A line is 22 bytes, so 3 MiB hold about 143,000 of them, more than kMaxLines. The count must
    // then be exactly the limit, not merely below it.
    while (lines.size() < (3u << 20))
        lines += "AA {D 1; P 1:0 1:100}\n";
    setText(NodletAU::kParamPhonemeText, lines);
    EXPECT_EQ(speech->getTuneLines().size(), SpeechTune::kMaxLines);
}

TEST_F(NodletAUSpeechTest, ProcessingOnlyQueuesTheWorkThatTheWorkUnitThreadRuns)
{
    DSPWorkerThreadPool* pool = DSPWorkerThreadPool::instance();
    pool->createWorkers(0);
    {
        // The module goes before the pool: its destructor takes it off the queue.
        ModuleBench local(44100, 64);
        // Goes into a local bench, because the fixture's own would outlive the pool destroyed at
        // the end of the test.
        NodletAU& m = local.load(new NodletAU("speech", kTypeGenerator, kSubTypeSpeech, kOurMaker, "Speech", 0, 1,
                                              nullptr));
        local.setParameter(NodletAU::kParamPhoneme, kAE);
        pool->wakeWorkUnitThread();  // the start-up work
        local.addMIDI(0, local.position(), 0x90, 69, 100);
        local.runBlocks(1);
        // Read before the second wake, so it covers the block that took the note. Nothing here
        // calls speechTuneText(); the text can only come from the pool's thread.
        EXPECT_EQ(local.processingAllocations(), 0u);
        pool->wakeWorkUnitThread();
        // Polls instead of waiting without end: if the thread never speaks, the loop stops after
        // ten seconds and the comparison fails on an empty record.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (spoken().empty() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // D 1 is the duration the module starts with, as this test sets none.
        EXPECT_EQ(spoken(), std::vector<std::string>{"[[inpt TUNE]]AE {D 1; P 440:0 440:100}"});
        (void)m;
    }
    DSPWorkerThreadPool::destroy();
}

// Sends one note in its first block.
class SpeechNote : public DeclaredNodlet {
public:
    SpeechNote()
    {
        declare("com.tarvik.test.SpeechNote", "Speech Note");
        pins(SignalMIDI, 0, 1);
    }
    void process() override
    {
        // No note-off follows, so the length of the sound is set by the phoneme's duration alone,
        // which the offline test measures.
        if (sent_)
            return;
        MIDIEvent on;
        on.status = 0x90;
        on.data1 = 57;
        on.data2 = 100;
        midiOutput(0).push_back(on);
        sent_ = true;
    }

private:
    bool sent_ = false;
};

TEST_F(NodletAUSpeechTest, TheScannedUnitSingsANoteOfAnOfflinePatchThroughEspeak)
{
    unsetenv("NODLET_SPEECH_ENGINE");
    DSPWorkerThreadPool::instance()->createWorkers(0);
    {
        ScratchFolder app;
        AUFactory factory(app.path());
        const AUInfo* info = nullptr;
        for (const auto& [code, record] : factory.format().infos())
            if (record.subType == kSubTypeSpeech && record.numOuts == 1)
                info = &record;
        ASSERT_NE(info, nullptr);

        PatchHost host(44100, 64);
        NodletAU* unit = static_cast<NodletAU*>(factory.create(&host.instance(), info->moduleId()));
        ASSERT_NE(unit, nullptr);
        host.add(unit);
        ASSERT_TRUE(unit->isEnabled());
        EXPECT_GT(unit->getParameter(NodletAU::kParamVoice)->getChoices().size(), 1u);
        PatchHost::setAndTell(*unit, NodletAU::kParamPhoneme, kAE);
        PatchHost::setAndTell(*unit, NodletAU::kParamPhonemeDuration, 400);
        auto& note = host.add(new SpeechNote());
        auto& sink = host.add(new CaptureSink(1, 1 << 20));
        ASSERT_TRUE(host.link(note, 0, *unit, 0));
        ASSERT_TRUE(host.link(*unit, 0, sink, 0));
        ASSERT_TRUE(host.renderOffline(44100 * 10));
        const std::vector<Sample>& out = sink.recorded();
        // Finds the first and last samples above the threshold. Zero in first also means not found
        // yet; if nothing sounds, both stay 0 and the ASSERT_GT stops the test before the pitch is
        // measured.
        size_t first = 0, last = 0;
        for (size_t i = 0; i < out.size(); ++i)
            if (std::fabs(double(out[i])) > 0.02) {
                first = first ? first : i;
                last = i;
            }
        ASSERT_GT(last, first) << "the note is heard";
        EXPECT_NEAR(double(last - first), 0.4 * 44100, 0.05 * 44100) << "for the phoneme's duration";
        // Its pitch is the note's (A3, 220 Hz): the shortest period that
        // repeats the middle of the note about as well as the best one.
        const size_t middle = (first + last) / 2;
        // The lags run from 110 to 442 samples, about 401 Hz down to 100 Hz. The furthest sample
        // read is middle + 2489, while half of a 400 ms note is some 8800 samples, so the
        // comparison stays inside the note.
        std::vector<double> r(44100 / 100 + 2, 0.0);
        double best = 0.0;
        for (size_t lag = 44100 / 400; lag < r.size(); ++lag) {
            double xy = 0.0, xx = 0.0, yy = 0.0;
            for (size_t i = middle; i < middle + 2048; ++i) {
                xy += double(out[i]) * double(out[i + lag]);
                xx += double(out[i]) * double(out[i]);
                yy += double(out[i + lag]) * double(out[i + lag]);
            }
            // Dividing by the energy of both stretches makes 1 a perfect repeat whatever the
            // loudness. The tiny term keeps silence from giving 0 / 0.
            r[lag] = xy / std::sqrt(xx * yy + 1e-30);
            best = std::max(best, r[lag]);
        }
        size_t bestLag = 1;
        // Twice the period repeats just as well: 220 Hz has a period near 200 samples, but 401 is
        // in range too and would read as 110 Hz. Taking the first peak within 90% of the best
        // avoids that. The bounds leave a neighbour on each side, and with no peak bestLag stays 1
        // and the check fails at 44100 Hz.
        for (size_t lag = 44100 / 400 + 1; lag + 1 < r.size(); ++lag)
            if (r[lag] >= 0.9 * best && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1]) {
                bestLag = lag;
                break;
            }
        EXPECT_NEAR(44100.0 / double(bestLag), 220.0, 11.0);
    }
    DSPWorkerThreadPool::destroy();
}

TEST_F(NodletAUSpeechTest, EspeakTurnsTextIntoWordsOfTuneLines)
{
    unsetenv("NODLET_SPEECH_ENGINE");
    load();
    // Set before the text so that its lines are grouped by word, giving two entries for two words.
    bench.setParameter(NodletAU::kParamWordMode, 1);
    setText(NodletAU::kParamText, "hello world");
    const std::string phonemes = speech->getParameter(NodletAU::kParamPhonemeText)->getStringValue();
    EXPECT_NE(phonemes.find("{W hello}"), std::string::npos) << phonemes;
    EXPECT_NE(phonemes.find("{W world}"), std::string::npos) << phonemes;
    // The leading line feed ties the symbol to the start of a line, so a longer symbol that merely
    // ends in h doesn't match.
    EXPECT_NE(phonemes.find("\nh {D "), std::string::npos) << phonemes;
    EXPECT_NE(phonemes.find("\nOW {D "), std::string::npos) << "the o of hello, in our symbols: " << phonemes;
    ASSERT_EQ(speech->getTuneLines().size(), 2u) << phonemes;
    for (const std::string& word : speech->getTuneLines())
        EXPECT_NE(word.find("; P "), std::string::npos) << word;
}

} // namespace
} // namespace tarvik::test
