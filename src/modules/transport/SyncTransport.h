#pragma once
#include "model/sync/MusicalPosition.h"
#include "model/module/DeclaredNodlet.h"
#include "model/sync/SyncSource.h"
#include "util/threads/SeqLockValue.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace tarvik {

// The patch's musical transport: tempo, time signature, play and pause, the
// current position and a loop from In to Out, published once per block as
// the SyncInfo record of its sync source. No pins.
//
// Threads: update() runs on the thread that drives the blocks (it is the
// source's connectListeners); parameterChanged on whichever thread sets a
// parameter (the processing thread too, through links); oscMessage on the
// OSC receive thread; setIn, setOut and locate also on the GUI thread; the
// getters on any thread.
// Controls never write the transport's state: they leave requests in atomic
// slots (seek, jump, place, signature, In and Out). The lock "stateLock_"
// guards the state; update() tries it once per block and applies the
// requests at the block start, and while stopped a control tries it to
// apply its request at once. Nobody waits for it: a block that finds it
// held hands on the previous record and catches up at the next block. The
// current position is published through a sequence lock for readers. A
// position that contradicts its bar start is not logged by the block thread:
// it queues the command "SYNCTRANSPORT_report", which logs on the GUI thread.
// In and Out set through their parameters (a link may do it on the
// processing thread) change the points at once; a refused value is logged,
// and the other point's parameter announced when it moved to keep the
// order, by the same queued command on the GUI thread.
class SyncTransport : public DeclaredNodlet, public SyncSource {
public:
    static constexpr const char* kTypeId = "com.tarvik.SyncTransport";
    enum Param : int32_t {
        ParamPlay = 0,
        ParamPause = 1,
        ParamHome = 2,
        ParamRewind = 3,
        ParamFF = 4,
        ParamEnd = 5,
        ParamBPM = 6,
        ParamNumerator = 7,
        ParamDenominator = 8,
        ParamLoopMode = 9,
        ParamInPPQ = 10,
        ParamOutPPQ = 11,
    };

    SyncTransport();
    // Leaves the instance's registry of sync sources.
    ~SyncTransport() override;

    std::string getUID() const override { return Nodlet::getUID(); }
    std::string getSourceUID() const override { return uidRef(); }

    void process() override {}
    // Registers the source with the instance's registry.
    void initialize() override;
    void parameterChanged(int id, Parameter* p) override;
    bool executeCommand(const std::string& command, const std::string& argument) override;

    // Sets In (Out) from bar.beat.tick text (isMusicTime) or from a position
    // text in quarter notes. outPosition receives the resulting point; the
    // result is its bar.beat.tick text. Keeps In at or before Out by moving
    // the other point. Invalid texts are logged and change nothing.
    std::string setIn(const char* musicText, const char* positionText, double& outPosition,
                      bool isMusicTime);
    std::string setOut(const char* musicText, const char* positionText, double& outPosition,
                       bool isMusicTime);
    // Moves to In + fraction x (Out - In): at once while stopped, at the
    // next block while running.
    void locate(double fraction);

    // The per-block step: advances, publishes and hands the record on.
    // Block thread.
    virtual void update();
    void connectListeners() override { update(); }

    void getOSCMethods(std::vector<std::string>& methods) override;
    bool getOSCMethodHelp(const std::string& method, std::string& help) override;
    void oscMessage(const std::string& address, const std::vector<OSCArgument>& args) override;

    // Read by the window and tests; copies, any thread.
    MusicalPosition getCurrent() const { return shownCurrent_.load(); }
    MusicalPosition getIn() const { return pointAt(inPPQ_.load(std::memory_order_acquire)); }
    MusicalPosition getOut() const { return pointAt(outPPQ_.load(std::memory_order_acquire)); }
    int32_t getNumerator() const { return numeratorOf(signature_.load(std::memory_order_acquire)); }
    int32_t getDenominator() const { return denominatorOf(signature_.load(std::memory_order_acquire)); }
    bool isRunning() const { return running_; }
    // A seek or a jump that a running block has not taken yet. Any thread.
    bool movePending() const
    {
        const double seek = seekTarget_.load(std::memory_order_acquire);
        return (seek != -1.0 && !std::isnan(seek)) || jumpDelta_.load(std::memory_order_acquire) != 0.0;
    }
    // The window re-reads its In and Out boxes when set, then clears it.
    bool takeInOutChanged() { return inOutChanged_.exchange(false); }

private:
    // A signature in one word, so that a pair is never seen half changed.
    static uint32_t packSignature(int32_t num, int32_t den)
    {
        return static_cast<uint32_t>(num) << 8 | static_cast<uint32_t>(den);
    }
    static int32_t numeratorOf(uint32_t packed) { return static_cast<int32_t>(packed >> 8); }
    static int32_t denominatorOf(uint32_t packed) { return static_cast<int32_t>(packed & 0xFF); }
    // Quarter notes per bar of the signature in force. Any thread.
    double barLength() const;
    int numeratorIndex() const;
    int denominatorIndex() const;
    // Home and End: a seek to the point; Rewind and FF: a bar's move. The
    // button goes back up.
    void seekPressed(int id, Parameter* p, const std::atomic<double>& point);
    void jumpPressed(int id, Parameter* p, int direction);
    // Position x (clamped as MusicalPosition does; 0 when refused) in the
    // signature in force. Any thread.
    MusicalPosition pointAt(double x) const;
    // Changes one half of the requested signature.
    void requestSignature(int32_t num, int32_t den);
    // Under stateLock_: takes the requested signature when it differs from
    // the one in force.
    void takePendingSignature();
    // Under stateLock_, while stopped: takes every request.
    void applyStoppedRequests();
    // Controls while stopped: applies the requests at once unless the block
    // thread holds the state (it then takes them at its block start).
    void applyWhenStopped();
    // Home and End: seek to a point.
    void seekTo(double target);
    // Any thread: asks the GUI thread to log an inconsistent position
    // (bit 0: past the bar, bit 1: bar start after the position), a refused
    // point, or to announce a point moved to keep In before Out.
    void reportInconsistency(uint32_t kind);
    // In (isIn) or Out changed through its parameter. Any thread; never
    // logs, announces or allocates.
    void pointParameterChanged(bool isIn);
    // The steps of update(), under stateLock_. Running: the position moves
    // by a requested seek or jump, or else by the blocks elapsed.
    void advanceRunning(const DSPInfo& dsp, double bpm, double inc, double blocks, bool loopMode);
    // Takes a waiting seek, place or jump; false when none moved.
    bool takeMoveRequest(const DSPInfo& dsp, double bpm);
    // A position before In moves to In, one past Out wraps back by the loop.
    void keepInLoop();
    // A block reaching the bar line lets a new signature in at the next.
    void checkBarLine(double inc);
    void publishRecord(const DSPInfo& dsp, double bpm, bool running, bool loopMode);
    void publishLoop(SyncInfo& info, bool loopMode);

    // The state: under stateLock_.
    std::mutex stateLock_;
    MusicalPosition curr_;
    int32_t numerator_ = 4;
    int32_t denominator_ = 4;
    double samplePos_ = 0.0;
    bool positionChanged_ = false;
    bool sigChangeDue_ = true;
    double heldBarStart_ = 0.0;
    bool lastRunning_ = false;
    bool lastLoopMode_ = false;
    double lastLoopIn_ = 0.0;
    double lastLoopOut_ = 0.0;
    // Block thread only: blocks handed on while a control held the state.
    uint32_t missedBlocks_ = 0;

    // Published: written under stateLock_, read by anyone.
    SeqLockValue<MusicalPosition> shownCurrent_;
    std::atomic<uint32_t> signature_{packSignature(4, 4)};
    std::atomic<bool> running_{false};

    // Requests and settings from the controls.
    std::atomic<double> inPPQ_{0.0};
    std::atomic<double> outPPQ_{512.0};
    std::atomic<uint32_t> pendingSignature_{packSignature(4, 4)};
    // Running: the next block starts here (-1: none).
    std::atomic<double> seekTarget_{0.0};
    // Rewind and fast forward: the next move (0: none).
    std::atomic<double> jumpDelta_{0.0};
    // Stopped: the current position moves here (NaN: none).
    std::atomic<double> placeRequest_;
    // The next record is marked changed.
    std::atomic<bool> changeNoted_{false};
    std::atomic<bool> inOutChanged_{false};
    // Inconsistencies seen by the block thread and not yet logged.
    std::atomic<uint32_t> inconsistencies_{0};
    std::atomic<double> refusedPoint_{0.0};
};

} // namespace tarvik
