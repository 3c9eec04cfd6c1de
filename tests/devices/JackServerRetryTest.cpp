// The retry of a JACK client a listening server did not take: asked again
// only while a server listens, never past the number of tries.
#include "devices/audio/JackServerRetry.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace tarvik::test {
namespace {

struct RetryCase {
    const char* what;
    int takenAtCall;     // the open that succeeds (0: none)
    int listeningCalls;  // how many asks of listens answer true
    int tries;
    bool taken;
    int opens;
};

class JackServerRetryCases : public ::testing::TestWithParam<RetryCase> {};

TEST_P(JackServerRetryCases, OpensAsOftenAsTheServerListens)
{
    const RetryCase& c = GetParam();
    LogCapture log;
    int opens = 0;
    int asks = 0;
    const bool taken = JackServerRetry::run(
        [&] { return ++opens == c.takenAtCall; }, [&] { return ++asks <= c.listeningCalls; }, c.tries,
        std::chrono::milliseconds(0));
    EXPECT_EQ(taken, c.taken) << c.what;
    EXPECT_EQ(opens, c.opens) << c.what;
    EXPECT_EQ(log.contains("did not take the client"), c.opens > 1) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JackServerRetryCases,
    ::testing::Values(RetryCase{"taken at once", 1, 99, 20, true, 1},
                      RetryCase{"no server listens", 0, 0, 20, false, 1},
                      RetryCase{"taken at the third try", 3, 99, 20, true, 3},
                      RetryCase{"never taken", 0, 99, 5, false, 5},
                      RetryCase{"the server goes away", 0, 2, 20, false, 3}));

} // namespace
} // namespace tarvik::test
