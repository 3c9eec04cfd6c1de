#include "modules/sequencer/StepSchedule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace tarvik {
namespace {

size_t searched(const StepSchedule& s, double position)
{
    const auto& e = s.entries();
    return static_cast<size_t>(
        std::lower_bound(e.begin(), e.end(), position, [](const ScheduledNote& n, double p) { return n.position < p; }) -
        e.begin());
}

// The look-up takes a hint (the caller's last answer, or any other);
// whatever order the positions come in (forward in small and large steps,
// on equal positions, back, past the end, after a rebuild) it answers what
// a search of the whole cycle does.
TEST(StepSchedule, FirstAtOrAfterAnswersAsAWholeSearchInAnyOrder)
{
    StepSequenceBank bank;
    // Chords on shared steps give runs of equal positions.
    for (int32_t step = 0; step < 32; step += 2)
        for (int32_t note = 60; note < 66; ++note)
            bank.setCell(0, step, note, int8_t(100));
    std::array<int32_t, 16> sequences;
    sequences.fill(-1);
    sequences[0] = 0;
    sequences[3] = 0;
    StepSchedule s;
    s.build(bank, sequences, 32, 0.001);
    ASSERT_GT(s.entries().size(), 100u);

    std::vector<double> positions;
    for (double p = 0; p < 4.2; p += 0.0101)
        positions.push_back(p);
    for (double p : {0.25, 0.25, 0.0, 3.9, 1.0, 1.0 - 0.001, 1.5, 100.0, 0.5, -1.0, 2.0})
        positions.push_back(p);
    for (double p = 0; p < 4.2; p += 0.125)   // on the steps themselves
        positions.push_back(p);
    auto check = [&s](const std::vector<double>& at) {
        size_t last = 0;
        const size_t n = s.entries().size();
        for (double p : at) {
            const size_t want = searched(s, p);
            ASSERT_EQ(s.firstAtOrAfter(p), want) << "at " << p;
            for (size_t hint : {last, last + 1, size_t(0), n, n + 3})
                ASSERT_EQ(s.firstAtOrAfter(p, hint), want) << "at " << p << ", hint " << hint;
            last = want;
        }
    };
    check(positions);

    sequences[3] = -1;
    s.build(bank, sequences, 16, 0.001);
    check({1.9, 0.0, 0.124, 0.125, 2.5});
    s.clear();
    EXPECT_EQ(s.firstAtOrAfter(1.0, 7), 0u);
}

} // namespace
} // namespace tarvik
