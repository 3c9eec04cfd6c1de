/*
 * Keeps a flat copy of the crosspoints and two rows of header labels, and translates pixel points
 * into crosspoint ids or header indices. The constructor fills both from the module. A click
 * changes the copy alone and hands the id back, so the caller must pass the new value on; changes
 * made elsewhere come in through showParameter() or readState(). A rename goes to the module and
 * to the label row together.
 */
#include "widgets/matrix/MatrixGrid.h"

#include "model/parameters/Parameter.h"
#include "modules/matrix/Matrix2.h"

#include <cstdio>

namespace tarvik {

MatrixGrid::MatrixGrid(Matrix2& module)
    : module_(module), n_(module.getSize()), state_(static_cast<size_t>(n_ * n_), 0)
{
    readLabels();
    readState();
}

void MatrixGrid::readState()
{
    for (int32_t id = 0; id < n_ * n_; ++id) {
        Parameter* p = module_.getParameter(id);
        int32_t value = 0;
        if (p)
            p->getValue(value);
        state_[static_cast<size_t>(id)] = value != 0 ? 1 : 0;
    }
}

void MatrixGrid::showParameter(int32_t id, bool on)
{
    // Ids from n * n up belong to option parameters, not to cells, and are ignored.
    if (id >= 0 && id < n_ * n_)
        state_[static_cast<size_t>(id)] = on ? 1 : 0;
}

std::string MatrixGrid::numberLabel(int32_t k, int32_t n)
{
    // With n 12 the width is 2: k 0 gives " 1" and k 11 gives "12".
    const int width = n < 10 ? 1 : n < 100 ? 2 : 3;
    char text[16];
    std::snprintf(text, sizeof text, "%*d", width, k + 1);
    return text;
}

std::string MatrixGrid::shortLabel(const std::string& name)
{
    // Two characters: a UTF-8 sequence is never cut.
    size_t end = 0;
    for (int chars = 0; chars < 2 && end < name.size(); ++chars) {
        ++end;
        // Bytes of the form 10xxxxxx continue the character just begun.
        while (end < name.size() && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
            ++end;
    }
    return name.substr(0, end);
}

std::string MatrixGrid::labelFor(int32_t k, bool output) const
{
    std::string name;
    if (module_.getIOName(k, output, name))
        return shortLabel(name);
    return numberLabel(k, n_);
}

void MatrixGrid::readLabels()
{
    inputLabels_.clear();
    outputLabels_.clear();
    for (int32_t k = 0; k < n_; ++k) {
        inputLabels_.push_back(labelFor(k, false));
        outputLabels_.push_back(labelFor(k, true));
    }
}

int32_t MatrixGrid::toggleAt(Point at)
{
    if (at.x < 0 || at.y < 0)
        return -1;
    const int column = at.x / kCell, row = at.y / kCell;
    if (column < 1 || column > n_ || row < 1 || row > n_)
        return -1;
    // Ids run down the columns. With n 4, point (50, 70) is column 2, row 3, so id 1 * 4 + 2 = 6.
    const int32_t id = (column - 1) * n_ + (row - 1);
    state_[static_cast<size_t>(id)] ^= 1;
    return id;
}

MatrixGrid::RenameTarget MatrixGrid::renameAt(Point at) const
{
    RenameTarget target;
    // Division truncates towards zero, so x = -5 would otherwise land in column 0 and count as a
    // header.
    if (at.x < 0 || at.y < 0)
        return target;
    const int column = at.x / kCell, row = at.y / kCell;
    if (column == 0 && row >= 1 && row <= n_)
        target = {true, true, row - 1};
    else if (row == 0 && column >= 1 && column <= n_)
        target = {true, false, column - 1};
    return target;
}

std::string MatrixGrid::renameText(const RenameTarget& target) const
{
    std::string name;
    if (module_.getIOName(target.index, target.output, name))
        return name;
    return target.output ? outputLabel(target.index) : inputLabel(target.index);
}

void MatrixGrid::rename(const RenameTarget& target, const std::string& name)
{
    if (!target.valid)
        return;
    module_.setIOName(target.index, target.output, name);
    (target.output ? outputLabels_ : inputLabels_)[static_cast<size_t>(target.index)] = shortLabel(name);
}

} // namespace tarvik
