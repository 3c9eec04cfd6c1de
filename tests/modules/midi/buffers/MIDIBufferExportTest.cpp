#include "modules/midi/buffers/MIDIBuffer.h"
#include "modules/midi/buffers/MIDISyncedBuffer.h"

#include "document/media/MediaPool.h"
#include "document/media/MediaPoolRecord.h"
#include "files/midi/MIDIFile.h"
#include "modules/midi/buffers/LoopBufferTestSupport.h"
#include "platform/folders/Folders.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

namespace tarvik {
namespace midi_buffer_export_test {

using test::CsvNote;
using test::ModuleBench;

// Presses "Save" and lets the idle pass serve it.
void save(ModuleBench& bench, int saveId)
{
    bench.setParameter(saveId, 1);
    bench.runIdle();
}

struct Form {
    const char* name;
    std::function<MIDILoopBuffer*()> make;
    int file;
    int save;
};

const Form kForms[] = {
    {"buffer", [] { return new MIDIBuffer; }, MIDIBuffer::File, MIDIBuffer::Save},
    {"synced", [] { return new MIDISyncedBuffer; }, MIDISyncedBuffer::File, MIDISyncedBuffer::Save},
};

// "Save" is usable only while "File" names something, however it was set;
// a remote peer may only name a plain file in the user's MIDI recordings
// folder.
TEST(MIDIBufferExport, SaveFollowsTheFileAndRemoteNamesStayInTheRecordingsFolder)
{
    test::ScratchFolder home;
    test::DataHome data(home.path());
    test::LogCapture quiet;
    for (const Form& form : kForms) {
        ModuleBench bench(48000, 256);
        MIDILoopBuffer& buffer = bench.load(form.make());
        Parameter* saveButton = buffer.getParameter(form.save);
        ASSERT_NE(saveButton, nullptr);
        EXPECT_FALSE(saveButton->getState()) << form.name;
        buffer.oscMessage("/Buffer_0/filename_set", {OSCArgument{OSCArgument::String, 0, 0, "take.mid"}});
        EXPECT_EQ(test::textOf(buffer, form.file), home / "Tarvik/Nodlet/MIDI Recordings/take.mid") << form.name;
        EXPECT_TRUE(saveButton->getState()) << form.name;
        for (const char* refused : {"../take.mid", "/tmp/take.mid", "sub/take.mid", "..", ""}) {
            buffer.oscMessage("/Buffer_0/filename_set", {OSCArgument{OSCArgument::String, 0, 0, refused}});
            EXPECT_EQ(test::textOf(buffer, form.file), home / "Tarvik/Nodlet/MIDI Recordings/take.mid") << refused;
        }
        buffer.oscMessage("/Buffer_0/filename_set", {OSCArgument{OSCArgument::Int, 3, 0, ""}});
        buffer.oscMessage("/Buffer_0/filename_set", {});
        EXPECT_EQ(test::textOf(buffer, form.file), home / "Tarvik/Nodlet/MIDI Recordings/take.mid");
        test::setText(buffer, form.file, "");
        EXPECT_FALSE(saveButton->getState()) << form.name;
        // A press that reaches the module anyway (remote control) writes
        // nothing and lets the button go.
        save(bench, form.save);
        EXPECT_EQ(bench.parameter(form.save), 0.0) << form.name;
        EXPECT_EQ(test::errorMessages(bench), 0u) << form.name;
        std::vector<std::string> methods;
        buffer.getOSCMethods(methods);
        EXPECT_EQ(methods.back(), "filename_set");
        std::string help;
        EXPECT_TRUE(buffer.getOSCMethodHelp("filename_set", help));
        EXPECT_EQ(help, "Set the filename for recording:\n[string]");
    }
}

// An empty recording is the header, the tempo and signature of 120 bpm in
// 4/4 and the end of the track; "Save as Type 1 file" picks the format.
TEST(MIDIBufferExport, AnEmptyBufferHoldsOnlyTempoSignatureAndEnd)
{
    test::ScratchFolder folder;
    test::FreshPool pool;
    for (const bool type1 : {true, false}) {
        ModuleBench bench(48000, 256);
        MIDIBuffer& buffer = bench.load(new MIDIBuffer);
        const std::string path = folder / (type1 ? "one.mid" : "zero.mid");
        test::setText(buffer, MIDIBuffer::File, path);
        bench.setParameter(MIDIBuffer::SaveAsType1, type1);
        save(bench, MIDIBuffer::Save);
        const std::vector<unsigned char> expected = {
            'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, static_cast<unsigned char>(type1 ? 1 : 0), 0, 1, 0x03, 0xC0,
            'M', 'T', 'r', 'k', 0, 0, 0, 0x13,
            0, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,
            0, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08,
            0, 0xFF, 0x2F, 0x00};
        EXPECT_EQ(test::fileBytes(path), expected) << type1;
        EXPECT_EQ(bench.parameter(MIDIBuffer::Save), 0.0);
    }
}

// The file holds the recorded notes at the timeline read at 120 bpm (48000
// samples a second: 0.04 ticks a sample); a note still held at the end is
// ended there.
TEST(MIDIBufferExport, MidicsvReadsBackTheRecordedNotes)
{
    test::ScratchFolder folder;
    test::FreshPool pool;
    ModuleBench bench(48000, 256);
    MIDIBuffer& buffer = bench.load(new MIDIBuffer);
    bench.setParameter(MIDIBuffer::BufferMode, MIDIBuffer::Capture);
    bench.addMIDI(0, 12000, 0x90, 60, 100);
    bench.addMIDI(0, 24000, 0x80, 60, 64);
    bench.addMIDI(0, 36000, 0x92, 64, 90);
    bench.runBlocks(160);
    const std::string path = folder / "notes.mid";
    test::setText(buffer, MIDIBuffer::File, path);
    save(bench, MIDIBuffer::Save);
    const std::vector<CsvNote> expected = {
        {480, "Note_on_c", 0, 60, 100},
        {960, "Note_off_c", 0, 60, 64},
        {1440, "Note_on_c", 2, 64, 90},
        {1440, "Note_on_c", 2, 64, 0},
    };
    EXPECT_EQ(test::midicsvNotes(path), expected);
}

// Numbered takes: take_0000, take_0001 ... with "Current take" showing the
// next number, starting over for another name, continuing past takes that
// are already on disk, and adding "mid" to a name without extension.
TEST(MIDIBufferExport, NumberedTakesCountOnAndContinuePastFilesOnDisk)
{
    test::ScratchFolder folder;
    test::FreshPool pool;
    ModuleBench bench(48000, 256);
    MIDIBuffer& buffer = bench.load(new MIDIBuffer);
    bench.setParameter(MIDIBuffer::NewFilePerRecord, 1);
    std::ofstream(folder / "next_0000.mid") << "earlier";
    struct Step {
        std::string file;
        std::string written;
        const char* currentTake;
    } const steps[] = {
        {"take.mid", "take_0000.mid", "0001"}, {"take.mid", "take_0001.mid", "0002"},
        {"other.mid", "other_0000.mid", "0001"}, {"next.mid", "next_0001.mid", "0002"},
        {"plain", "plain_0000.mid", "0001"},
    };
    for (const Step& step : steps) {
        test::setText(buffer, MIDIBuffer::File, folder / step.file);
        save(bench, MIDIBuffer::Save);
        EXPECT_TRUE(wrap_FileExists(folder / step.written)) << step.written;
        EXPECT_EQ(test::textOf(buffer, MIDIBuffer::CurrentTake), step.currentTake) << step.written;
    }
    EXPECT_EQ(test::fileBytes(folder / "next_0000.mid").size(), 7u);

    bench.setParameter(MIDIBuffer::NewFilePerRecord, 0);
    save(bench, MIDIBuffer::Save);
    EXPECT_TRUE(wrap_FileExists(folder / "plain"));
}

// "Never overwrite files" keeps an existing file and writes beside it under
// a time-stamped name.
TEST(MIDIBufferExport, NeverOverwriteWritesATimeStampedName)
{
    test::ScratchFolder folder;
    test::FreshPool pool;
    ModuleBench bench(48000, 256);
    MIDIBuffer& buffer = bench.load(new MIDIBuffer);
    std::ofstream(folder / "take.mid") << "keep";
    bench.setParameter(MIDIBuffer::NeverOverwrite, 1);
    test::setText(buffer, MIDIBuffer::File, folder / "take.mid");
    save(bench, MIDIBuffer::Save);
    EXPECT_EQ(test::fileBytes(folder / "take.mid").size(), 4u);
    size_t stamped = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("take_", 0) == 0 && name.size() == std::string("take_YYYY-MM-DD_hh-mm-ss.mid").size())
            ++stamped;
    }
    EXPECT_EQ(stamped, 1u);
}

// A file that cannot be written is reported and neither counted as a take
// nor handed to the media pool; a file saved again over a pooled one is
// loaded again, with the new recording.
TEST(MIDIBufferExport, FailedWritesAreReportedAndOverwrittenFilesReloaded)
{
    test::ScratchFolder folder;
    test::LogCapture quiet;
    test::FreshPool fresh;
    MediaPool* pool = fresh.pool;
    {
        ModuleBench bench(48000, 256);
        MIDIBuffer& buffer = bench.load(new MIDIBuffer);
        bench.setParameter(MIDIBuffer::NewFilePerRecord, 1);
        test::setText(buffer, MIDIBuffer::File, folder / "missing/take.mid");
        save(bench, MIDIBuffer::Save);
        EXPECT_EQ(test::errorMessages(bench), 1u);
        EXPECT_EQ(buffer.nextTake(), 0);
        EXPECT_EQ(test::textOf(buffer, MIDIBuffer::CurrentTake), "");
        EXPECT_EQ(pool->snapshot().findPath(folder / "missing/take_0000.mid"), nullptr);
        EXPECT_EQ(bench.parameter(MIDIBuffer::Save), 0.0);

        bench.setParameter(MIDIBuffer::NewFilePerRecord, 0);
        const std::string path = folder / "pooled.mid";
        test::setText(buffer, MIDIBuffer::File, path);
        bench.setParameter(MIDIBuffer::BufferMode, MIDIBuffer::Capture);
        bench.addMIDI(0, 100, 0x90, 60, 100);
        bench.runBlocks(1);
        save(bench, MIDIBuffer::Save);
        auto pooledEvents = [&] {
            const MediaPoolRecord* record = pool->snapshot().findPath(path);
            return record && record->midi() ? record->midi()->mergedTrack.events.size() : 0u;
        };
        const size_t first = pooledEvents();
        EXPECT_GT(first, 0u);
        bench.addMIDI(0, 300, 0x80, 60, 0);
        bench.addMIDI(0, 400, 0x90, 62, 100);
        bench.runBlocks(1);
        save(bench, MIDIBuffer::Save);
        EXPECT_EQ(pooledEvents(), first + 2);
        EXPECT_EQ(test::errorMessages(bench), 1u);
    }
}

} // namespace midi_buffer_export_test
} // namespace tarvik
