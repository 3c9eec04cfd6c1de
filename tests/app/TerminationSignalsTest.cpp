// SIGINT and SIGTERM noted for the GUI thread: every signal counts, also
// when several land before it looks (a slow machine), so that two Ctrl-C
// mean a second request there as they do on a fast one.
#include "app/TerminationSignals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

#include <poll.h>

namespace tarvik {
namespace {

bool pipeReadable()
{
    pollfd watched{TerminationSignals::readFd(), POLLIN, 0};
    return ::poll(&watched, 1, 0) == 1;
}

TEST(TerminationSignals, EverySignalCountsAlsoWhenSeveralWaitTogether)
{
    TerminationSignals::install();
    ASSERT_GE(TerminationSignals::readFd(), 0);
    int count = -1;
    TerminationSignals::take(&count);

    struct Case {
        const char* what;
        std::vector<int> sent;
        int signal;
        int count;
    };
    const Case cases[] = {
        {"nothing", {}, 0, 0},
        {"one SIGTERM", {SIGTERM}, SIGTERM, 1},
        {"two SIGINT before a look", {SIGINT, SIGINT}, SIGINT, 2},
        {"SIGINT then SIGTERM", {SIGINT, SIGTERM}, SIGTERM, 2},
    };
    for (const Case& c : cases) {
        for (int signal : c.sent)
            ASSERT_EQ(std::raise(signal), 0);
        EXPECT_EQ(pipeReadable(), !c.sent.empty()) << c.what;
        EXPECT_EQ(TerminationSignals::take(&count), c.signal) << c.what;
        EXPECT_EQ(count, c.count) << c.what;
        EXPECT_FALSE(pipeReadable()) << c.what;
        EXPECT_EQ(TerminationSignals::take(&count), 0) << c.what << ", taken twice";
        EXPECT_EQ(count, 0) << c.what << ", taken twice";
    }
}

} // namespace
} // namespace tarvik
