/*
 * Swaps the process-wide log sink for one that sorts lines into errors and everything else, then
 * puts the earlier sink back on destruction.
 */
#pragma once
#include "util/Log.h"

#include <mutex>
#include <string>
#include <vector>

namespace tarvik {

// Captures the log lines written while it lives (from any thread), quietly.
class CapturedLog {
public:
    CapturedLog()
    {
        previous_ = Log::setSink([this](Log::Level level, const std::string& text) {
            std::lock_guard<std::mutex> guard(mutex_);
            (level == Log::Level::Error ? errors_ : infos_).push_back(text);
        });
    }
    // Nested captures must end in reverse order, or an older sink replaces the newer one.
    ~CapturedLog() { Log::setSink(previous_); }

    std::vector<std::string> errors() const
    {
        // The copy is made under the lock, so callers can walk it while other threads keep
        // logging.
        std::lock_guard<std::mutex> guard(mutex_);
        return errors_;
    }
    std::vector<std::string> infos() const
    {
        std::lock_guard<std::mutex> guard(mutex_);
        return infos_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> errors_;
    std::vector<std::string> infos_;
    Log::Sink previous_;
};

} // namespace tarvik
