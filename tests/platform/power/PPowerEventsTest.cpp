#include "platform/power/PPowerEvents.h"

#include <gtest/gtest.h>

#include <thread>

namespace tarvik {
namespace {

TEST(PPowerEvents, DeliversPostedMessagesInOrderOnDispatch)
{
    auto backend = std::make_unique<PPowerEvents::InProcess>();
    PPowerEvents::InProcess* posts = backend.get();
    std::vector<uint32_t> seen;
    PPowerEvents events;
    EXPECT_FALSE(events.start(nullptr, [&](uint32_t m) { seen.push_back(m); }));
    ASSERT_TRUE(events.start(std::move(backend), [&](uint32_t m) { seen.push_back(m); }));

    std::thread([&] {
        posts->post(PPowerEvents::CanSystemSleep);
        posts->post(PPowerEvents::SystemWillSleep);
    }).join();
    EXPECT_TRUE(seen.empty());
    events.dispatch();
    posts->post(PPowerEvents::SystemHasPoweredOn);
    events.dispatch();
    events.dispatch();
    EXPECT_EQ(seen, (std::vector<uint32_t>{0xE0000270, 0xE0000280, 0xE0000300}));

    events.stop();
    EXPECT_FALSE(events.started());
    events.dispatch();
    EXPECT_EQ(seen.size(), 3u);
}

TEST(PPowerEvents, TheSystemBackEndIsOptional)
{
    // Without a system bus there is none; with one, polling never blocks.
    if (auto backend = PPowerEvents::logind()) {
        std::vector<uint32_t> out;
        backend->poll(out);
        EXPECT_TRUE(out.empty());
    }
}

} // namespace
} // namespace tarvik
