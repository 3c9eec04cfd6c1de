/*
 * Exercises a bounded event ring, first when it overflows on one thread, then with four producers
 * and one consumer. Each event carries its producer and sequence number as text, which lets the
 * receiving side check content and order.
 */
#include "engine/queues/InstanceEventQueue.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <thread>
#include <vector>

namespace tarvik {
namespace {

InstanceEvent numbered(uint32_t kind, int producer, int n)
{
    InstanceEvent e;
    e.kind = kind;
    char text[32];
    std::snprintf(text, sizeof text, "%d %d", producer, n);
    e.setText(text);
    return e;
}

TEST(InstanceEventQueueTest, FullRingDropsAndCountsThenRecovers)
{
    InstanceEventQueue q(4);
    EXPECT_EQ(q.capacity(), 4u);
    for (int i = 0; i < 6; ++i)
        q.push(numbered(5, 0, i), InstanceEventQueue::LogPosted);
    // Events 0 to 3 fill the ring and 4 and 5 are refused, so the oldest survive. Taking the count
    // also resets it.
    EXPECT_EQ(q.takeDropped(), 2u);
    EXPECT_EQ(q.takeDropped(), 0u);

    InstanceEvent e;
    InstanceEventQueue::Note note;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(q.pop(e, note));
        EXPECT_STREQ(e.text, numbered(5, 0, i).text);
        EXPECT_EQ(note, InstanceEventQueue::LogPosted);
    }
    EXPECT_FALSE(q.pop(e, note));
    EXPECT_TRUE(q.push(numbered(6, 0, 9)));
    ASSERT_TRUE(q.pop(e, note));
    EXPECT_EQ(e.kind, 6u);
}

TEST(InstanceEventQueueTest, ManyProducersKeepEachProducersOrderAndLoseNothing)
{
    constexpr int kProducers = 4;
    constexpr int kEach = 5000;
    InstanceEventQueue q(64);
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
        producers.emplace_back([&q, p] {
            for (int i = 0; i < kEach; ++i)
                while (!q.push(numbered(p, p, i)))
                    std::this_thread::yield();
        });
    std::vector<int> next(kProducers, 0);
    int received = 0;
    InstanceEvent e;
    InstanceEventQueue::Note note;
    while (received < kProducers * kEach) {
        if (!q.pop(e, note)) {
            std::this_thread::yield();
            continue;
        }
        int producer = -1, n = -1;
        ASSERT_EQ(std::sscanf(e.text, "%d %d", &producer, &n), 2);
        ASSERT_EQ(int(e.kind), producer);
        // Producers may interleave freely; just the numbers of one producer must arrive without
        // gap, repeat or swap.
        ASSERT_EQ(n, next[producer]) << "producer " << producer;
        ++next[producer];
        ++received;
    }
    for (std::thread& t : producers)
        t.join();
    EXPECT_FALSE(q.pop(e, note));
}

} // namespace
} // namespace tarvik
