/*
 * Turns control kinds into cell counts, and these into the row width, grid columns and trailing
 * spacers of the panel.
 */
#include "widgets/generic/GenericLayout.h"

#include <algorithm>

namespace tarvik {

int GenericLayout::cellsOfKind(int kind)
{
    if (kind == toGUIKind(Control::Slider))
        return 3;
    if (kind == toGUIKind(Control::Knob) || kind == toGUIKind(Control::VerticalSlider))
        return 1;
    if (hasRow(kind))
        return 2;
    return 0;
}

int GenericLayout::rowWidth(const std::vector<int>& kinds)
{
    int width = 0;
    for (int kind : kinds)
        width = std::max(width, cellsOfKind(kind));
    return width;
}

int GenericLayout::gridColumns(int numColumns, int rowWidth)
{
    // A negative column count is treated as 0.
    return std::max(0, numColumns) * rowWidth;
}

int GenericLayout::fillers(int kind, int rowWidth)
{
    if (!hasRow(kind))
        return 0;
    // With a slider in the panel rows are 3 wide, so a knob row ends with 2 fillers.
    return std::max(0, rowWidth - cellsOfKind(kind));
}

} // namespace tarvik
