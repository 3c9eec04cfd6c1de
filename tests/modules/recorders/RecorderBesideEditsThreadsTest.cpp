// A recorder taking what a patch plays on its own thread while the GUI
// thread changes a cable into it: the steps run beside the blocks, and the
// take gets silence for the blocks they last. Run under the thread
// sanitizer too.
#include "devices/manager/DeviceManager.h"
#include "files/backend/RUVOFactory.h"
#include "files/backend/Sndfile.h"
#include "modules/midi/buffers/LoopBufferTestSupport.h"
#include "modules/recorders/AudioFileOutput.h"
#include "modules/recorders/MIDIFileRecorder.h"
#include "support/BlockDriver.h"
#include "support/LogCapture.h"
#include "support/PatchHost.h"
#include "support/ScratchFolder.h"
#include "support/TakeBesideSteps.h"
#include "support/TestModule.h"
#include "support/WaveFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <thread>

namespace tarvik::test {
namespace recorder_beside_edits_test {

// A constant source whose cable steps call inStep under the graph lock.
SteppedModule& steppedSource(PatchHost& host, Sample level)
{
    auto* m = new SteppedModule();
    m->pins(SignalSample, 0, 1);
    m->outputLevel = level;
    return host.add(m);
}

bool waitFor(const std::function<bool()>& done)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    return done();
}

// level (0.5) -> recorder, and a cable from side (0.25) into it made and
// taken away while it records: each step lasts four blocks beside it, the
// untouched chain is heard every block, and every block of the take is
// 0.5, 0.75 (both cables) or silence (a step's), at least three of them
// silence per step.
TEST(RecorderBesideEditsThreads, ACableIntoARecordingRecorderChangesBesideTheBlocks)
{
    ASSERT_TRUE(RUVO::Factory::instance()->attachSndfile(Sndfile::kSystemLibrary));
    LogCapture quiet;
    ScratchFolder folder;
    DeviceManager::destroy();
    {
        PatchHost host(44100, 64);
        // Each block written as it is recorded: the disk thread, slow on a
        // loaded machine, could drop blocks of the take otherwise.
        host.instance().setOffline(true);
        TestModule& source = host.add(&(new TestModule())->pins(SignalSample, 0, 1));
        TestModule& end = host.add(&(new TestModule())->pins(SignalSample, 1, 0).drivenEnd());
        ASSERT_TRUE(host.link(source, 0, end, 0));
        auto& level = steppedSource(host, 0.5);
        auto& side = steppedSource(host, 0.25);
        auto& recorder = host.add(new AudioFileOutput(1));
        ASSERT_TRUE(host.link(level, 0, recorder, 0));
        BlockDriver driver(host.instance(), source, end);
        EXPECT_TRUE(recordAround(recorder, folder / "take.wav",
                                 [&] { EXPECT_EQ(cableInAndOutSlowly(host, driver, side, recorder), 2); }));
        driver.stop();
        EXPECT_EQ(driver.missed.load(), 0);
    }
    DeviceManager::destroy();
    const std::vector<float> levels = blockLevels(folder / "take.wav", 64);
    ASSERT_FALSE(levels.empty());
    int silent = 0;
    for (size_t b = 0; b < levels.size(); ++b) {
        EXPECT_TRUE(levels[b] == 0.5f || levels[b] == 0.75f || levels[b] == 0.0f) << b << " " << levels[b];
        silent += levels[b] == 0.0f ? 1 : 0;
    }
    EXPECT_GE(silent, 2 * 3);
    EXPECT_EQ(levels.back(), 0.5f);
}

// A note-on in every other block and its note-off in the next, each note
// named by its block: block 2n sends key n / 127 % 128 at velocity
// n % 127 + 1.
TestModule& noteEveryOtherBlock(PatchHost& host)
{
    auto& notes = host.add(&(new TestModule())->pins(SignalMIDI, 0, 1));
    notes.onProcess = [](TestModule& self) {
        std::vector<MIDIEvent>& out = self.midiPorts().out(0);
        out.clear();
        const int n = self.blocks / 2;
        MIDIEvent e;
        e.status = self.blocks % 2 ? 0x80 : 0x90;
        e.data1 = uint8_t(self.blocks % 2 ? (self.blocks - 1) / 2 / 127 % 128 : n / 127 % 128);
        e.data2 = uint8_t(self.blocks % 2 ? 0 : n % 127 + 1);
        out.push_back(e);
    };
    return notes;
}

// notes -> MIDI file recorder, and a cable from side into it made and taken
// away while it records, each step lasting four blocks beside it: the
// untouched chain is heard every block, and in the file read back every
// note-on of a key has its note-off before the next (a note the steps' left
// blocks held on is ended in the take where they began), and every note-on
// recorded stands at its block's time (the left blocks count in the take's
// time).
TEST(RecorderBesideEditsThreads, AMIDITakeKeepsItsNotesAndTimeThroughSteps)
{
    LogCapture quiet;
    ScratchFolder folder;
    const std::string path = folder / "take.mid";
    {
        PatchHost host(48000, 64);
        TestModule& source = host.add(&(new TestModule())->pins(SignalSample, 0, 1));
        TestModule& end = host.add(&(new TestModule())->pins(SignalSample, 1, 0).drivenEnd());
        ASSERT_TRUE(host.link(source, 0, end, 0));
        TestModule& notes = noteEveryOtherBlock(host);
        auto* stepped = new SteppedModule();
        stepped->pins(SignalMIDI, 0, 1);
        SteppedModule& side = host.add(stepped);
        auto& recorder = host.add(new MIDIFileRecorder());
        ASSERT_TRUE(host.link(notes, 0, recorder, 0));
        setText(recorder, MIDIFileRecorder::File, path);
        BlockDriver driver(host.instance(), source, end);
        PatchHost::setAndTell(recorder, MIDIFileRecorder::Recording, 1);
        ASSERT_TRUE(waitFor([&] { return recorder.recordingPosition() > 0.1; }));
        EXPECT_EQ(cableInAndOutSlowly(host, driver, side, recorder), 2);
        const double at = recorder.recordingPosition();
        ASSERT_TRUE(waitFor([&] { return recorder.recordingPosition() > at + 0.1; }));
        PatchHost::setAndTell(recorder, MIDIFileRecorder::Recording, 0);
        driver.stop();
        recorder.endRecording();
        EXPECT_EQ(driver.missed.load(), 0);
        ASSERT_EQ(recorder.lastWritten(), path);
    }
    const std::vector<CsvNote> events = midicsvNotes(path);
    ASSERT_GT(events.size(), 8u);
    const double ticksPerBlock = 960.0 * 2.0 * 64 / 48000;
    std::map<int, bool> sounding;
    double offset = NAN;
    int lastNote = -1, missing = 0;
    for (const CsvNote& e : events) {
        const bool on = e.kind == "Note_on_c" && e.velocity > 0;
        // The take may begin with the note-off of a note it did not hear.
        if (!on && !sounding.count(e.key))
            continue;
        EXPECT_NE(sounding[e.key], on) << e;
        sounding[e.key] = on;
        if (!on)
            continue;
        const int n = e.key * 127 + e.velocity - 1;
        const double expected = 2.0 * n * ticksPerBlock;
        if (std::isnan(offset))
            offset = expected - double(e.tick);
        EXPECT_NEAR(expected - offset, double(e.tick), 1.0) << e;
        if (lastNote >= 0)
            missing += n - lastNote - 1;
        lastNote = n;
    }
    EXPECT_GE(missing, 2);
}

} // namespace recorder_beside_edits_test
} // namespace tarvik::test
