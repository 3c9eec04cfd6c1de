#include "model/parameters/Parameter.h"
#include "modules/generators/Clocks.h"
#include "modules/generators/ToneGenerator.h"
#include "modules/math/Constant.h"
#include "modules/param/lists/ListTestSupport.h"
#include "modules/param/lists/NodletValueList.h"
#include "support/LogCapture.h"
#include "support/PatchHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tarvik {
namespace value_list_render_test {

using test::CaptureSink;
using test::PatchHost;

// Upward zero crossings per second over samples [from, to).
double frequencyOver(const std::vector<Sample>& s, size_t from, size_t to, double rate)
{
    size_t crossings = 0, first = 0, last = 0;
    for (size_t i = from + 1; i < to; ++i)
        if (s[i - 1] < 0 && s[i] >= 0) {
            if (crossings == 0)
                first = i;
            last = i;
            ++crossings;
        }
    return crossings < 2 ? 0.0 : (crossings - 1) * rate / double(last - first);
}

// A patch as a user builds it: a trigger clock every 12000 samples steps a
// value list 220;440;880 whose value is an oscillator's frequency (level 0.5), rendered
// offline for two seconds. The frequency moves on at each clock tick, on
// its sample, and wraps back to the first entry.
TEST(ValueListRender, ClockSteppedListSequencesAnOscillator)
{
    constexpr int kRate = 48000;
    constexpr size_t kStep = 12000;
    test::LogCapture quiet;
    PatchHost host(kRate, 64);
    auto& length = host.add(new Constant);
    auto& level = host.add(new Constant);
    auto& clock = host.add(new TriggerClock);
    auto& list = host.add(new NodletValueList(false, 0));
    auto& osc = host.add(new ToneGenerator);
    auto& tone = host.add(new CaptureSink(1, 3 * kRate));
    auto& steps = host.add(new CaptureSink(1, 3 * kRate));
    PatchHost::setAndTell(length, Constant::Value, double(kStep));
    PatchHost::setAndTell(level, Constant::Value, 0.5);
    PatchHost::setAndTell(clock, SampleClock::Activate, 1);
    list_test::setText(list, NodletValueList::Values, "220;440;880");
    ASSERT_TRUE(host.link(length, 0, clock, SampleClock::Length));
    ASSERT_TRUE(host.link(clock, 0, list, NodletValueList::Next));
    ASSERT_TRUE(host.link(list, 0, osc, ToneGenerator::Frequency));
    ASSERT_TRUE(host.link(level, 0, osc, ToneGenerator::Amplitude));
    ASSERT_TRUE(host.link(osc, 0, tone, 0));
    ASSERT_TRUE(host.link(list, 0, steps, 0));
    ASSERT_TRUE(host.renderOffline(2 * kRate));
    const std::vector<Sample>& f = steps.recorded();
    ASSERT_GE(f.size(), size_t(2 * kRate));

    std::vector<size_t> changes;
    for (size_t i = 1; i < size_t(2 * kRate); ++i)
        if (f[i] != f[i - 1])
            changes.push_back(i);
    ASSERT_GE(changes.size(), 6u);
    for (size_t k = 1; k < changes.size(); ++k)
        EXPECT_EQ(changes[k] - changes[k - 1], kStep) << k;
    const double expected[] = {220, 440, 880};
    EXPECT_EQ(f[0], 220);
    // Change k moves from entry k % 3 to the next, wrapping after 880.
    for (size_t k = 0; k + 1 < changes.size(); ++k) {
        const double hz = expected[(k + 1) % 3];
        EXPECT_EQ(f[changes[k]], hz) << k;
        EXPECT_NEAR(frequencyOver(tone.recorded(), changes[k] + 200, changes[k + 1], kRate), hz, hz * 0.01) << k;
    }
}

} // namespace value_list_render_test
} // namespace tarvik
