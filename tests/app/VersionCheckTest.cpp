/*
 * Checks the version check in two layers: messageFor turns a reply into the text to show without
 * any network, while check and feedbackFor fetch the reply from a loopback HTTP server. On a
 * failed transfer check returns an empty text and only logs, whereas feedbackFor puts the outcome
 * into words for the user. Replies are registered by path before the request is made.
 */
#include "app/about/VersionCheck.h"
#include "support/LogCapture.h"
#include "support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

namespace tarvik {
namespace {

using test::LogCapture;
using test::LoopbackHttpServer;

constexpr const char* kPath = "/versions/nodletosx";

// Starts from the program's own options and replaces three of them, so the others are tested as
// the program uses them. The total of one second is what ends the stalled transfer below.
HttpTransfer::Options quick()
{
    HttpTransfer::Options options = VersionCheck::defaultOptions();
    options.connectTimeoutSeconds = 2;
    options.totalTimeoutSeconds = 1;
    options.proxy = "none";
    return options;
}

std::string serverOf(const LoopbackHttpServer& server)
{
    // Cuts the path off the end of the URL, leaving scheme, host and port, because the code under
    // test appends the path itself.
    const std::string url = server.url(kPath);
    return url.substr(0, url.size() - std::string(kPath).size());
}

TEST(VersionCheck, ComparesTheRepliedVersionWithTheRunningOne)
{
    const std::string head = "Version Check\n";
    // The running version is 0.9766. In "0.98" the minor part is 98, less than 9766, so the
    // running version counts as unreleased; "1.0" is newer through its major part although its
    // minor part is smaller. A minor part too long for an integer must still come out as newer. A
    // line end in the reply stays in the message, and a reply without a version gives an empty
    // text.
    struct Case {
        const char* reply;
        std::string message;
    } cases[] = {
        {"0.9766", head + "This is the latest version"},
        {"0.9766\n", head + "This is the latest version"},
        {"0.9767\n", head + "New version available : 0.9767\n"},
        {"1.0", head + "New version available : 1.0"},
        {"0.9700", head + "This is an unreleased version!"},
        // The minor part is one number, not compared digit by digit.
        {"0.98", head + "This is an unreleased version!"},
        {"0.99999999999999999999999", head + "New version available : 0.99999999999999999999999"},
        // Unreadable numbers count as 0; only the minor part then decides.
        {"v.9766", head + "This is the latest version"},
        {" +0.9766beta", head + "This is the latest version"},
        {"-1.9766", head + "New version available : -1.9766"},
        {"", ""},
        {"<html>no version</html>", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        EXPECT_EQ(VersionCheck::messageFor(c.reply), c.message);
    }
}

TEST(VersionCheck, AsksTheConfiguredServerAndTellsTheReply)
{
    LoopbackHttpServer server;
    server.replies[kPath] = {200, "0.9767\n", "", 0, false};
    LogCapture log;
    // The slash at the end of the server address must not double the one that begins the path, or
    // the registered reply would not be found.
    EXPECT_EQ(VersionCheck::check(serverOf(server) + "/", quick()), "Version Check\nNew version available : 0.9767\n");
    EXPECT_EQ(server.requests, 1);
    EXPECT_TRUE(log.errors().empty());

    // No server set: no request at all.
    EXPECT_EQ(VersionCheck::check("", quick()), "");
    // An address of nothing but slashes counts as no server.
    EXPECT_EQ(VersionCheck::addressFor("///"), "");
    EXPECT_EQ(server.requests, 1);
}

TEST(VersionCheck, FailedTransfersOnlyLog)
{
    LoopbackHttpServer server;
    server.replies["/missing/versions/nodletosx"] = {404, "0.9767", "", 0, false};
    server.replies["/cut/versions/nodletosx"] = {200, "0.97", "", 100, false};
    server.replies["/slow/versions/nodletosx"] = {200, "", "", 100, true};
    server.replies["/big/versions/nodletosx"] = {200, "0.9767" + std::string(100 * 1024, ' '), "", 0, false};
    // The codes are libcurl's: 18 for a transfer that ended early, 28 for a timeout, 63 for a
    // reply over the size limit. Three of the replies begin with a readable version number, which
    // must not be used once the transfer has failed.
    struct Case {
        std::string server;
        const char* logged;
    } cases[] = {
        {serverOf(server) + "/missing", "VersionCheck - HTTP status 404"},
        {serverOf(server) + "/cut", "VersionCheck - CURLCode: 18"},
        {serverOf(server) + "/slow", "VersionCheck - CURLCode: 28"},
        {serverOf(server) + "/big", "VersionCheck - CURLCode: 63"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server);
        // A new capture for each row, so that exactly one error line is counted per failed
        // transfer.
        LogCapture log;
        EXPECT_EQ(VersionCheck::check(c.server, quick()), "");
        ASSERT_EQ(log.errors().size(), 1u);
        // Only the beginning is compared, since more text may follow the code.
        EXPECT_EQ(log.errors()[0].rfind(c.logged, 0), 0u) << log.errors()[0];
    }

    // Nobody listening: one line with libcurl's code and nothing else.
    std::string closed;
    {
        // A server that is started and gone again at the end of the block leaves an address where
        // connecting is refused, without a fixed port number in the test.
        LoopbackHttpServer gone;
        closed = serverOf(gone);
    }
    LogCapture log;
    EXPECT_EQ(VersionCheck::check(closed, quick()), "");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text, "VersionCheck - CURLCode: 7");
}

TEST(VersionCheck, TheMenuCommandAlwaysSaysWhatHappened)
{
    LoopbackHttpServer server;
    server.replies[kPath] = {200, "0.9766", "", 0, false};
    server.replies["/html/versions/nodletosx"] = {200, "<html>none</html>", "", 0, false};
    std::string closed;
    {
        LoopbackHttpServer gone;
        closed = serverOf(gone);
    }
    // Nothing reads this capture; the sentence given to the user is what counts here.
    LogCapture quiet;
    const std::string head = "Version Check\n";
    // An empty server, an unreachable one and an answer without a version would all give an empty
    // text from check; here each has its own sentence. The last two name the full address with its
    // path, so the user sees what was asked.
    const struct {
        std::string server;
        std::string said;
    } cases[] = {
        {serverOf(server), head + "This is the latest version"},
        {"", head + "No address for the version check is set in the preferences"},
        {closed, head + "Could not reach " + closed + "/versions/nodletosx"},
        {serverOf(server) + "/html", head + "The answer names no version : " + serverOf(server) +
                                         "/html/versions/nodletosx"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VersionCheck::feedbackFor(c.server, quick()), c.said) << c.server;
}

} // namespace
} // namespace tarvik
