#pragma once
#include "model/context/NonGuiIdleListener.h"
#include "model/module/DeclaredNodlet.h"
#include "model/module/TypeIdFor.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace tarvik {

// "Matrix Sequencer": a grid of rows x columns cells, each with an on/off
// switch and a value 0..1. Two position inputs ("Row Position", "Column
// Position", absolute value truncated) pick the current cell; at every
// change of position the cell is played: the audio variant holds
// min + (max - min) x value on "Value" with a one-sample "Event Trigger"
// and "Event Gate" 1 (all three 0 for a disabled cell); the MIDI variant
// ends its sounding note and starts the cell's note (integer part of the
// mapped value) with velocity 127. A position at or past the grid's size,
// or not a number, leaves that coordinate unchanged. No clock of its own.
//
// Threads: process and processSample on the processing thread, which owns
// the position and outputs and reads the cell parameters lock-free; it
// leaves the lit cell in an atomic, and the non-GUI idle pass (GUI thread)
// moves the "Active Pos" LEDs to it. parameterChanged and formatValue on
// any thread.
class MatrixSequencer : public DeclaredNodlet, public NonGuiIdleListener {
public:
    // Key: variant x 100 + columns.
    static constexpr TypeIdFor<uint32_t> kTypeIds[] = {{4, "com.tarvik.MatrixSequencer_4"},
                                                       {8, "com.tarvik.MatrixSequencer_8"},
                                                       {104, "com.tarvik.MIDIMatrixSequencer_4"},
                                                       {108, "com.tarvik.MIDIMatrixSequencer_8"}};
    enum Variant : uint32_t { Audio = 0, Midi = 1 };
    enum Pin { RowPosition, ColumnPosition };
    enum OutPin { Value, EventTrigger, EventGate };
    enum Param { MinValue = 0, MaxValue = 1, FirstCell = 20 };
    enum CellParam { CellEnable = 0, CellValue = 1, CellActive = 2 };
    static constexpr int kCellIds = 10;

    explicit MatrixSequencer(uint32_t rows = 4, uint32_t columns = 4, uint32_t variant = Audio);
    ~MatrixSequencer() override;

    void initialize() override;
    void process() override;
    void processSample() override;
    void formatValue(Parameter* parameter, std::string& out) override;

    // Moves the "Active Pos" LEDs to the cell processing lit last.
    void onNonGuiIdle() override;

    uint32_t rows() const { return rows_; }
    uint32_t columns() const { return columns_; }
    bool isMidi() const { return variant_ == Midi; }
    // The id of a cell's parameter.
    int cellId(uint32_t row, uint32_t column, CellParam which) const
    {
        return FirstCell + kCellIds * int(row * columns_ + column) + int(which);
    }
    // The cell index of a cell parameter id, or -1.
    int cellOf(int id) const;
    // The cell processing lit last (row x columns + column), -1 for none.
    int litCell() const { return lit_.load(std::memory_order_acquire); }

private:
    // One position step: true when the current cell changed.
    bool stepPosition(Sample row, Sample column);
    // The mapped value of a cell.
    double mapped(int cell) const;
    // Plays the current cell; the audio outputs of this sample.
    void playCell(int32_t offset);

    uint32_t rows_;
    uint32_t columns_;
    uint32_t variant_;
    uint32_t row_ = 0;
    uint32_t column_ = 0;
    double value_ = 0.0;
    double gate_ = 0.0;
    int32_t sounding_ = -1;
    std::atomic<int32_t> lit_{-1};
    int32_t shownLit_ = -1;
    bool registeredIdle_ = false;
};

} // namespace tarvik
