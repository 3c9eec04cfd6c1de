/*
 * Moves each message from its quarter-note position to a due position and holds it in pending_
 * until a block reaches that position. process works out the block's length in quarter notes, asks
 * dueOf where each message goes, then turns the due positions it has reached back into sample
 * offsets. open_ ties a note's end to its start, so that the end can follow the shift the start
 * was given.
 */
#include "modules/midi/timed/MIDIQuantizer.h"

#include "model/context/DSPInfo.h"
#include "util/SyncInfo.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tarvik {
namespace {

constexpr std::array<double, 14> kQuantizerGrids = {4.0,       2.0,  4.0 / 3.0, 1.0,        2.0 / 3.0,
                                                    0.5,       1.0 / 3.0, 0.25, 1.0 / 6.0,  0.125,
                                                    1.0 / 12.0, 0.0625, 1.0 / 24.0, 1.0 / 48.0};
constexpr size_t kOpenNoteRoom = 16 * 128;

bool isNoteEnd(const MIDIEvent& e)
{
    return e.kind() == 0x80 || (e.kind() == 0x90 && (e.data2 & 0x7F) == 0);
}

// NaN is unequal to itself, so without this key a note with NaN cents would not be found by its
// own end.
float centsKey(float cents)
{
    return std::isnan(cents) ? 0.0f : cents;
}

} // namespace

MIDIQuantizer::MIDIQuantizer(bool basic) : basic_(basic)
{
    declare(basic ? kTypeIds[1].typeId : kTypeIds[0].typeId, "MIDI Quantizer").addFlags(FlagSyncable);
    if (basic)
        pins(SignalSample, {"Duration in PPQ, ]0.0, ...]"}, {});
    pins(SignalMIDI, 1, 1);
    if (!basic)
        param(QuantizeTo, "Quantize to next")
            .choices({"1/1", "1/2", "1/3", "1/4", "1/6", "1/8", "1/12", "1/16", "1/24", "1/32", "1/48", "1/64",
                      "1/96", "1/192"})
            .range(0, 13)
            .step(1)
            .decimals(0)
            .value(3)
            .control(Control::Choice)
            .onChange([this] {
                const double g = gridOfChoice(param(QuantizeTo).choice());
                if (g > 0.0)
                    grid_.store(g, std::memory_order_relaxed);
            });
    boolParam(QuantizeStart, "Quantize Note Start").value(1);
    boolParam(QuantizeEnd, "Quantize Note End");
    open_.reserve(kOpenNoteRoom);
}

double MIDIQuantizer::gridOfChoice(int index)
{
    return index >= 0 && index < int(kQuantizerGrids.size()) ? kQuantizerGrids[size_t(index)] : 0.0;
}

// fmod keeps the sign of x, so a negative remainder is lifted first: x = -0.3 on grid 1 gives r =
// 0.7 and the line at 0. An x already on a line moves on by a whole grid, 2 to 3. grid must be
// above 0.
double MIDIQuantizer::next(double x, double grid)
{
    double r = std::fmod(x, grid);
    if (r < 0.0)
        r += grid;
    return x - r + grid;
}

void MIDIQuantizer::initialize()
{
    dspInfoChanged();
}

void MIDIQuantizer::dspInfoChanged()
{
    if (getNumOutputs(SignalMIDI) > 0)
        midiOutput(0).reserve(TimedEventQueue<double>::kOutputRoom);
}

MIDIQuantizer::OpenNote* MIDIQuantizer::findOpen(const MIDIEvent& e)
{
    const uint8_t note = e.data1 & 0x7F;
    const float cents = centsKey(e.cents);
    for (OpenNote& o : open_)
        if (o.channel == e.channel() && o.note == note && o.cents == cents)
            return &o;
    return nullptr;
}

double MIDIQuantizer::dueOf(const MIDIEvent& e, double t, double grid, bool start, bool end)
{
    if (!start && !end)
        return t;
    const uint8_t kind = e.kind();
    // A note played at 1.3 on grid 1 is due at 2.0. Its end at 1.8 becomes 1.8 - 1.3 + 2.0 = 2.5,
    // or 3.0 if ends are quantized too.
    if (isNoteEnd(e)) {
        OpenNote* o = findOpen(e);
        if (!o)
            return t;
        double k = t - o->played + o->due;
        // The order of open_ has no meaning, so the last entry fills the gap. k must be computed
        // before this overwrites *o.
        if (end)
            k = next(k, grid);
        *o = open_.back();
        open_.pop_back();
        return k;
    }
    if (kind == 0x90) {
        const double due = start ? next(t, grid) : t;
        if (!findOpen(e) && open_.size() < kOpenNoteRoom)
            open_.push_back({e.channel(), uint8_t(e.data1 & 0x7F), centsKey(e.cents), t, due});
        return due;
    }
    return next(t, grid);
}

void MIDIQuantizer::process()
{
    const double frames = blockSize();
    const double seconds = frames / dsp().sampleRate;
    double q = seconds * 2.0;
    if (const SyncInfo* info = getSyncSource() ? getSyncInfo() : nullptr) {
        // While the source stands or gives no finite position, position_ runs on at the source's
        // tempo, so pending messages can still come due.
        if (info->playing == 1 && std::isfinite(info->ppqPos))
            position_ = info->ppqPos;
        q = seconds * info->tempo / 60.0;
    }
    if (!(q > 0.0) || !std::isfinite(q))
        q = 0.0;
    const double p0 = position_;
    const bool start = param(QuantizeStart).flag();
    const bool end = param(QuantizeEnd).flag();
    const Sample* gridIn = basic_ ? in(GridInput) : nullptr;
    const int32_t last = static_cast<int32_t>(frames) - 1;
    double grid = grid_.load(std::memory_order_relaxed);
    for (const MIDIEvent& e : midiInput(0)) {
        if (basic_) {
            const double g = gridIn ? double(gridIn[std::clamp(e.offset, 0, last)]) : 0.0;
            grid = g > 0.0 && std::isfinite(g) ? g : 1.0;
        }
        const double t = p0 + e.offset * q / frames;
        pending_.push(grid > 0.0 ? dueOf(e, t, grid, start, end) : t, e);
    }
    if (basic_)
        grid_.store(grid, std::memory_order_relaxed);
    position_ = p0 + q;
    std::vector<MIDIEvent>& out = midiOutput(0);
    // Messages due before the block (the transport jumped past them) go out
    // first, at its start.
    pending_.popBefore(p0 + q, [&](double due, const MIDIEvent& e) {
        MIDIEvent copy = e;
        // Scaling by frames - 1 keeps due positions up to p0 + q inside the block. The test for
        // due <= p0 also avoids dividing by q when it is 0.
        copy.offset = due <= p0 ? 0 : static_cast<int32_t>((frames - 1.0) * (due - p0) / q);
        out.push_back(copy);
    });
}

} // namespace tarvik
