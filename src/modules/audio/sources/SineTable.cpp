/*
 * Computes the shared sine points once, inside a function-local static that the first caller
 * constructs.
 */
#include "modules/audio/sources/SineTable.h"

#include <cmath>

namespace tarvik {

namespace {

struct Table {
    SineTable::Point p[SineTable::kPoints + 1];

    Table()
    {
        const double pi = 3.14159265358979323846;
        for (int k = 0; k < SineTable::kPoints; ++k)
            p[k].value = static_cast<float>(std::sin(2.0 * pi * k / SineTable::kPoints));
        // Needs every value in place, hence the second pass; the modulo makes point 511 slope back
        // to point 0.
        for (int k = 0; k < SineTable::kPoints; ++k)
            p[k].slope = p[(k + 1) % SineTable::kPoints].value - p[k].value;
        p[SineTable::kPoints] = {p[0].value, 0.0f};
    }
};

} // namespace

const SineTable::Point* SineTable::points()
{
    static const Table table;
    return table.p;
}

} // namespace tarvik
