#pragma once
#include "util/Log.h"

#include <string>
#include <vector>

namespace tarvik::test {

// Collects log lines while alive (quietly); restores the previous sink.
class LogCapture {
public:
    struct Line {
        Log::Level level;
        std::string text;
    };
    LogCapture()
    {
        previous_ = Log::setSink([this](Log::Level l, const std::string& t) { lines.push_back({l, t}); },
                                 true);
    }
    ~LogCapture() { Log::setSink(previous_); }

    bool contains(const std::string& text) const
    {
        for (const Line& l : lines)
            if (l.text.find(text) != std::string::npos)
                return true;
        return false;
    }
    std::vector<Line> lines;

private:
    Log::Sink previous_;
};

} // namespace tarvik::test
