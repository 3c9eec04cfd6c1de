/*
 * Follows a source's transport and writes MIDI clock and transport messages into one output.
 * process() first reports a change of the playing state, then a jump of the position, and last
 * sends the clocks that fall inside the block. nextClock_ carries the clock count from block to
 * block, so a jump has to set it anew. The output's room is reserved in advance by
 * reserveOutput(), and send() stays within it.
 */
#include "modules/transport/SyncToMIDI.h"

#include "model/context/DSPInfo.h"
#include "util/SyncInfo.h"

#include <algorithm>
#include <cmath>

namespace tarvik {

namespace {

constexpr uint8_t kClock = 0xF8;
constexpr uint8_t kStart = 0xFA;
constexpr uint8_t kContinue = 0xFB;
constexpr uint8_t kStop = 0xFC;
constexpr uint8_t kSongPosition = 0xF2;
constexpr double kClocksPerQuarterNote = 24.0;
// A clock this close below a block's end position is left to the next
// block, where it lies at the start: rounding in the source's position must
// neither send a clock twice nor lose one.
constexpr double kClockTieQuarterNotes = 1e-9;
// The highest tempo a source may publish.
constexpr double kMaxSourceTempo = 1000.0;

} // namespace

SyncToMIDI::SyncToMIDI()
{
    declare(kTypeId, "Sync To MIDI Clock").flags(DefaultFlags | FlagSyncable);
    setInstanceName(getInstanceName());
    pins(SignalMIDI, 0, 1);
    boolParam(ParamStopStartOnSongPosition, "Stop and Start on Song Position");
}

void SyncToMIDI::initialize()
{
    reserveOutput();
}

void SyncToMIDI::dspInfoChanged()
{
    reserveOutput();
}

void SyncToMIDI::reserveOutput()
{
    const DSPInfo* dsp = getDSPInfo();
    if (!dsp || midiPorts().outputs().empty())
        return;
    // At 1000 BPM there are 400 clocks per second, so a block of 0.01067 s needs 4. The extra 8
    // cover the transport messages and the fraction cut off.
    const double clocks = dsp->bufferDuration * kMaxSourceTempo / 60.0 * kClocksPerQuarterNote;
    midiOutput(0).reserve(static_cast<size_t>(clocks) + 8);
}

void SyncToMIDI::send(uint8_t status, uint64_t hostTime, uint8_t data1, uint8_t data2, int32_t offset)
{
    std::vector<MIDIEvent>& out = midiOutput(0);
    // A full output drops the message, since growing the vector would allocate memory during
    // processing.
    if (out.size() >= out.capacity())
        return;
    MIDIEvent e;
    e.status = status;
    e.data1 = data1;
    e.data2 = data2;
    e.offset = offset;
    e.hostTime = hostTime;
    out.push_back(e);
}

void SyncToMIDI::process()
{
    const DSPInfo* dsp = getDSPInfo();
    const SyncInfo* info = getSyncSource() ? getSyncInfo() : nullptr;
    if (!info || !dsp)
        return;
    const double position = info->ppqPos;
    const double blockLength = dsp->bufferDuration * info->tempo / 60.0;

    // lastPlaying_ starts at 255, so the first block with a source reports its state in any case.
    if (info->changed || info->playing != lastPlaying_) {
        if (!info->playing) {
            send(kStop, 0);
        } else if (position == 0.0) {
            lastPosition_ = 0.0;
            runningTimeNs_ = 0.0;
            send(kStart, 0);
            send(kClock, 0);
            // Clock 0 has just been sent with the Start, so the loop below goes on with clock 1.
            nextClock_ = 1;
        } else {
            send(kContinue, 0);
        }
        lastPlaying_ = info->playing;
    }
    if (!info->playing)
        return;

    const double delta = position - lastPosition_;
    const double threshold = 1.01 * dsp->bufferSize * info->tempo / 60.0 / dsp->sampleRate;
    const uint64_t now = static_cast<uint64_t>(runningTimeNs_);
    // A step of up to one block plus 1 percent is normal playback. Larger, backward and NaN steps
    // count as a jump; the negated test catches the NaN.
    if (delta > threshold || !(delta >= 0)) {
        const bool restart = param(ParamStopStartOnSongPosition).flag();
        if (restart)
            send(kStop, now);
        // Song position counts sixteenth notes, low seven bits first: position 40 gives 160, sent
        // as 32 and 1.
        const int32_t v = static_cast<int32_t>(position * 4.0);
        send(kSongPosition, now, uint8_t(v & 0x7F), uint8_t((v >> 7) & 0x7F));
        if (restart)
            send(kStart, now);
        // The first clock at or after the position: 1.03 * 24 = 24.72 gives clock 25.
        nextClock_ = static_cast<int64_t>(std::ceil(position * kClocksPerQuarterNote));
    }

    // Clocks in [position, end); one whose position lies before this block
    // (rounding) goes at its start.
    const double end = position + blockLength;
    if (blockLength > 0 && std::isfinite(end)) {
        if (nextClock_ < 0)
            nextClock_ = 0;
        const double blockNs = dsp->bufferDuration * 1e9;
        for (;;) {
            const double tick = nextClock_ / kClocksPerQuarterNote;
            if (!(tick < end - kClockTieQuarterNotes))
                break;
            // With position 1.03 and a block of 0.02133 quarter notes, clock 25 at 1.04167 gives
            // frac 0.547 and, for 512 samples, offset 279.
            const double frac = std::max(0.0, (tick - position) / blockLength);
            const int32_t offset = static_cast<int32_t>((dsp->bufferSize - 1) * frac);
            send(kClock, static_cast<uint64_t>(std::floor(runningTimeNs_ + frac * blockNs + 0.5)), 0, 0, offset);
            ++nextClock_;
        }
    }
    lastPosition_ = position;
    runningTimeNs_ += dsp->bufferDuration * 1e9;
}

} // namespace tarvik
