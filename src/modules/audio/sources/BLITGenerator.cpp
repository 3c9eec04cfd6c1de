/*
 * Generates pulse trains by adding a short band-limited impulse at each edge, placed at a fraction
 * of a sample. process walks the edges of a block, adds table rows into two work buffers and
 * scales the sums by the amplitude input. Impulses that run past the block's end are kept in
 * carry_ and start the next block, while nextEdge_ and half_ carry the edge timing over.
 */
#include "modules/audio/sources/BLITGenerator.h"

#include "model/context/DSPInfo.h"
#include "modules/audio/common/AudioModuleText.h"
#include "modules/audio/common/ModuleMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace tarvik {

namespace {

struct ImpulseTable {
    double rows[BLITGenerator::kRows * BLITGenerator::kTaps];

    ImpulseTable()
    {
        // A band-limited step on a grid of 1/128 sample, centred at 1024.
        std::vector<double> q(2048, 0.5);
        const double c = 0.00019173589585534288;  // pi / 16385
        double a = 0.6435006435006435;
        // Sums the odd harmonics of a square wave, weighted 1/h with a slowly shrinking factor a.
        // At n = 1024 each sine is 0, so the step passes through 0.5 there.
        for (int h = 1; h <= 127; h += 2) {
            const double hc = h * c;
            for (int n = 0; n < 2048; ++n)
                q[n] += (a / h) * std::sin(hc * (n - 1024));
            a *= 0.999;
        }
        // Each row holds the step's increments at one fractional offset; the
        // step's missing rest goes to the two middle taps so the row sums to 1.
        for (int r = 0; r < BLITGenerator::kRows; ++r) {
            double* row = rows + r * BLITGenerator::kTaps;
            double previous = 0.0;
            for (int t = 0; t < BLITGenerator::kTaps; ++t) {
                const double s = q[(127 - r) + 128 * t];
                row[t] = t == 0 ? s : s - previous;
                previous = s;
            }
            const double rest = (1.0 - previous) / 2.0;
            row[7] += rest;
            row[8] += rest;
        }
    }
};

} // namespace

const double* BLITGenerator::impulseTable()
{
    static const ImpulseTable table;
    return table.rows;
}

BLITGenerator::BLITGenerator()
{
    declare(kTypeId, "BLIT").window(GUINone);
    setInstanceName(getInstanceName());
    pins(SignalSample, {"", "Amplitude Input [0, 1]", "Impulse Width ]0, 1[ (0.5 default)"},
         {"Unipolar pulse output", "Bipolar pulse output"});
    // Builds the shared table here, so the first process call does not have to.
    impulseTable();
}

void BLITGenerator::nameConnectors()
{
    DeclaredNodlet::nameConnectors();
    inputPins()[Frequency].name = AudioModuleText::withRange("Frequency Input (Hz)", dsp().nyquist);
}

void BLITGenerator::allocateBuffers()
{
    blockSize_ = dsp().bufferSize;
    // Each of the two signals gets kTaps of extra room, so an impulse starting on the block's last
    // sample still fits.
    work_.reset(new double[2 * (blockSize_ + kTaps)]());
    carry_.reset(new double[2 * kTaps]());
}

void BLITGenerator::initialize()
{
    allocateBuffers();
}

void BLITGenerator::dspInfoChanged()
{
    allocateBuffers();
}

// Needs 0 <= t < blockSize_ to stay inside the buffer. t = 10.25 starts at sample 10 and takes the
// row a quarter of the way through the table.
void BLITGenerator::addImpulse(double* buffer, double t, double g)
{
    const double whole = std::floor(t);
    const int64_t n = static_cast<int64_t>(whole);
    const int row = std::clamp(static_cast<int>((t - whole) * kRows), 0, kRows - 1);
    const double* taps = impulseTable() + row * kTaps;
    for (int i = 0; i < kTaps; ++i)
        buffer[n + i] += g * taps[i];
}

void BLITGenerator::process()
{
    const uint32_t B = blockSize_;
    Sample* uniOut = out(Unipolar);
    Sample* biOut = out(Bipolar);
    // Above the Nyquist frequency edges would pile up without bound; a value
    // that is not a number is no frequency.
    const double f = ModuleMath::clampOr(in(Frequency)[0], 0.0, dsp().nyquist, 0.0);
    // The work buffers are sized for blockSize_, so a block of another length is answered with
    // silence.
    if (!work_ || B != blockSize() || !(f > 0.0)) {
        clearTypedBuffers(Outputs, SignalSample);
        return;
    }
    const double w = connections(Width) > 0 ? ModuleMath::clampOr(in(Width)[0], 0.0, 1.0, 0.5) : 0.5;

    double* uni = work_.get();
    double* bi = uni + B + kTaps;
    std::fill(uni, uni + 2 * (B + kTaps), 0.0);
    std::copy(carry_.get(), carry_.get() + kTaps, uni);
    std::copy(carry_.get() + kTaps, carry_.get() + 2 * kTaps, bi);

    // A vanishing frequency must not schedule the next edge at infinity.
    const double period = std::min(dsp().sampleRate / f, 1e15);
    // At 48000 Hz, f = 1000 and w = 0.25 give a period of 48 samples, split into parts of 12 and
    // 36.
    partLengths_[0] = period * w;
    partLengths_[1] = period * (1.0 - w);

    double t = nextEdge_;
    while (t < B) {
        const uint8_t next = half_ ^ 1;
        addImpulse(uni, t, 1.0);
        // The unipolar signal gets +1 at both edges; here the level difference changes sign from
        // one edge to the next.
        addImpulse(bi, t, levels_[half_] - levels_[next]);
        half_ = next;
        t += partLengths_[next];
    }
    nextEdge_ = t - B;

    // Must follow the edge loop, which may still write beyond B. The tails are saved before the
    // amplitude is applied, so the next block scales them with its own.
    std::copy(uni + B, uni + B + kTaps, carry_.get());
    std::copy(bi + B, bi + B + kTaps, carry_.get() + kTaps);

    const Sample* amplitude = in(Amplitude);
    for (uint32_t i = 0; i < B; ++i) {
        uniOut[i] = static_cast<Sample>(amplitude[i] * uni[i]);
        biOut[i] = static_cast<Sample>(amplitude[i] * bi[i]);
    }
}

void BLITGenerator::stop()
{
    DeclaredNodlet::stop();
}

} // namespace tarvik
