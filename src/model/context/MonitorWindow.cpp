/*
 * Keeps one process-wide callback and forwards open requests to it, answering false while it is
 * empty.
 */
#include "model/context/MonitorWindow.h"

#include <utility>

namespace tarvik {

namespace {
MonitorWindow::Opener& opener()
{
    // Built on first use, so registering during static initialisation works too.
    static MonitorWindow::Opener o;
    return o;
}
} // namespace

void MonitorWindow::setOpener(Opener o)
{
    opener() = std::move(o);
}

bool MonitorWindow::hasOpener()
{
    return bool(opener());
}

bool MonitorWindow::open(Nodlet* module, uint32_t sampleIn, uint32_t sampleOut, uint32_t midiIn, uint32_t midiOut)
{
    if (!opener())
        return false;
    opener()(module, sampleIn, sampleOut, midiIn, midiOut);
    return true;
}

} // namespace tarvik
