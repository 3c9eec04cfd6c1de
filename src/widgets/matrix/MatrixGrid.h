#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tarvik {

class Matrix2;

// What the matrix grid panel shows and decides, without the toolkit: the
// header labels, a copy of the crosspoints, the geometry (20-pixel cells;
// column 0 and row 0 are headers, input i is column i + 1, output o is row
// o + 1) and what a click or double-click at a point of the grid means.
// Labels are 1-based numbers right-aligned to the digits of n, or the first
// two characters (not bytes) of a user name. GUI thread only.
class MatrixGrid {
public:
    static constexpr int kCell = 20;
    static constexpr int kScrollStep = 10;

    struct Point {
        int x, y;
    };
    // What a double-click renames: an input or output index, or nothing.
    struct RenameTarget {
        bool valid = false;
        bool output = false;
        int32_t index = 0;
    };

    explicit MatrixGrid(Matrix2& module);

    int32_t size() const { return n_; }
    // Width and height of the grid, 20 n + 20, and its scroll steps each way.
    int extent() const { return kCell * n_ + kCell; }
    int scrollSteps() const { return extent() / kScrollStep; }

    // Copies every crosspoint of the module into the shown state.
    void readState();
    bool shown(int32_t input, int32_t output) const { return state_[static_cast<size_t>(input * n_ + output)] != 0; }
    // One crosspoint parameter's value, by id.
    void showParameter(int32_t id, bool on);

    // Rebuilds both label rows from the module's names.
    void readLabels();
    const std::string& inputLabel(int32_t k) const { return inputLabels_[static_cast<size_t>(k)]; }
    const std::string& outputLabel(int32_t k) const { return outputLabels_[static_cast<size_t>(k)]; }
    static std::string numberLabel(int32_t k, int32_t n);
    static std::string shortLabel(const std::string& name);

    // The crosspoint id a button release at the (unscrolled) point toggles,
    // or -1 outside the cells. The shown state flips; the caller sets the
    // parameter to shown(...) of the cell.
    int32_t toggleAt(Point at);
    // What a double-click at the point renames.
    RenameTarget renameAt(Point at) const;
    // The text the rename dialog starts with: the user name, else the label.
    std::string renameText(const RenameTarget& target) const;
    // Stores the name in the module (pins too) and shows its short label.
    void rename(const RenameTarget& target, const std::string& name);

    // Where the drawing goes, in grid coordinates.
    static Point outputLabelAt(int32_t b) { return {4, (b + 1) * kCell}; }
    static Point inputLabelAt(int32_t b) { return {(b + 1) * kCell + 4, 4}; }
    static Point markAt(int32_t input, int32_t output) { return {kCell * (input + 1) + 6, kCell * (output + 1) + 2}; }

private:
    std::string labelFor(int32_t k, bool output) const;

    Matrix2& module_;
    int32_t n_;
    std::vector<std::string> inputLabels_;
    std::vector<std::string> outputLabels_;
    std::vector<int32_t> state_;  // [input n + output]
};

} // namespace tarvik
