/*
 * Feeds one input to the active output and silences the others, block by block. switchTo only
 * records a change: the active index, a pending silence for the output left, and a fade direction
 * and position for both. process acts on that state, either switching at the block start or moving
 * each running fade on by n samples, so a fade can span many blocks.
 */
#include "modules/audio/routing/OutputSwitch.h"

#include <algorithm>

namespace tarvik {

OutputSwitch::OutputSwitch(int32_t outputs) : n_(std::clamp(outputs, 1, kMaxOutputs)) {}

void OutputSwitch::resetFades()
{
    std::fill(fadeDirection_, fadeDirection_ + kMaxOutputs, 0);
    std::fill(fadePosition_, fadePosition_ + kMaxOutputs, 0u);
}

void OutputSwitch::reset()
{
    resetFades();
    std::fill(silencePending_, silencePending_ + kMaxOutputs, false);
}

void OutputSwitch::switchTo(int32_t j)
{
    j = std::clamp(j, 0, n_ - 1);
    previous_ = active_;
    // Kept per output because previous_ remembers just one: after switching 0 to 1 to 2 between
    // two blocks, previous_ is 1 and only this flag still silences output 0.
    silencePending_[previous_] = true;
    active_ = j;
    if (j != previous_) {
        fadeDirection_[j] = 1;
        fadePosition_[j] = 0;
        fadeDirection_[previous_] = -1;
        fadePosition_[previous_] = 0;
    }
}

void OutputSwitch::copyScaled(const Sample* const* in, Sample* const* out, int32_t k, uint32_t channels,
                              uint32_t from, uint32_t to, const double* fade, bool rising)
{
    for (uint32_t c = 0; c < channels; ++c) {
        const Sample* x = in[c];
        Sample* y = out[k * channels + c];
        for (uint32_t t = from; t < to; ++t) {
            const double f = rising ? fade[t] : 1.0 - fade[t];
            y[t] = static_cast<Sample>(f * x[t]);
        }
    }
}

void OutputSwitch::copy(const Sample* const* in, Sample* const* out, int32_t k, uint32_t channels,
                        uint32_t from, uint32_t to)
{
    for (uint32_t c = 0; c < channels; ++c)
        std::copy(in[c] + from, in[c] + to, out[k * channels + c] + from);
}

void OutputSwitch::clear(Sample* const* out, int32_t k, uint32_t channels, uint32_t from, uint32_t to)
{
    for (uint32_t c = 0; c < channels; ++c)
        std::fill(out[k * channels + c] + from, out[k * channels + c] + to, Sample(0));
}

void OutputSwitch::process(const Sample* const* in, Sample* const* out, uint32_t channels, uint32_t n,
                           const double* fadeTable, uint32_t fadeLength)
{
    const int32_t active = active_;
    if (!useFades_ || !fadeTable || fadeLength == 0) {
        // The clearing comes before the copy because the active output can be pending too, after a
        // switch to itself or back to it; the other order would wipe its signal.
        for (int32_t k = 0; k < n_; ++k) {
            if (silencePending_[k]) {
                clear(out, k, channels, 0, n);
                silencePending_[k] = false;
            }
        }
        copy(in, out, active, channels, 0, n);
        if (previous_ != active)
            clear(out, previous_, channels, 0, n);
        return;
    }

    for (int32_t k = 0; k < n_; ++k) {
        const int32_t direction = fadeDirection_[k];
        if (direction == 0) {
            if (k == active)
                copy(in, out, k, channels, 0, n);
            else
                clear(out, k, channels, 0, n);
            continue;
        }
        const uint32_t p = fadePosition_[k];
        // The table is read from the fade's position; a view shifted by p
        // lets the sample index t address it directly.
        const double* fade = fadeTable + p;
        const bool rising = direction > 0;
        if (p + n < fadeLength) {
            copyScaled(in, out, k, channels, 0, n, fade, rising);
            fadePosition_[k] = p + n;
            continue;
        }
        // The table's last entry is not used. With fadeLength 480, p = 384 and n = 128, g is 95:
        // samples 0 to 94 use entries 384 to 478, and the rest is plain copy or silence. Testing p
        // first keeps the unsigned subtraction from wrapping when a shorter table arrives
        // mid-fade.
        const uint32_t g = std::min(n, p + 1 < fadeLength ? fadeLength - p - 1 : 0u);
        copyScaled(in, out, k, channels, 0, g, fade, rising);
        if (rising)
            copy(in, out, k, channels, g, n);
        else
            clear(out, k, channels, g, n);
        fadeDirection_[k] = 0;
        fadePosition_[k] = 0;
    }
}

} // namespace tarvik
