#include "modules/audio/OnePoleCoefficient.h"

#include <cmath>

namespace tarvik {

double OnePoleCoefficient::forSamples(double n)
{
    // "!(n > 0)" also catches NaN; a negative time would give c > 1 and an
    // unstable filter.
    if (!(n > 0.0))
        return 0.0;
    return std::exp(kLn001 / n);
}

double OnePoleCoefficient::forMilliseconds(double ms, double samplesPerMs)
{
    return forSamples(ms * samplesPerMs);
}

} // namespace tarvik
