/*
 * Fills the shared colour, event and waveform tables in a single pass at start-up. The colours
 * come from note frequencies, and each wave shape is generated twice by fillShape, once into the
 * small table with its steps and once into its section of the large one. The done flag is set last
 * and turns later calls into no-ops; it is a plain bool, so filling has to finish before other
 * threads read.
 */
#include "model/tables/SharedTables.h"

#include "util/WavelengthColour.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace tarvik {

namespace {

bool done = false;

double noteFrequency(int note)
{
    return 8.175798915643709 * std::pow(2.0, note / 12.0);
}

float noise()
{
    // Maps 0 to -1 and 2147483647 to 1, so the full range relies on a C library whose RAND_MAX is
    // that value.
    return float(double(rand()) * 2.0 / 2147483647.0 - 1.0);
}

// Fills one table of size n (a power of two, n >= 4) of the given shape.
template <typename Put>
void fillShape(SharedTables::WaveShape shape, int n, Put put)
{
    const int quarter = n / 4;
    const int half = n / 2;
    switch (shape) {
    case SharedTables::Sine:
        for (int i = 0; i < n; ++i)
            put(i, float(std::sin(2.0 * M_PI * i / n)));
        break;
    case SharedTables::Triangle: {
        // The step is a power of two, so the sums are exact. With n = 512 it is 1/128: the value
        // reaches 1 at entry 128, falls to 1/128 at entry 255, and the second half is the first
        // one negated.
        const float step = 1.0f / float(quarter);
        float value = 0.0f;
        std::vector<float> first(static_cast<size_t>(half));
        for (int i = 0; i <= quarter; ++i, value += step)
            first[size_t(i)] = value;
        value = 1.0f;
        for (int i = quarter + 1; i < half; ++i) {
            value -= step;
            first[size_t(i)] = value;
        }
        for (int i = 0; i < half; ++i) {
            put(i, first[size_t(i)]);
            put(half + i, -first[size_t(i)]);
        }
        break;
    }
    case SharedTables::FallingSaw: {
        // With n = 512 the step is 1/256: the saw starts at 1, crosses 0 at entry 256 and ends at
        // -255/256, one step short of -1.
        const float step = 1.0f / float(half);
        float value = 1.0f;
        for (int i = 0; i < n; ++i, value -= step)
            put(i, value);
        break;
    }
    case SharedTables::Square:
        for (int i = 0; i < n; ++i)
            put(i, i < half ? 1.0f : -1.0f);
        break;
    case SharedTables::Noise:
        for (int i = 0; i < n; ++i)
            put(i, noise());
        break;
    case SharedTables::RisingRamp: {
        double value = 0.0;
        for (int i = 0; i < n; ++i, value += 1.0 / n)
            put(i, float(value));
        break;
    }
    }
}

} // namespace

bool SharedTables::filled()
{
    return done;
}

void SharedTables::fill()
{
    if (done)
        return;
    // Notes 66..77 spread the visible spectrum from red to violet; every
    // other note takes the colour of its pitch class there.
    for (int n = 66; n <= 77; ++n)
        PWavelengthToRGB(noteColours[n], 272659.6521824831 / noteFrequency(n));
    for (int n = 0; n < kNotes; ++n) {
        if (n >= 66 && n <= 77)
            continue;
        // The added 12 lifts the negative remainder of notes below 66. Note 60 gives -6, then 6,
        // and so copies note 72, the same pitch class.
        const int source = 66 + ((n - 66) % 12 + 12) % 12;
        std::memcpy(noteColours[n], noteColours[source], sizeof noteColours[n]);
    }
    allNotesOffEvents.clear();
    for (int channel = 0; channel < 16; ++channel)
        for (uint8_t controller : {uint8_t(123), uint8_t(120)}) {
            MIDIEvent event;
            event.status = uint8_t(0xB0 + channel);
            event.data1 = controller;
            allNotesOffEvents.push_back(event);
        }
    // The small noise table is drawn before the large one.
    for (int shape = 0; shape < kShapes; ++shape) {
        auto& table = smallWaveTables[size_t(shape)];
        fillShape(WaveShape(shape), kSmallSize, [&](int i, float v) { table[size_t(i)].value = v; });
        // A second loop, because a step needs the next value already in place; entry 511 wraps to
        // entry 0. Noise gets step 0, so adding a fraction of the step leaves its value unchanged.
        for (int i = 0; i < kSmallSize; ++i)
            table[size_t(i)].step = shape == Noise ? 0.0f : table[size_t((i + 1) % kSmallSize)].value - table[size_t(i)].value;
    }
    largeWaveTables.assign(size_t(kShapes) * kLargeSize, 0.0f);
    for (int shape = 0; shape < kShapes; ++shape) {
        // The shapes lie one after another: Square, shape 3, starts at value 196608.
        float* table = largeWaveTables.data() + shape * kLargeSize;
        fillShape(WaveShape(shape), kLargeSize, [&](int i, float v) { table[i] = v; });
    }
    done = true;
}

} // namespace tarvik
