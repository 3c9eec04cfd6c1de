/*
 * Sends a probe's results and its log lines down one descriptor as tagged lines. The constructor
 * installs a log sink that calls this object, so the destructor must remove it.
 */
#include "hosts/common/ProbeReport.h"

#include "util/Log.h"

#include <cerrno>
#include <unistd.h>

namespace tarvik {

ProbeReport::ProbeReport(int fd)
    : fd_(fd)
{
    Log::setSink(
        [this](Log::Level level, const std::string& text) {
            if (level == Log::Level::Error)
                error(text);
            else if (level == Log::Level::Info)
                info(text);
        },
        true);
}

ProbeReport::~ProbeReport()
{
    Log::setSink(nullptr);
}

void ProbeReport::send(char tag, std::string_view text)
{
    std::string line;
    line.reserve(text.size() + 3);
    line += tag;
    line += ' ';
    // A raw line end would cut the text in two, and the reader parses each line by its own tag.
    for (char c : text)
        line += (c == '\n' || c == '\r') ? ' ' : c;
    line += '\n';
    const char* p = line.data();
    size_t left = line.size();
    while (left > 0) {
        // write may take only part of the line; the loop goes on from there.
        const ssize_t n = ::write(fd_, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;  // nobody reads: the parent has given up on us
        p += n;
        left -= static_cast<size_t>(n);
    }
}

} // namespace tarvik
