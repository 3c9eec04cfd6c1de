/*
 * Translates transport state and MIDI events between the mixer's records and the link's. The
 * transport conversion rewrites a sync record that the caller keeps from block to block, then
 * hands it to its prepare step, whose code it returns. The two event conversions mirror each other
 * and share one test for channel messages; both force frame offsets into range.
 */
#include "rewire-device/ReWireConversions.h"

#include <cmath>

namespace tarvik {
inline namespace rwdev {

namespace {

bool isChannelKind(uint32_t kind)
{
    // Seven values pass: 0x80, 0x90 and so on up to 0xE0. A low nibble other than zero fails,
    // since the channel travels separately.
    return kind >= 0x80 && kind <= 0xE0 && (kind & 0x0F) == 0;
}

} // namespace

int32_t ReWire2SyncInfo(const ReWireDriveInput& in, SyncInfo& sync, uint32_t& prevPlayMode, double sampleRate,
                        int64_t tick)
{
    constexpr double kTicksPerQuarter = 15360.0;
    // 15360 ticks make a quarter note, so a position of 23040 becomes 1.5.
    sync.ppqPos = int32_t(in.songPosition) / kTicksPerQuarter;
    sync.loopStart = int32_t(in.loopStart) / kTicksPerQuarter;
    sync.loopEnd = int32_t(in.loopEnd) / kTicksPerQuarter;
    sync.tempo = in.tempo / 1000.0;
    sync.timeSigNumerator = int32_t(in.signatureNumerator);
    sync.timeSigDenominator = int32_t(in.signatureDenominator);
    sync.looping = (in.loopOn & 0xFF) != 0;
    sync.changed = 0;
    // A play mode above 2 matches no branch and leaves playing as the previous block set it.
    if (in.playMode == 2) {
        sync.playing = 1;
        sync.changed = 1;
    } else if (in.playMode == 1) {
        sync.playing = 1;
    } else if (in.playMode == 0) {
        sync.playing = 0;
    }
    if (in.playMode != prevPlayMode)
        sync.changed = 1;
    prevPlayMode = in.playMode;
    sync.sampleRate = sampleRate;
    sync.samplePosition = double(tick);
    sync.hostTime = 0.0;
    sync.reserved72 = 0;
    // A stopped mixer may send a signature of 0: no bar to divide by.
    double q = sync.timeSigNumerator * 4.0 / sync.timeSigDenominator;
    // Catches the infinity or NaN of a zero denominator and the 0 of a zero numerator; 4.0 stands
    // for a 4/4 bar.
    if (!std::isfinite(q) || q <= 0.0)
        q = 4.0;
    // In 6/8, q is 3, so position 7.5 lies after 2 whole bars and its bar starts at 6.
    const double bars = std::trunc(sync.ppqPos / q);
    sync.barStartPos = (std::fabs(bars) < 2147483647.0 ? bars : 0.0) * q;
    return sync.prepare(int32_t(in.frames), sampleRate, nullptr);
}

bool ReWire2SlaveMidiEvent(const ReWireMidiEvent& event, link::SlaveMidiEvent& out, int32_t frames)
{
    if (!isChannelKind(event.kind))
        return false;
    out.port = event.bus >= 255 ? 254 : uint8_t(event.bus);
    out.status = uint8_t(event.kind | (event.channel & 0x0F));
    out.data1 = uint8_t(event.data1 & 0xFF);
    out.data2 = uint8_t(event.data2 & 0xFF);
    const int32_t last = frames > 0 ? frames - 1 : 0;
    // In a block of 64 frames, offset 70 becomes 63.
    out.frameOffset = event.frameOffset < 0 ? 0 : event.frameOffset > last ? last : event.frameOffset;
    out.centsBits = 0;
    return true;
}

void Slave2ReWireMIDIEvent(const link::SlaveMidiEvent& event, ReWireMidiEvent& out)
{
    out.bus = event.port >= 128 ? 254 : event.port;
    out.channel = event.status & 0x0F;
    const uint16_t kind = event.status & 0xF0;
    out.kind = isChannelKind(kind) ? kind : 0;
    out.data1 = event.data1;
    out.data2 = event.data2;
    out.frameOffset = event.frameOffset < 0 ? 0 : event.frameOffset;
}

} // namespace rwdev
} // namespace tarvik
