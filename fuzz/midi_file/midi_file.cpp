// Standard MIDI Files as the media pool loads them: the reader over the
// file's bytes, then the analysis and the information rows. Input: the
// file's bytes. Whatever they hold, reading ends (with or without an
// error), events are well-formed channel messages, bars are contiguous and
// bounded, and what is read writes out again as a file that reads back
// without an error.
#include "FuzzSupport.h"
#include "files/midi/MIDIFile.h"
#include "files/midi/Pmds_midifile_reader.h"
#include "files/midi/Pmds_midiEvent.h"
#include "files/midi/SMFWriter.h"
#include "util/Log.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

using namespace tarvik;

bool setUp()
{
    Log::setSink([](Log::Level, const std::string&) {}, true);
    return true;
}

// Reads size bytes at data as a file; true when no error stopped reading.
bool readBytes(const void* data, size_t size, MIDIFile& file)
{
    FILE* stream = size == 0 ? std::fopen("/dev/null", "rb")
                             : fmemopen(const_cast<void*>(data), size, "rb");
    if (!stream)
        return false;
    bool ok = false;
    {
        Pmds_midifile_reader reader(stream, &file);
        ok = reader.read();
    }
    std::fclose(stream);
    file.init();
    return ok;
}

void checkFile(MIDIFile& file, SMFWriter::EventList* events)
{
    NODLET_FUZZ_CHECK(file.numBars == file.bars.size());
    NODLET_FUZZ_CHECK(file.numBars >= 1 && file.numBars <= MIDIFile::kMaxBars);
    for (size_t i = 1; i < file.bars.size(); ++i)
        NODLET_FUZZ_CHECK(file.bars[i].start == file.bars[i - 1].end && file.bars[i].index == int32_t(i));
    NODLET_FUZZ_CHECK(std::isfinite(file.length) && file.length > 0.0);
    size_t count = 0;
    for (const auto& [number, track] : file.tracks)
        count += track.events.size();
    NODLET_FUZZ_CHECK(count == file.mergedTrack.events.size());
    NODLET_FUZZ_CHECK(count <= Pmds_midifile_reader::kMaxEvents);
    for (const auto& [time, event] : file.mergedTrack.events) {
        NODLET_FUZZ_CHECK(std::isfinite(time) && time >= 0.0);
        uint8_t status, data1, data2;
        event->getBytes(status, data1, data2);
        NODLET_FUZZ_CHECK(status >= 0x80 && status < 0xF0 && data1 < 0x80 && data2 < 0x80);
        if (events) {
            MIDIEvent e;
            e.status = status;
            e.data1 = data1;
            e.data2 = data2;
            events->emplace(time, e);
        }
    }
    for (const auto& [position, signature] : file.timeSignatures)
        NODLET_FUZZ_CHECK(signature.first >= 1 && signature.second >= 1);
    std::vector<MediaInfoRow> rows;
    NODLET_FUZZ_CHECK(file.getInfo(rows) && rows.size() == 7);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = setUp();
    (void)ready;
    MIDIFile file;
    readBytes(data, size, file);
    SMFWriter::EventList events;
    checkFile(file, &events);

    // Written out (with the file's tempo map) and read back.
    SMFWriter::TempoList tempos;
    for (const auto& [position, bpm] : file.tempoMap)
        tempos.emplace(position, TempoSignature{4, 4, bpm});
    const int fd = memfd_create("midi", 0);
    if (fd < 0)
        return 0;
    SMFWriter writer;
    writer.file = fdopen(dup(fd), "wb");
    if (writer.file && writer.writeFile(events, tempos, 0)) {
        const off_t length = lseek(fd, 0, SEEK_END);
        std::string bytes(size_t(length > 0 ? length : 0), '\0');
        NODLET_FUZZ_CHECK(pread(fd, bytes.data(), bytes.size(), 0) == ssize_t(bytes.size()));
        MIDIFile again;
        NODLET_FUZZ_CHECK(readBytes(bytes.data(), bytes.size(), again));
        checkFile(again, nullptr);
        NODLET_FUZZ_CHECK(again.mergedTrack.events.size() >= events.size());
    }
    close(fd);
    return 0;
}
