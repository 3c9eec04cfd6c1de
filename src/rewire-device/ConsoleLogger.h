#pragma once
#include <cstdio>
#include <string>

namespace tarvik {
inline namespace rwdev {

// The device library's log file: while it lives, the library's log lines
// go into the file at path (truncated), between an opening banner and a
// closing one. The host's standard output and error are left alone.
//
// Threads: made and destroyed on the mixer's main thread; lines may be
// written from any thread meanwhile (the log's own lock).
class ConsoleLogger {
public:
    explicit ConsoleLogger(std::string path);
    ~ConsoleLogger();
    ConsoleLogger(const ConsoleLogger&) = delete;
    ConsoleLogger& operator=(const ConsoleLogger&) = delete;

    bool isOpen() const { return file_ != nullptr; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    FILE* file_ = nullptr;
    FILE* previous_ = nullptr;
};

// The folder of the device's log: $XDG_DATA_HOME/Tarvik/Nodlet/ when both
// folders exist, else the private temporary folder; with a trailing "/".
// Empty when neither can be had.
std::string getDeviceLogDirectory();

} // namespace rwdev
} // namespace tarvik
