#include "modules/monitors/LogMonitor.h"

#include "engine/NodletRunState.h"
#include "model/context/NodletContext.h"
#include "modules/monitors/MonitorInput.h"

#include <cstring>

namespace tarvik {

LogMonitor::LogMonitor(bool standalone, const Layout& layout)
    : standalone_(standalone), layout_(layout), sink_(*this, *this)
{
    if (layout_.lines > kMaxLines)
        layout_.lines = kMaxLines;
    if (layout_.textLimit > kTextSize - 1)
        layout_.textLimit = kTextSize - 1;
    changeCapabilities().removeFlags(FlagRandomize | FlagPresets);
    // The monitors declare the switch; the request is taken by the idle side.
    onChange({ClearBuffer}, [this] { clearRequested_.store(param(ClearBuffer).flag(), std::memory_order_relaxed); });
}

LogMonitor::~LogMonitor()
{
    if (standalone_)
        sink_.detach();
    if (registeredIdle_ && getContext())
        getContext()->removeNonGuiIdleListener(this);
}

void LogMonitor::initialize()
{
    if (standalone_)
        sink_.attach();
    if (!registeredIdle_ && getContext()) {
        getContext()->addNonGuiIdleListener(this);
        registeredIdle_ = true;
    }
}

void LogMonitor::preDSPInfoChanged()
{
    sink_.beforeSettingsChange();
}

void LogMonitor::dspInfoChanged()
{
    if (standalone_)
        sink_.afterSettingsChange();
}

void LogMonitor::process()
{
    if (!standalone_)
        runBlock(getCurrentStamp());
}

void LogMonitor::clockTick(uint64_t stamp, int preClock)
{
    (void)preClock;
    // While a step of an edit changes the monitor beside the blocks (a cable
    // into it) it is fenced: the tick leaves it, and the log shows no line
    // for the blocks the step lasts.
    if (NodletRunState::fencedNow(*this))
        return;
    if (standalone_ && pullMonitoredInput(*this, stamp))
        runBlock(stamp);
}

void LogMonitor::takeClear()
{
    if (!clearRequested_.exchange(false, std::memory_order_relaxed))
        return;
    if (!frozen()) {
        for (size_t i = 0; i < layout_.lines; ++i)
            lines_[i][0] = 0;
        changed_ = true;
    }
    clearUsed_.store(true, std::memory_order_release);
}

void LogMonitor::addLine(const char* text)
{
    char* oldest = lines_[head_];
    std::strncpy(oldest, text, kLineSize - 1);
    oldest[kLineSize - 1] = 0;
    head_ = (head_ + 1) % layout_.lines;
    changed_ = true;
}

void LogMonitor::rebuild(char* out, size_t capacity) const
{
    const size_t limit = std::min(layout_.textLimit, capacity - 1);
    size_t length = 0;
    if (layout_.header) {
        const size_t h = std::min(std::strlen(layout_.header), limit > 0 ? limit - 1 : 0);
        std::memcpy(out, layout_.header, h);
        out[h] = '\n';
        length = h + 1;
    }
    // What each line costs with its line feed; when they do not all fit, the
    // oldest lines give way so that the newest stay on show.
    const size_t n = layout_.lines;
    size_t costs[kMaxLines];
    for (size_t i = 0; i < n; ++i) {
        const size_t len = std::strlen(line(i));
        const bool feed = i + 1 < n && (layout_.feedAfterEmpty || len > 0);
        costs[i] = len + (feed ? 1 : 0);
    }
    size_t first = n;
    size_t total = length;
    while (first > 0 && total + costs[first - 1] <= limit)
        total += costs[--first];
    for (size_t i = first; i < n; ++i) {
        const char* text = line(i);
        const size_t len = std::strlen(text);
        std::memcpy(out + length, text, len);
        length += len;
        if (costs[i] > len)
            out[length++] = '\n';
    }
    out[length] = 0;
}

void LogMonitor::finishBlock()
{
    if (!changed_)
        return;
    changed_ = false;
    rebuild(text_.buffer(), text_.capacity());
    text_.publish();
}

void LogMonitor::onNonGuiIdle()
{
    if (const char* text = text_.take()) {
        Parameter* activity = getParameter(Activity);
        setParameterString(activity, text);
        fireParameterUpdate(activity, true);
    }
    if (clearUsed_.exchange(false, std::memory_order_acquire))
        setParameterBool(getParameter(ClearBuffer), false);
}

} // namespace tarvik
