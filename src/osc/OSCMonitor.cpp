/*
 * Lines added from other threads wait in one of three pending lists until OnIdle runs on the GUI
 * idle tick and flush writes each list to the registered views. The add functions and OnIdle both
 * test isEnabled, so lines still waiting when monitoring is switched off stay in their list until
 * it is on again. Each list has its own mutex, held only for one append or one swap. The views are
 * called with no mutex held, so a slow window does not delay the threads that add lines.
 */
#include "osc/OSCMonitor.h"

#include "engine/idle/HostGUITimer.h"
#include "util/threads/MutexLocker.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>

namespace tarvik {

OSCMonitor::OSCMonitor()
{
    if (HostGUITimer* timer = HostGUITimer::existing())
        timer->addGuiIdleListener(this);
}

OSCMonitor::~OSCMonitor()
{
    if (HostGUITimer* timer = HostGUITimer::existing())
        timer->removeGuiIdleListener(this);
}

void OSCMonitor::add(Pending& pending, const std::string& line)
{
    if (!isEnabled())
        return;
    MutexLocker locker(pending.mutex);
    if (!locker || pending.lines.size() >= kMaxPendingLines)
        return;
    pending.lines.push_back(line);
}

void OSCMonitor::addIncomingLine(const std::string& line)
{
    add(incoming_, line);
}

void OSCMonitor::addOutgoingLine(const std::string& line)
{
    add(outgoing_, line);
}

void OSCMonitor::addNonProcessedLine(const std::string& line)
{
    add(nonProcessed_, line);
}

std::string OSCMonitor::senderPrefix(const sockaddr_in* sender)
{
    if (!sender)
        return std::string();
    char dotted[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &sender->sin_addr, dotted, sizeof dotted);
    return std::string(dotted) + " : ";
}

void OSCMonitor::addView(OSCMonitorView* view)
{
    if (view)
        views_.push_back({view, {0, 0, 0}});
}

void OSCMonitor::removeView(OSCMonitorView* view)
{
    views_.erase(std::remove_if(views_.begin(), views_.end(), [view](const ViewEntry& e) { return e.view == view; }),
                 views_.end());
}

// Takes the whole batch even when no view is registered; the lines are then dropped.
void OSCMonitor::flush(int group, Pending& pending)
{
    std::vector<std::string> lines;
    {
        MutexLocker locker(pending.mutex);
        if (!locker)
            return;
        // The swap leaves an empty list without storage, so the reserve below gives it room again
        // for the next lines.
        lines.swap(pending.lines);
        pending.lines.reserve(50);
    }
    if (lines.empty())
        return;
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += '\n';
    }
    for (ViewEntry& entry : views_) {
        // The count is tested before the batch is added. With batches of 300 lines it goes 300,
        // then 600, and the third batch clears the box and starts again at 300.
        if (entry.counts[group] > kLinesBeforeClear) {
            entry.view->clearGroup(group);
            entry.counts[group] = 0;
        }
        entry.counts[group] += lines.size();
        entry.view->appendToGroup(group, text);
    }
}

void OSCMonitor::OnIdle(double)
{
    if (!isEnabled())
        return;
    flush(OSCMonitorView::NonProcessed, nonProcessed_);
    flush(OSCMonitorView::Incoming, incoming_);
    flush(OSCMonitorView::Outgoing, outgoing_);
}

} // namespace tarvik
