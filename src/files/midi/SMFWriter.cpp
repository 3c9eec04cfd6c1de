/*
 * Streams one MIDI track to disk by merging two position-ordered lists. Positions become absolute
 * ticks, and lastTick turns each of them into the gap from the message before. All bytes go
 * through one checked write whose failure flag is sticky, so later writes do nothing and the
 * result ends up false. The track length is known only at the end and is patched into the header
 * afterwards. The path version does this on a temporary file, which takes the target's name only
 * after a successful sync.
 */
#include "files/midi/SMFWriter.h"

#include "model/events/MIDINoteMonitor.h"
#include "util/Log.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tarvik {

namespace {

// Whole ticks of a position (rounded); positions before 0 or not numbers
// are tick 0.
int64_t tickOf(int32_t ppq, double position)
{
    // The half rounds to the nearest tick: at ppq 960, position 0.3333 is 319.97 and becomes 320.
    const double t = double(ppq) * position + 0.5;
    // Written as a negation so that NaN, which fails every comparison, also ends here.
    if (!(t >= 0.0))
        return 0;
    // The cap keeps the conversion to int64_t in range for huge or infinite positions.
    constexpr double kMaxTick = double(int64_t(1) << 52);
    return t >= kMaxTick ? int64_t(kMaxTick) : int64_t(t);
}

} // namespace

// Logs the first failure only, while errno still belongs to it, and returns false so that callers
// can pass it straight on.
bool SMFWriter::fail(const char* what)
{
    if (!failed_)
        Log::error("MIDI file write failed: %s (%s)", what, std::strerror(errno));
    failed_ = true;
    return false;
}

bool SMFWriter::put(const void* bytes, size_t count)
{
    if (failed_)
        return false;
    if (std::fwrite(bytes, 1, count, file) != count)
        return fail("write");
    return true;
}

// Writes seven bits per byte, high group first, with the top bit set on all but the last byte. 960
// is 7 * 128 + 64 and becomes 87 40 in hex. The value must not exceed kMaxDelta, since four bytes
// hold only 28 bits.
bool SMFWriter::putVariable(uint32_t value)
{
    uint8_t bytes[4];
    int n = 0;
    bytes[n++] = uint8_t(value & 0x7F);
    while ((value >>= 7) != 0 && n < 4)
        bytes[n++] = uint8_t(0x80 | (value & 0x7F));
    uint8_t ordered[4];
    for (int i = 0; i < n; ++i)
        ordered[i] = bytes[n - 1 - i];
    return put(ordered, size_t(n));
}

bool SMFWriter::putDelta(double position)
{
    // Rounding the absolute position, not the gap, keeps rounding errors from adding up over a
    // long track.
    const int64_t tick = tickOf(ppq, position);
    int64_t delta = tick - lastTick;
    // A position behind the last event is written with no gap, and lastTick stays put so that
    // later events keep their true ticks.
    if (delta < 0)
        delta = 0;
    else
        lastTick = tick;
    // A gap longer than four bytes can say is bridged with empty text
    // events, which every reader skips.
    static const uint8_t kEmptyText[3] = {0xFF, 0x01, 0x00};
    // A gap of 0x10000000 ticks, for example, becomes one filler after 0x0FFFFFFF ticks and a
    // remaining delta of 1.
    while (delta > int64_t(kMaxDelta)) {
        if (!putVariable(kMaxDelta) || !put(kEmptyText, sizeof kEmptyText))
            return false;
        delta -= kMaxDelta;
    }
    return putVariable(uint32_t(delta));
}

bool SMFWriter::writeEvent(const MIDIEvent& event, double position)
{
    const uint8_t status = event.status;
    // A skipped message writes no delta and leaves lastTick alone, so the next event's delta still
    // spans the whole gap.
    if (status >= 0xF0 || status < 0x80)
        return !failed_;
    const uint8_t kind = status & 0xF0;
    const uint8_t bytes[3] = {status, uint8_t(event.data1 & 0x7F), uint8_t(event.data2 & 0x7F)};
    // Program change and channel pressure carry a single data byte.
    const size_t count = (kind == 0xC0 || kind == 0xD0) ? 2 : 3;
    return putDelta(position) && put(bytes, count);
}

bool SMFWriter::writeTempoAndTimeSig(const TempoSignature& setting, double position)
{
    const bool tempoChanges = setting.bpm != tempo;
    const bool signatureChanges = setting.numerator != numerator || setting.denominator != denominator;
    if (tempoChanges) {
        // Guards the division below. 120 bpm gives 500000 microseconds, written as 07 A1 20 in
        // hex.
        if (setting.bpm > 0.0 && std::isfinite(setting.bpm)) {
            // Three bytes of microseconds per quarter note: 3.6 bpm and up.
            double micros = std::trunc(60000000.0 / setting.bpm);
            micros = std::clamp(micros, 1.0, double(0xFFFFFF));
            const auto us = uint32_t(micros);
            const uint8_t bytes[6] = {0xFF, 0x51, 0x03, uint8_t(us >> 16), uint8_t(us >> 8), uint8_t(us)};
            if (!putDelta(position) || !put(bytes, sizeof bytes))
                return false;
        } else {
            Log::error("MIDI file writer: tempo %g not written", setting.bpm);
        }
        // Remembered even when it could not be written, so a run of settings with the same zero
        // tempo logs once.
        tempo = setting.bpm;
    }
    if (signatureChanges) {
        // The file stores the denominator as a power of two: 8 is halved three times and gives 3.
        int power = 0;
        for (int32_t d = setting.denominator; d > 1; d /= 2)
            ++power;
        const auto num = uint8_t(std::clamp(setting.numerator, 1, 255));
        const uint8_t bytes[7] = {0xFF, 0x58, 0x04, num, uint8_t(power), 24, 8};
        if (!putDelta(position) || !put(bytes, sizeof bytes))
            return false;
        numerator = setting.numerator;
        denominator = setting.denominator;
    }
    return !failed_;
}

// Closing flushes what is still buffered, so it can turn a success into a failure. Clearing file
// tells writeToPath that there is nothing left to close.
bool SMFWriter::finish(bool written)
{
    if (file && std::fclose(file) != 0)
        written = fail("close");
    file = nullptr;
    return written && !failed_;
}

bool SMFWriter::writeFile(const EventList& events, const TempoList& tempoList, uint8_t format)
{
    if (!file)
        return false;
    // Only the failure flag is reset here; lastTick, tempo and signature carry over, hence one
    // object per file.
    failed_ = false;
    // The division field has 15 bits for ticks; its top bit would select time-code units.
    if (ppq < 1 || ppq > 0x7FFF) {
        Log::error("MIDI file writer: %d ticks per quarter note cannot be written", ppq);
        return finish(false);
    }
    const uint8_t head[14] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, format, 0, 1, uint8_t(ppq >> 8), uint8_t(ppq)};
    const uint8_t track[8] = {'M', 'T', 'r', 'k', 0, 0, 0, 0};
    if (!put(head, sizeof head) || !put(track, sizeof track))
        return finish(false);
    // Offset of the four zero length bytes just written: 22 - 4 = 18 in a new file. A failed ftell
    // stays negative and is caught before the patch.
    const long lengthAt = std::ftell(file) - 4;

    std::vector<MIDIEvent> written;
    written.reserve(events.size());
    double last = 0.0;
    auto event = events.begin();
    auto setting = tempoList.begin();
    while (!failed_ && (event != events.end() || setting != tempoList.end())) {
        if (setting == tempoList.end() || (event != events.end() && event->first <= setting->first)) {
            writeEvent(event->second, event->first);
            // The same test as in writeEvent, so the note monitor below sees just the messages
            // that went into the file.
            if (event->second.status >= 0x80 && event->second.status < 0xF0)
                written.push_back(event->second);
            last = std::max(last, event->first);
            ++event;
        } else {
            writeTempoAndTimeSig(setting->second, setting->first);
            last = std::max(last, setting->first);
            ++setting;
        }
    }

    // Replaying the written messages leaves the monitor holding the notes that never got an
    // ending.
    MIDINoteMonitor held(16);
    for (const MIDIEvent& e : written)
        held.trackEvent(e);
    std::vector<MIDIEvent> endings;
    for (uint8_t channel = 0; channel < 16; ++channel)
        held.closeNotes(endings, 0, channel);
    for (const MIDIEvent& e : endings)
        writeEvent(e, last);

    // Starts with its own zero delta, so the track ends at the tick of the last event.
    static const uint8_t kEnd[4] = {0x00, 0xFF, 0x2F, 0x00};
    if (!put(kEnd, sizeof kEnd))
        return finish(false);

    const long end = std::ftell(file);
    if (lengthAt < 0 || end < 0)
        return finish(fail("tell"));
    // The length field itself does not count: a track with only the end event ends at 26, and 26 -
    // 18 - 4 = 4.
    const auto length = uint32_t(end - lengthAt - 4);
    const uint8_t lengthBytes[4] = {uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8),
                                    uint8_t(length)};
    if (std::fseek(file, lengthAt, SEEK_SET) != 0)
        return finish(fail("seek"));
    if (!put(lengthBytes, sizeof lengthBytes))
        return finish(false);
    if (std::fseek(file, 0, SEEK_END) != 0)
        return finish(fail("seek"));
    if (std::fflush(file) != 0)
        return finish(fail("flush"));
    return finish(true);
}

bool SMFWriter::writeToPath(const std::string& path, const EventList& events, const TempoList& tempoList,
                            uint8_t format)
{
    // Same directory as the target, so the rename stays within one file system and can replace the
    // target in one step.
    std::string temp = path + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        Log::error("MIDI file write failed: cannot create a file beside %s (%s)", path.c_str(),
                   std::strerror(errno));
        return false;
    }
    // mkstemp creates the file readable by its owner only; this opens it to other readers.
    fchmod(fd, 0644);
    // The stream closes its descriptor; this one stays for the sync.
    const int syncFd = dup(fd);
    FILE* stream = fdopen(fd, "wb");
    // Without a stream nothing else owns the descriptor.
    if (!stream)
        close(fd);
    SMFWriter writer;
    writer.file = stream;
    bool ok = stream && syncFd >= 0 && writer.writeFile(events, tempoList, format);
    // writeFile has closed the stream by now, so all data has left its buffer. The sync must come
    // before the rename, or a crash could leave the target's name on incomplete contents.
    if (ok && fsync(syncFd) != 0) {
        Log::error("MIDI file write failed: sync of %s (%s)", temp.c_str(), std::strerror(errno));
        ok = false;
    }
    if (syncFd >= 0)
        close(syncFd);
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
        Log::error("MIDI file write failed: cannot replace %s (%s)", path.c_str(), std::strerror(errno));
        ok = false;
    }
    if (!ok) {
        // Still open only when writeFile was not run, which happens when dup failed.
        if (writer.file)
            std::fclose(writer.file);
        std::remove(temp.c_str());
    }
    return ok;
}

} // namespace tarvik
