#pragma once
#include "model/parameters/Control.h"

#include <vector>

namespace tarvik {

// The grid rules of the generic parameter panel: how many cells each GUI
// control kind (toGUIKind of a Control) takes in a row, how wide every row
// is, how many grid columns "Num Columns" gives and how many filler cells end
// a row. Kinds 0 to 19; anything else takes no cell. Pure rules, any thread.
class GenericLayout {
public:
    static int cellsOfKind(int kind);
    // The widest row over every kind listed (parameters without a row
    // count too); 0 for none.
    static int rowWidth(const std::vector<int>& kinds);
    // Grid columns: "Num Columns" times the row width (0: one line that
    // grows, the toolkit's rule for a zero column count).
    static int gridColumns(int numColumns, int rowWidth);
    // Spacers that end a row of the kind so that it fills the row width.
    static int fillers(int kind, int rowWidth);
    // Whether a parameter of the kind gets a row of cells (kinds 1 to 19).
    static bool hasRow(int kind) { return kind >= 1 && kind <= 19; }
};

} // namespace tarvik
