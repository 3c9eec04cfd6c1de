/*
 * Rearranges the magnitudes of each frame by loudness rank and copies the frequencies through.
 * Bins above a threshold go into two rankings, loudest first and quietest first, and the rest keep
 * their magnitude. The threshold rests on a running peak that process raises while it scans, so a
 * block is judged by the peak known when it began. The parameter callback supplies the number of
 * ranks to work on, and the lists get their memory outside processing.
 */
#include "modules/spectral/perbin/SpectralInverter.h"

#include "model/context/DSPInfo.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tarvik {

SpectralInverter::SpectralInverter()
{
    declare(kTypeId, "Spectral Inverter");
    pins(SignalFrequency, 1, 1);
    pins(SignalMagnitude, 1, 1);
    param(ParamRatio, "Invert ratio").range(0, 1.0).value(0.5).step(0.01).unit("").decimals(3).control(
        Control::Slider)
        .onChange([this] {
            const double k = (getDSPInfo() ? dsp().fftBins : 0) * param(ParamRatio).value();
            // With 1024 bins and a ratio of 0.5 this gives 512. Less than one whole bin, or no DSP
            // info, gives 0, and the cap keeps the conversion within int32_t.
            count_ = k >= 1.0 ? static_cast<int32_t>(std::min(k, 2147483647.0)) : 0;
        });
    param(ParamMinimum, "Min mag value").range(0, 0.05).value(0.001).step(0.01).unit("").decimals(6).control(
        Control::Slider);
}

void SpectralInverter::reserve()
{
    const size_t n = getDSPInfo() ? dsp().fftBins : 0;
    ascending_.reserve(n);
    descending_.reserve(n);
    below_.reserve(n);
}

void SpectralInverter::initialize()
{
    reserve();
}

void SpectralInverter::dspInfoChanged()
{
    reserve();
}

void SpectralInverter::process()
{
    const uint32_t n = dsp().fftBins;
    const float threshold = static_cast<float>(loudest_ * param(ParamMinimum).value());
    const auto& freqIn = frequencyPorts().in(0);
    const auto& magIn = magnitudePorts().in(0);
    auto& freqOut = frequencyPorts().out(0);
    auto& magOut = magnitudePorts().out(0);
    // The lists are reserved outside processing; never grow them here.
    const bool room = ascending_.capacity() >= n && descending_.capacity() >= n && below_.capacity() >= n;
    for (size_t i = 0; i < magOut.size(); ++i) {
        const float* mi = magIn[i];
        float* mo = magOut[i];
        std::memcpy(freqOut[i], freqIn[i], n * sizeof(float));
        if (!room) {
            std::memcpy(mo, mi, n * sizeof(float));
            continue;
        }
        ascending_.clear();
        descending_.clear();
        below_.clear();
        for (uint32_t j = 0; j < n; ++j) {
            const float m = mi[j];
            if (m > threshold) {
                ascending_.push_back({m, static_cast<int32_t>(j)});
                descending_.push_back({m, static_cast<int32_t>(j)});
                // An infinite peak would make the threshold infinite, or NaN with a multiplier of
                // 0, and no later bin could pass it.
                if (std::isfinite(m) && static_cast<double>(m) > loudest_)
                    loudest_ = m;
            } else {
                // NaN fails the test above and lands here, which keeps it out of the sorts; their
                // comparisons need a consistent order.
                below_.push_back({m, static_cast<int32_t>(j)});
            }
        }
        // Stable orders without a merge buffer: equal magnitudes keep their
        // increasing bin order in both lists.
        std::sort(ascending_.begin(), ascending_.end(), [](const Bin& a, const Bin& b) {
            return a.magnitude < b.magnitude || (a.magnitude == b.magnitude && a.bin < b.bin);
        });
        std::sort(descending_.begin(), descending_.end(), [](const Bin& a, const Bin& b) {
            return a.magnitude > b.magnitude || (a.magnitude == b.magnitude && a.bin < b.bin);
        });
        const size_t p = ascending_.size();
        // The count is based on all bins, but only p are ranked: 512 wanted and 300 ranked gives
        // 300, which keeps the indexes inside the lists.
        const size_t r = std::min(static_cast<size_t>(std::max(count_.load(), 0)), p);
        for (size_t k = 0; k < r; ++k) {
            mo[descending_[k].bin] = mi[ascending_[k].bin];
            mo[ascending_[k].bin] = mi[descending_[k].bin];
        }
        for (size_t k = r; k < p; ++k)
            mo[descending_[k].bin] = mi[descending_[k].bin];
        for (const Bin& b : below_)
            mo[b.bin] = b.magnitude;
    }
}

} // namespace tarvik
