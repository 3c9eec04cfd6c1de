#pragma once
#include "model/context/Clock.h"
#include "model/context/NonGuiIdleListener.h"
#include "model/module/DeclaredNodlet.h"
#include "modules/audio/routing/TerminalSink.h"
#include "modules/monitors/TextHandOver.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace tarvik {

// The base of the event monitors: a scrolling log of the last events of one
// input, one line each (at most 63 characters), kept in a ring of fixed line
// buffers and published as the text parameter "... Activity" that the
// monitor panel shows, with "Freeze" (no new lines; events still pass) and
// "Clear Buffer" (empties the log; dropped while frozen, and set back to off
// either way).
//
// The standalone form has no output: it ticks itself after every block and
// pulls its input there (muted, bypassed or unconnected it stands still).
// The text is rebuilt on the processing side at most once per block into a
// hand-over buffer and published by the non-GUI idle pass: neither side
// waits and the pass never sees a half-written text.
//
// Threads: the block routine (process or clockTick) on the processing
// thread; parameterChanged on the thread that sets a parameter;
// onNonGuiIdle and the rest on the GUI thread.
class LogMonitor : public DeclaredNodlet, public ClockListener, public NonGuiIdleListener {
public:
    enum Param { Freeze, Activity, ClearBuffer };
    static constexpr size_t kLineSize = 64;
    static constexpr size_t kMaxLines = 63;
    static constexpr size_t kTextSize = 4096;

    ~LogMonitor() override;

    void dspInfoChanged() override;
    void process() override;
    void preDSPInfoChanged() override;
    void initialize() override;
    void clockTick(uint64_t stamp, int preClock) override;
    // Its tick leaves it while a step of an edit holds it fenced (clockTick).
    bool ticksBesideEdits() const override { return true; }
    void onNonGuiIdle() override;

    bool isStandalone() const { return standalone_; }

protected:
    // How the lines are joined into the published text.
    struct Layout {
        const char* header;      // followed by a line feed; null for none
        size_t lines;            // lines in the ring (62 or 63)
        bool feedAfterEmpty;     // a line feed after every line but the newest, empty or not
        size_t textLimit;        // longest text; older lines give way first
    };
    // The passthrough form runs its block in process; the standalone one
    // only in its own tick, so that no block is logged twice.
    LogMonitor(bool standalone, const Layout& layout);

    // The routine of one block, stamped with the block's start. It calls
    // takeClear first, addLine per event while not frozen, then finishBlock.
    virtual void runBlock(uint64_t stamp) = 0;

    // A pending clear: empties the log unless frozen; in both cases the
    // request is used up.
    void takeClear();
    bool frozen() const { return param(Freeze).flag(); }
    // Rewrites the oldest line with text (cut to 63 characters) and moves it
    // to the newest place.
    void addLine(const char* text);
    // Rebuilds and hands over the text when the log changed in this block.
    void finishBlock();

    // For tests and the panel: the ring from oldest to newest.
    const char* line(size_t fromOldest) const { return lines_[(head_ + fromOldest) % layout_.lines]; }

private:
    void rebuild(char* out, size_t capacity) const;

    bool standalone_;
    Layout layout_;
    TerminalSink sink_;
    char lines_[kMaxLines][kLineSize] = {};
    size_t head_ = 0;  // index of the oldest line
    bool changed_ = false;
    TextHandOver<kTextSize> text_;
    std::atomic<bool> clearRequested_{false};
    std::atomic<bool> clearUsed_{false};
    bool registeredIdle_ = false;
};

} // namespace tarvik
