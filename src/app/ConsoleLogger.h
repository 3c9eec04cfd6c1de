#pragma once
#include <cstdint>
#include <cstdio>
#include <ext/stdio_sync_filebuf.h>
#include <memory>
#include <streambuf>
#include <string>

namespace tarvik {

// The application's log file: while it is open, log lines and whatever is
// written to std::cout and std::cerr go into it; closing puts the former
// stream buffers and standard error back. Main thread (start-up and exit).
class ConsoleLogger {
public:
    static constexpr const char* kFileName = "nodlet_x64.log";
    static constexpr const char* kFallbackPath = "nodlet.log";

    // "<appFolder0>/nodlet_x64.log" (the same in both builds), or
    // "nodlet.log" in the current folder without an application folder.
    static std::string pathFor(const std::string& appFolder0);

    // Opens (truncates) the file and takes over the log; a file that cannot
    // be opened leaves the log where it was and isOpen() false.
    explicit ConsoleLogger(const std::string& path);
    ~ConsoleLogger();
    ConsoleLogger(const ConsoleLogger&) = delete;
    ConsoleLogger& operator=(const ConsoleLogger&) = delete;

    bool isOpen() const { return file_ != nullptr; }
    const std::string& path() const { return path_; }

    // The opening lines: "<path> opened on: <date>", dashes, the build line,
    // dashes, the open-file limit and the locale.
    void writeBanner(uint64_t filesRequested, uint64_t filesActual);
    // 78 dashes and "<path> closed on: <date>", then gives the streams back.
    void close();

private:
    std::string path_;
    FILE* file_ = nullptr;
    FILE* previousOutput_ = nullptr;
    std::unique_ptr<__gnu_cxx::stdio_sync_filebuf<char>> buffer_;
    std::streambuf* previousCout_ = nullptr;
    std::streambuf* previousCerr_ = nullptr;
};

} // namespace tarvik
