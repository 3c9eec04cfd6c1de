/*
 * Computes each entry in double precision and narrows it once, inside a function-local static
 * whose first initialisation C++ makes thread-safe.
 */
#include "model/tables/NoteFrequencyTable.h"

#include <cmath>

namespace tarvik {

const std::array<float, 128>& noteFrequencyTable()
{
    static const std::array<float, 128> table = [] {
        std::array<float, 128> t{};
        for (int n = 0; n < 128; ++n)
            t[size_t(n)] = float(8.175798915643709 * std::pow(2.0, n / 12.0));
        return t;
    }();
    return table;
}

} // namespace tarvik
