// The close of a JACK stream while its block is still running: the JACK
// library stops the client's threads by cancelling them, which must not end
// the program however far the thread has come.
#include "devices/audio/JackStream.h"
#include "devices/jack/PrivateJackServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include <unistd.h>

namespace tarvik::test {
namespace {

using Clock = std::chrono::steady_clock;

std::atomic<bool> slowNext{false};
std::atomic<bool> inSlowBlock{false};
std::atomic<bool> slowBlockDone{false};

// A block that takes longer than the close waits for it (a plug-in stuck
// for a while), in a frame that lets no exception through.
[[gnu::noinline]] void slowBlock(float* output, unsigned long frames) noexcept
{
    inSlowBlock.store(true);
    const auto until = Clock::now() + std::chrono::milliseconds(3 * JackStream::kStopWaitMs);
    while (Clock::now() < until)
        std::atomic_signal_fence(std::memory_order_seq_cst);
    std::fill(output, output + frames, 0.0f);
    slowBlockDone.store(true);
}

int block(const float*, float* output, unsigned long frames, void*)
{
    if (slowNext.exchange(false))
        slowBlock(output, frames);
    else
        std::fill(output, output + frames, 0.0f);
    return 0;
}

template <class F>
bool waitFor(F done, std::chrono::milliseconds limit)
{
    const auto until = Clock::now() + limit;
    while (!done() && Clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return done();
}

// On a server of its own that, as a user's, does not wait for a late client.
class StreamCloseTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server_.start()) << "jackd did not start on " << name_; }

    const std::string name_ = "nodlet-close-" + std::to_string(::getpid());
    const std::string clientName_ = "Nodlet-close-" + std::to_string(::getpid());
    PrivateJackServer server_{name_, 48000, false};
};

TEST_F(StreamCloseTest, AStreamClosedWhileItsBlockStillRunsLetsTheBlockFinish)
{
    auto stream = std::make_unique<JackStream>();
    std::string error;
    ASSERT_TRUE(stream->open(clientName_, 0, 1, 256, &block, nullptr, error)) << error;
    ASSERT_TRUE(stream->start(256, error)) << error;
    slowNext.store(true);
    ASSERT_TRUE(waitFor([] { return inSlowBlock.load(); }, std::chrono::seconds(10)));
    // The close gives up on the block after a while and hands the client
    // to its helper, which deactivates it while the block still runs.
    JackStream::close(std::move(stream));
    EXPECT_TRUE(waitFor([] { return slowBlockDone.load(); }, std::chrono::seconds(10)));
    // The helper closes the client once the block has returned.
    EXPECT_TRUE(waitFor([&] { return !JackStream::hasClient(clientName_ + "-observer", clientName_); },
                        std::chrono::seconds(10)));
}

} // namespace
} // namespace tarvik::test
