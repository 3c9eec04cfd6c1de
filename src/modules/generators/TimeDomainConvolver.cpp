/*
 * Each block costs two separate convolutions of h by h products, so the work grows with the square
 * of the block size.
 */
#include "modules/generators/TimeDomainConvolver.h"

#include <algorithm>

namespace tarvik {

namespace time_domain_convolver {

// y[0 .. 2h) = the linear convolution of x[0 .. h) and k[0 .. h).
void convolveHalves(const Sample* x, const Sample* k, Sample* y, uint32_t h)
{
    // The rows below accumulate, so y must start at 0 and must not overlap x or k. For x = {1, 2}
    // and k = {3, 4} the result is {3, 10, 8, 0}; the last element stays 0.
    std::fill(y, y + 2 * h, Sample(0));
    for (uint32_t i = 0; i < h; ++i) {
        const Sample xi = x[i];
        Sample* row = y + i;
        for (uint32_t j = 0; j < h; ++j)
            row[j] += xi * k[j];
    }
}

} // namespace time_domain_convolver

TimeDomainConvolver::TimeDomainConvolver()
{
    declare(kTypeId, "Time-Domain Convolver").window(GUINone).removeFlags(FlagRandomize | FlagPresets);
    pins(SignalSample, 2, 2);
}

void TimeDomainConvolver::process()
{
    const uint32_t h = blockSize() / 2;
    if (h == 0)
        return;
    const Sample* x = in(Signal);
    const Sample* k = in(Kernel);
    time_domain_convolver::convolveHalves(x, k, out(FirstHalves), h);
    time_domain_convolver::convolveHalves(x + h, k + h, out(SecondHalves), h);
}

} // namespace tarvik
