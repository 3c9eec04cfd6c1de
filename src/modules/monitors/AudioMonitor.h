#pragma once
#include "model/context/Clock.h"
#include "model/context/NonGuiIdleListener.h"
#include "model/module/DeclaredNodlet.h"
#include "modules/audio/routing/TerminalSink.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace tarvik {

// A text log of one signal: every log period (about 93 ms, a whole number of
// blocks) a line with the block stamp and the block's first sample, under a
// line with the running minimum and maximum; ten lines at a time are
// published as "Audio Activity". It has no output, so it ticks itself after
// every block and pulls its input there.
//
// Hand-over: the processing side owns the log while it writes; after ten
// lines it passes the log to the idle pass, which publishes and hands it
// back (one atomic owner word, neither side waits). "Reset min/max" is taken
// by the idle pass as soon as it can claim the log. The limits are atomics
// that the idle pass formats into the min/max line.
//
// Threads: clockTick on the thread that ends the block; onNonGuiIdle on the
// GUI thread; parameterChanged on the thread that sets a parameter; the
// rest on the GUI thread.
class AudioMonitor : public DeclaredNodlet, public ClockListener, public NonGuiIdleListener {
public:
    static constexpr const char* kTypeId = "com.tarvik.AudioMonitor";
    enum Pin { Input };
    enum Param { Freeze, Activity, ResetMinMax };
    static constexpr const char* kHeader = "Tick          value\n";
    static constexpr int kLinesPerPublication = 10;

    AudioMonitor();
    ~AudioMonitor() override;

    void dspInfoChanged() override;
    void process() override {}
    void preDSPInfoChanged() override;
    void initialize() override;
    void clockTick(uint64_t stamp, int preClock) override;
    void onNonGuiIdle() override;

    // Blocks between two log lines (at least one line per block when 0).
    int32_t logPeriod() const { return logPeriod_; }
    // The min/max line as the idle pass formats it. Any thread.
    std::string minMaxLine() const;

private:
    enum Owner : int { Free = 0, Writing = 1, Published = 2 };
    void reset();
    void publish();

    TerminalSink sink_;
    int32_t lineCount_ = 0;
    int32_t blockCount_ = 0;
    int32_t logPeriod_ = 0;
    std::atomic<Sample> minimum_;
    std::atomic<Sample> maximum_;
    char log_[2048] = {};
    size_t logLength_ = 0;
    std::atomic<int> owner_{Free};
    std::atomic<bool> resetRequested_{false};
    bool registeredIdle_ = false;
};

} // namespace tarvik
