#include "document/catalog/CatalogException.h"
#include "document/catalog/CatalogSerializer.h"
#include "document/catalog/DownloadJob.h"
#include "document/catalog/DownloadListener.h"
#include "document/catalog/HttpTransfer.h"
#include "support/LoopbackHttpServer.h"
#include "platform/folders/Folders.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tarvik {
namespace {

using test::LoopbackHttpServer;
using test::ScratchFolder;

HttpTransfer::Options quick()
{
    HttpTransfer::Options options;
    options.connectTimeoutSeconds = 2;
    options.totalTimeoutSeconds = 1;
    options.proxy = "none";
    return options;
}

size_t filesIn(const std::string& folder)
{
    size_t n = 0;
    for ([[maybe_unused]] const auto& item : std::filesystem::directory_iterator(folder))
        ++n;
    return n;
}

TEST(HttpTransfer, OnlyAWholeAnswerWithStatus200Succeeds)
{
    LoopbackHttpServer server;
    server.replies["/ok"] = {200, "the body", "", 0, false};
    server.replies["/moved"] = {302, "", server.url("/ok"), 0, false};
    server.replies["/tofile"] = {302, "", "file:///etc/hostname", 0, false};
    server.replies["/error"] = {500, "oops", "", 0, false};
    server.replies["/cut"] = {200, "0123456789", "", 1000, false};
    server.replies["/slow"] = {200, "", "", 100, true};
    struct Case {
        const char* path;
        bool ok;
        const char* body;
    } cases[] = {
        {"/ok", true, "the body"},  {"/moved", true, "the body"}, {"/tofile", false, ""}, {"/missing", false, ""},
        {"/error", false, ""},      {"/cut", false, ""},          {"/slow", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string body = "stale";
        const HttpTransfer::Result result = HttpTransfer::fetch(server.url(c.path), body, quick());
        EXPECT_EQ(result.ok, c.ok) << result.error;
        EXPECT_EQ(body, c.body);
        EXPECT_EQ(result.error.empty(), c.ok);
    }
    std::string body;
    EXPECT_EQ(HttpTransfer::fetch(server.url("/missing"), body, quick()).error,
              "The server answered with status 404");

    HttpTransfer::Options small = quick();
    small.maxBytes = 4;
    EXPECT_FALSE(HttpTransfer::fetch(server.url("/ok"), body, small).ok);
    EXPECT_FALSE(HttpTransfer::fetch("ftp://127.0.0.1/x", body, quick()).ok);
}

TEST(HttpTransfer, FailedFileDownloadsLeaveTheTargetAsItWas)
{
    LoopbackHttpServer server;
    server.replies["/g.ngrp"] = {200, "<new/>", "", 0, false};
    server.replies["/cut.ngrp"] = {200, "<partial", "", 5000, false};
    ScratchFolder folder;
    const std::string target = folder.write("groups/g.ngrp", "<installed/>");
    for (const char* path : {"/cut.ngrp", "/missing.ngrp", "/slow"}) {
        SCOPED_TRACE(path);
        if (std::string(path) == "/slow")
            server.replies["/slow"] = {200, "<a", "", 100, true};
        EXPECT_FALSE(HttpTransfer::fetchToFile(server.url(path), target, quick()).ok);
        EXPECT_EQ(test::readFile(target), "<installed/>");
        EXPECT_EQ(filesIn(folder / "groups"), 1u);
    }
    const HttpTransfer::Result result = HttpTransfer::fetchToFile(server.url("/g.ngrp"), target, quick());
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_EQ(test::readFile(target), "<new/>");
    EXPECT_EQ(filesIn(folder / "groups"), 1u);

    const std::string local = folder.write("catalog.xml", "<Catalog><CatalogEntry name=\"L\"/></Catalog>");
    std::string body;
    EXPECT_TRUE(HttpTransfer::fetch(PFileURLFromPath(local), body, quick()).ok);
    EXPECT_EQ(body, test::readFile(local));
    EXPECT_FALSE(HttpTransfer::fetch(PFileURLFromPath(folder / "none.xml"), body, quick()).ok);
}

TEST(HttpTransfer, RemoteCataloguesThrowWhenTheTransferFails)
{
    LoopbackHttpServer server;
    server.replies["/catalog.xml"] = {200, CatalogSerializer::text({CatalogEntry("E", "t.e", "", "", "", "e.ngrp", "",
                                                                                  1, 2, 0, 9)}),
                                      "", 0, false};
    server.replies["/empty.xml"] = {200, "", "", 0, false};
    std::vector<CatalogEntry> catalogue;
    CatalogSerializer::load(server.url("/catalog.xml"), catalogue, true);
    ASSERT_EQ(catalogue.size(), 1u);
    EXPECT_EQ(catalogue[0].versionMinor, 2u);
    CatalogSerializer::load(server.url("/empty.xml"), catalogue, true);
    EXPECT_EQ(catalogue.size(), 1u);
    EXPECT_THROW(CatalogSerializer::load(server.url("/nothing.xml"), catalogue, true), CatalogException);
    EXPECT_EQ(catalogue.size(), 1u);
}

TEST(DownloadJob, RunsOffTheCallingThreadAndCanBeCancelled)
{
    struct Listener : DownloadListener {
        bool downloadProgress(int64_t received, int64_t) override
        {
            calls++;
            last = received;
            return !cancelNow;
        }
        void downloadFinished(bool ok, const std::string& error) override
        {
            finished = ok;
            why = error;
            caller = std::this_thread::get_id();
        }
        std::atomic<int> calls{0};
        std::atomic<int64_t> last{0};
        std::atomic<bool> cancelNow{false};
        bool finished = false;
        std::string why;
        std::thread::id caller;
    } listener;
    LoopbackHttpServer server;
    server.replies["/ok"] = {200, std::string(100000, 'x'), "", 0, false};
    server.replies["/slow"] = {200, "", "", 100, true};
    {
        DownloadJob job(server.url("/ok"), "", quick(), &listener);
        job.start();
        job.wait();
        ASSERT_TRUE(job.finished());
        EXPECT_TRUE(job.result().ok);
        EXPECT_EQ(job.body().size(), 100000u);
        EXPECT_TRUE(listener.finished);
        EXPECT_NE(listener.caller, std::this_thread::get_id());
        EXPECT_EQ(listener.last, 100000);
    }
    HttpTransfer::Options patient = quick();
    patient.totalTimeoutSeconds = 30;
    DownloadJob slow(server.url("/slow"), "", patient, &listener);
    slow.start();
    slow.cancel();
    slow.wait();
    EXPECT_FALSE(slow.result().ok);
    EXPECT_EQ(listener.why, "Cancelled");
}

} // namespace
} // namespace tarvik
