/*
 * Follows two position inputs over a grid of cells and plays a cell when the position changes.
 * process takes a block and processSample a single sample; both go through stepPosition, which
 * updates row_ and column_, and then playCell, which sets value_ and gate_ or writes MIDI events.
 * These fields carry over between samples, so the audio outputs hold until the next change.
 * playCell also publishes the cell in lit_, which onNonGuiIdle compares with shownLit_ to move the
 * LEDs; that pass is registered by initialize once there is a context.
 */
#include "modules/midi/players/MatrixSequencer.h"

#include "model/context/NodletContext.h"
#include "model/parameters/Parameter.h"
#include "model/tables/MIDINoteNames.h"
#include "util/StringTools.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace tarvik {

// A size of 0 becomes 1, so the grid has at least one cell, and a variant other than Midi counts
// as Audio.
MatrixSequencer::MatrixSequencer(uint32_t rows, uint32_t columns, uint32_t variant)
    : rows_(rows == 0 ? 1 : rows), columns_(columns == 0 ? 1 : columns), variant_(variant == Midi ? Midi : Audio)
{
    char type[64];
    // The id is built from the column count alone; the row count does not show in it.
    std::snprintf(type, sizeof type, "%s_%u",
                  isMidi() ? "com.tarvik.MIDIMatrixSequencer" : "com.tarvik.MatrixSequencer", columns_);
    declare(type, "Matrix Sequencer").addFlags(isMidi() ? 0 : FlagStepByStep);
    if (isMidi()) {
        pins(SignalSample, {"Row Position", "Column Position"}, {});
        pins(SignalMIDI, 0, 1);
    } else {
        pins(SignalSample, {"Row Position", "Column Position"}, {"Value", "Event Trigger", "Event Gate"});
    }
    const double largest = std::numeric_limits<float>::max();
    const double low = isMidi() ? 0.0 : -largest;
    const double high = isMidi() ? 127.0 : largest;
    const uint16_t decimals = isMidi() ? 0 : 3;
    param(MinValue, isMidi() ? "Min Note" : "Min Value")
        .range(low, high).step(0.01).value(0).decimals(decimals).control(Control::TextBox);
    param(MaxValue, isMidi() ? "Max Note" : "Max Value")
        .range(low, high).step(0.01).value(isMidi() ? 127 : 1).decimals(decimals).control(Control::TextBox);
    // Each cell takes a run of kCellIds ids from FirstCell on. In a 4x4 grid "R2 C3" is cell 1 * 4
    // + 2 = 6, so its ids are 80 (enable), 81 (value) and 82 (active).
    for (uint32_t r = 0; r < rows_; ++r)
        for (uint32_t c = 0; c < columns_; ++c) {
            char label[32];
            std::snprintf(label, sizeof label, "R%u C%u", r + 1, c + 1);
            const std::string name(label);
            boolParam(cellId(r, c, CellEnable), name + " Enable").value(1);
            param(cellId(r, c, CellValue), name + " Value")
                .range(0, 1).step(0.01).value(0.5).decimals(3).control(Control::Knob);
            // This LED only mirrors the playing position, which onNonGuiIdle sets again, so it is
            // kept out of saved state.
            boolParam(cellId(r, c, CellActive), name + " Active Pos").control(Control::LED).saveable(false);
        }
}

MatrixSequencer::~MatrixSequencer()
{
    if (registeredIdle_ && getContext())
        getContext()->removeNonGuiIdleListener(this);
}

void MatrixSequencer::initialize()
{
    // The flag keeps a repeated initialize from adding the listener twice and tells the destructor
    // whether there is one to remove.
    if (!registeredIdle_ && getContext()) {
        getContext()->addNonGuiIdleListener(this);
        registeredIdle_ = true;
    }
}

int MatrixSequencer::cellOf(int id) const
{
    if (id < FirstCell)
        return -1;
    // The division also maps the unused ids of a run to its cell: 85 gives cell 6 just as 81 does.
    // A caller that needs one particular parameter must check the remainder too, as formatValue
    // does.
    const int cell = (id - FirstCell) / kCellIds;
    return cell < int(rows_ * columns_) ? cell : -1;
}

// The minimum may lie above the maximum, and the knob then runs downwards. With 36 and 60 a value
// of 0.5 gives 48 either way round.
double MatrixSequencer::mapped(int cell) const
{
    const double low = param(MinValue).value();
    const double high = param(MaxValue).value();
    return low + (high - low) * param(FirstCell + kCellIds * cell + CellValue).value();
}

bool MatrixSequencer::stepPosition(Sample rowIn, Sample columnIn)
{
    // Inputs beyond what an int32 holds (or not a number) are out of the
    // grid like any other too large position.
    const auto index = [](Sample x, uint32_t size, uint32_t& current) {
        const double a = std::fabs(static_cast<double>(x));
        // Written as a negated comparison so that a NaN, which compares false, is turned away as
        // well. It must come before the cast, since converting a float too large for the integer
        // type is undefined.
        if (!(a < double(size)))
            return false;
        const uint32_t i = static_cast<uint32_t>(a);
        if (i == current)
            return false;
        current = i;
        return true;
    };
    // Both coordinates are stepped before the results are combined; calling index inside the ||
    // would skip the column whenever the row had changed.
    const bool rowChanged = index(rowIn, rows_, row_);
    const bool columnChanged = index(columnIn, columns_, column_);
    return rowChanged || columnChanged;
}

void MatrixSequencer::playCell(int32_t offset)
{
    const int cell = int(row_ * columns_ + column_);
    // Stored for a disabled cell too, so the LED follows the position even where nothing sounds.
    lit_.store(cell, std::memory_order_release);
    const bool enabled = param(FirstCell + kCellIds * cell + CellEnable).flag();
    if (!isMidi()) {
        value_ = enabled ? mapped(cell) : 0.0;
        gate_ = enabled ? 1.0 : 0.0;
        return;
    }
    std::vector<MIDIEvent>& out = midiOutput(0);
    // The old note ends before the new one starts, at the same offset. In the other order two
    // cells that map to the same pitch would end the note just begun.
    if (sounding_ >= 0) {
        MIDIEvent off;
        off.status = 0x90;
        off.data1 = uint8_t(sounding_);
        off.offset = offset;
        out.push_back(off);
        sounding_ = -1;
    }
    if (enabled) {
        const double v = mapped(cell);
        // The limits are applied before the conversion, which truncates: 60.9 plays note 60.
        const int note = v >= 127.0 ? 127 : v <= 0.0 ? 0 : int(v);
        MIDIEvent on;
        on.status = 0x90;
        on.data1 = uint8_t(note);
        on.data2 = 127;
        on.offset = offset;
        out.push_back(on);
        sounding_ = note;
    }
}

// row_ and column_ start at 0, so inputs resting at (0, 0) from the beginning are no change:
// nothing is played and lit_ stays -1 until a position moves.
void MatrixSequencer::process()
{
    const uint32_t n = blockSize();
    const Sample* rowIn = in(RowPosition);
    const Sample* columnIn = in(ColumnPosition);
    if (isMidi()) {
        for (uint32_t i = 0; i < n; ++i)
            if (stepPosition(rowIn[i], columnIn[i]))
                playCell(int32_t(i));
        return;
    }
    Sample* value = out(Value);
    Sample* trigger = out(EventTrigger);
    Sample* gate = out(EventGate);
    for (uint32_t i = 0; i < n; ++i) {
        const bool changed = stepPosition(rowIn[i], columnIn[i]);
        if (changed)
            playCell(int32_t(i));
        value[i] = Sample(value_);
        // gate_ is already that of the new cell here, so a move to a disabled cell gives no
        // trigger.
        trigger[i] = Sample(changed ? gate_ : 0.0);
        gate[i] = Sample(gate_);
    }
}

void MatrixSequencer::processSample()
{
    // The MIDI variant works by blocks in process only.
    if (isMidi())
        return;
    const bool changed = stepPosition(stepIn(RowPosition), stepIn(ColumnPosition));
    if (changed)
        playCell(0);
    stepOut(Value) = Sample(value_);
    stepOut(EventTrigger) = Sample(changed ? gate_ : 0.0);
    stepOut(EventGate) = Sample(gate_);
}

// Only the latest cell counts: cells played and left between two passes never light. Before the
// first cell is played both indices are -1 and the pass ends at once.
void MatrixSequencer::onNonGuiIdle()
{
    const int32_t lit = lit_.load(std::memory_order_acquire);
    if (lit == shownLit_)
        return;
    if (shownLit_ >= 0)
        if (Parameter* p = getParameter(FirstCell + kCellIds * shownLit_ + CellActive)) {
            setParameterBool(p, false);
            fireParameterUpdate(p, true);
        }
    if (Parameter* p = getParameter(FirstCell + kCellIds * lit + CellActive)) {
        setParameterBool(p, true);
        fireParameterUpdate(p, true);
    }
    shownLit_ = lit;
}

void MatrixSequencer::formatValue(Parameter* parameter, std::string& out)
{
    const int id = parameter ? parameter->getId() : -1;
    const int cell = cellOf(id);
    // A null parameter arrives here as id -1, for which cellOf gives -1, so it takes the base
    // formatting like the ids that are not cell values.
    if (cell < 0 || (id - FirstCell) % kCellIds != CellValue) {
        DeclaredNodlet::formatValue(parameter, out);
        return;
    }
    const double v = mapped(cell);
    // Limited and truncated exactly as in playCell, so the name shown is the note that will sound.
    if (isMidi())
        out = MIDINoteNames::name(uint8_t(v >= 127.0 ? 127 : v <= 0.0 ? 0 : int(v)));
    else
        PDoubleToString(out, v, true);
}

} // namespace tarvik
