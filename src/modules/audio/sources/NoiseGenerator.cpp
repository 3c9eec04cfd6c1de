/*
 * Fills blocks or single steps with random samples of one of three colours, either a fresh value
 * per sample or a held one renewed by a trigger. Block and step processing both draw through next,
 * which advances only the requested colour's state, so a colour left and chosen again goes on from
 * where it stood. The pink state exists only after initialize and takes its randomness from a seed
 * shared across the process; the other two colours use the module's own generator.
 */
#include "modules/audio/sources/NoiseGenerator.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdlib>

namespace tarvik {

namespace {

std::atomic<uint64_t> pinkSeed{22222};

// One step of the shared generator; the new seed, made atomically so that
// modules on different workers never lose a step.
uint64_t advancePinkSeed()
{
    uint64_t seed = pinkSeed.load(std::memory_order_relaxed);
    uint64_t next;
    do {
        // Unsigned arithmetic wraps at 64 bits. A failed exchange puts the current seed into seed,
        // so the next round steps from that value.
        next = seed * 196314165ull + 907633515ull;
    } while (!pinkSeed.compare_exchange_weak(seed, next, std::memory_order_relaxed));
    return next;
}

double bipolar(int32_t draw)
{
    // Maps a draw of 0 to -1 and 1073741824 (2^30) to 0.
    return static_cast<float>(draw * 9.313225750491594e-10 - 1.0);
}

double unipolar(int32_t draw)
{
    return static_cast<float>(draw * 4.656612875245797e-10);
}

} // namespace

void NoiseGenerator::resetPinkSeed(uint64_t seed)
{
    pinkSeed.store(seed, std::memory_order_relaxed);
}

// Delegating lets one rand() draw serve both as generator seed and as the first "last" value of HP
// Tri.
NoiseGenerator::NoiseGenerator(int32_t mode) : NoiseGenerator(mode, std::rand()) {}

NoiseGenerator::NoiseGenerator(int32_t mode, int32_t firstDraw)
    : triggerMode_(mode == 1 ? 1 : 0),
      lastUniform_(unipolar(firstDraw)),
      random_(std::make_unique<UniformRandom>(static_cast<unsigned>(firstDraw)))
{
    declare(typeIdFor(kTypeIds, triggerMode_ != 0), "Noise").addFlags(FlagStepByStep);
    if (triggerMode_)
        pins(SignalSample, {"Change value trigger"}, {""});
    else
        pins(SignalSample, 0, 1);
    param(NoiseType, "Noise Type").choices({"White", "Pink", "HP Tri"});
}

NoiseGenerator::~NoiseGenerator() = default;

void NoiseGenerator::initialize()
{
    if (!pink_)
        pink_ = std::make_unique<PinkState>();
}

int32_t NoiseGenerator::type() const
{
    return std::clamp(param(NoiseType).choice(), 0, 2);
}

double NoiseGenerator::nextWhite()
{
    return bipolar(random_->next());
}

double NoiseGenerator::nextPink()
{
    PinkState& s = *pink_;
    // The index wraps after 65535 to 0, which has no set bit and so renews no row. Otherwise its
    // lowest set bit picks the row: index 12 (binary 1100) renews row 2. Low rows change often,
    // high ones rarely.
    s.index = (s.index + 1) & s.indexMask;
    if (s.index != 0) {
        const int n = std::countr_zero(s.index);
        s.runningSum -= s.rows[n];
        const int64_t r = static_cast<int64_t>(advancePinkSeed()) >> 40;
        s.runningSum += r;
        s.rows[n] = r;
    }
    // The shift keeps the top 24 bits as a signed number. Sixteen rows plus this draw make 17
    // values of at most 2^23 in size, which scale brings to [-1, 1] before the gain of 1.6.
    const int64_t r = static_cast<int64_t>(advancePinkSeed()) >> 40;
    return (1.6 * s.scale) * static_cast<double>(s.runningSum + r);
}

double NoiseGenerator::nextHPTri()
{
    previousUniform_ = lastUniform_;
    lastUniform_ = unipolar(random_->next());
    // e1_ and e2_ hold the last two differences with their sign turned, so this is 0.25 * (d0 - 2
    // d1 + d2).
    const double value = 0.25 * (lastUniform_ - previousUniform_ - e2_ + 2.0 * e1_);
    e2_ = e1_;
    e1_ = previousUniform_ - lastUniform_;
    return value;
}

double NoiseGenerator::next(int32_t type)
{
    switch (type) {
    case Pink:
        return pink_ ? nextPink() : 0.0;
    case HPTri:
        return nextHPTri();
    default:
        return nextWhite();
    }
}

void NoiseGenerator::process()
{
    const int32_t t = type();
    Sample* y = out(Output);
    const uint32_t n = blockSize();
    if (!triggerMode_) {
        for (uint32_t i = 0; i < n; ++i)
            y[i] = static_cast<Sample>(next(t));
        return;
    }
    const Sample* trigger = in(Trigger);
    for (uint32_t i = 0; i < n; ++i) {
        if (trigger[i] == Sample(1))
            held_ = next(t);
        y[i] = static_cast<Sample>(held_);
    }
}

void NoiseGenerator::processSample()
{
    if (!triggerMode_) {
        stepOut(Output) = static_cast<Sample>(next(type()));
        return;
    }
    if (stepIn(Trigger) == Sample(1))
        held_ = next(type());
    stepOut(Output) = static_cast<Sample>(held_);
}

} // namespace tarvik
