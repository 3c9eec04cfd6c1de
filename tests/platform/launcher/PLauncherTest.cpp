/*
 * Checks which strings count as openable or web URLs, and that an accepted URL reaches the opener
 * program as exactly one argument. The fixture swaps the process-wide opener for a shell script
 * that writes its argument count and arguments to a file. Tests launch a URL, then poll for that
 * file, because the script runs in a process of its own. The previous opener is put back after
 * each test.
 */
#include "platform/launcher/PLauncher.h"
#include "util/StringTools.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace tarvik {
namespace {

namespace fs = std::filesystem;

TEST(PLauncher, OpenableUrls)
{
    for (const char* good : {"http://example.org/", "https://a.b/c?d=1&e=f;g", "mailto:x@y.z",
                             "file:///tmp/a.ngrp"})
        EXPECT_TRUE(PIsOpenableUrl(good)) << good;
    // A scheme alone is not enough, nor one that starts with a digit; blanks, control characters
    // and bytes above ASCII are refused anywhere in the text.
    for (const char* bad : {"", "-help", "--version", "http", "http:", "1http://x",
                            "http://a b", "http://a\nb", "http://caf\xc3\xa9", "/tmp/file"})
        EXPECT_FALSE(PIsOpenableUrl(bad)) << bad;
    EXPECT_FALSE(PIsOpenableUrl(nullptr));
}

class UrlOpener : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "nodlet-launcher-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs the string's own writable
        // buffer.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        const fs::path script = dir_ / "opener";
        // The script writes args.tmp and renames it, so a poller that sees args sees it complete.
        // Its first line is the argument count.
        std::ofstream(script) << "#!/bin/sh\ncd \"$(dirname \"$0\")\"\n"
                                 "printf '%s\\n' \"$#\" \"$@\" > args.tmp && mv args.tmp args\n";
        fs::permissions(script, fs::perms::owner_all);
        previous_ = PUrlOpener();
        PSetUrlOpener(script.string());
    }
    void TearDown() override
    {
        PSetUrlOpener(previous_);
        fs::remove_all(dir_);
    }
    std::string waitForArgs()
    {
        // Waits at most 500 x 10 ms = 5 s; after that the missing file reads as an empty string
        // and the comparison fails.
        for (int i = 0; i < 500 && !fs::exists(dir_ / "args"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(dir_ / "args");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    fs::path dir_;
    std::string previous_;
};

TEST_F(UrlOpener, UrlIsOneArgumentNeverShellText)
{
    // ${IFS} gives a shell its blank without a space, which would make the URL unacceptable.
    const std::string url = "http://h/?q=1;touch${IFS}pwned&x=$(touch${IFS}pwned2)`touch${IFS}p3`";
    startBrowser(url.c_str());
    EXPECT_EQ(waitForArgs(), "1\n" + url + "\n");
    EXPECT_FALSE(fs::exists(dir_ / "pwned"));
    EXPECT_FALSE(fs::exists(dir_ / "pwned2"));
    EXPECT_FALSE(fs::exists(dir_ / "p3"));
}

TEST(WebUrl, OnlyHttpHttpsAndMailtoOpenFromTexts)
{
    struct Case {
        const char* text;
        bool web;
    };
    // Narrower than PIsOpenableUrl: a file URL passes there but not here.
    const Case cases[] = {{"http://example.org/", true}, {"HTTPS://example.org/a b", false},
                          {"https://example.org/", true}, {"mailto:someone@example.org", true},
                          {"file:///etc/passwd", false}, {"javascript:alert(1)", false},
                          {"smb://host/share", false}, {"--help", false}, {"", false}, {nullptr, false}};
    for (const Case& c : cases)
        EXPECT_EQ(PIsWebUrl(c.text), c.web) << (c.text ? c.text : "null");
}

TEST_F(UrlOpener, StartBrowserIgnoresOtherSchemes)
{
    startBrowser("file:///etc/passwd");
    startBrowser("mailto:someone@example.org");
    EXPECT_EQ(waitForArgs(), "1\nmailto:someone@example.org\n");
}

TEST_F(UrlOpener, RejectsNonUrlsAndMissingOpener)
{
    EXPECT_FALSE(POpenUrl("--help"));
    EXPECT_FALSE(POpenUrl("not a url"));
    // A program that cannot be started must be reported through the return value.
    PSetUrlOpener((dir_ / "missing").string());
    EXPECT_FALSE(POpenUrl("http://example.org/"));
}

} // namespace
} // namespace tarvik
