#pragma once
#include "util/Log.h"

#include <mutex>
#include <string>
#include <vector>

namespace tarvik::test {

// Collects the log lines written while it lives, from any thread, quietly
// (nothing reaches stderr or the log file); puts the previous sink back when
// it goes. Readers get copies, so a test may read while other threads log.
class LogCapture {
public:
    struct Line {
        Log::Level level;
        std::string text;
    };

    LogCapture()
    {
        previous_ = Log::setSink(
            [this](Log::Level level, const std::string& text) {
                std::lock_guard<std::mutex> guard(mutex_);
                lines_.push_back({level, text});
            },
            true);
    }
    ~LogCapture() { Log::setSink(previous_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Line> lines() const
    {
        std::lock_guard<std::mutex> guard(mutex_);
        return lines_;
    }
    std::vector<std::string> errors() const { return texts(true); }
    std::vector<std::string> infos() const { return texts(false); }
    // True when a line contains text.
    bool contains(const std::string& text) const
    {
        std::lock_guard<std::mutex> guard(mutex_);
        for (const Line& line : lines_)
            if (line.text.find(text) != std::string::npos)
                return true;
        return false;
    }
    // True when a line is exactly text.
    bool has(const std::string& text) const
    {
        std::lock_guard<std::mutex> guard(mutex_);
        for (const Line& line : lines_)
            if (line.text == text)
                return true;
        return false;
    }
    void clear()
    {
        std::lock_guard<std::mutex> guard(mutex_);
        lines_.clear();
    }

private:
    std::vector<std::string> texts(bool errorLines) const
    {
        std::lock_guard<std::mutex> guard(mutex_);
        std::vector<std::string> out;
        for (const Line& line : lines_)
            if ((line.level == Log::Level::Error) == errorLines)
                out.push_back(line.text);
        return out;
    }

    mutable std::mutex mutex_;
    std::vector<Line> lines_;
    Log::Sink previous_;
};

} // namespace tarvik::test
