#pragma once
#include "model/sync/MusicalPosition.h"
#include "model/module/Nodlet.h"
#include "model/sync/SyncSource.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace tarvik {

// The patch's musical transport: tempo, time signature, play and pause, the
// current position and a loop from In to Out, published once per block as
// the SyncInfo record of its sync source. No pins.
//
// Threads: update() runs on the thread that drives the blocks (it is the
// source's connectListeners); parameterChanged on whichever thread sets a
// parameter; oscMessage on the OSC receive thread; setIn, setOut and locate
// also on the GUI thread. No lock of its own: while running only update()
// writes the current position, controls hand requests over in seekTarget,
// jumpDelta and the pending signature; while stopped controls write the
// position and update() only reads it. In and Out are mirrored in atomics
// so that the block update never reads a half-written point.
class SyncTransport : public Nodlet, public SyncSource {
public:
    enum ParameterId : int32_t {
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

    // Read by the window and tests.
    const MusicalPosition& getCurrent() const { return curr_; }
    const MusicalPosition& getIn() const { return in_; }
    const MusicalPosition& getOut() const { return out_; }
    int32_t getNumerator() const { return numerator_; }
    int32_t getDenominator() const { return denominator_; }
    bool isRunning() const { return running_; }
    // The window re-reads its In and Out boxes when set, then clears it.
    bool takeInOutChanged() { return inOutChanged_.exchange(false); }

private:
    double normSig() const { return 4.0 * numerator_ / denominator_; }
    // Takes the pending signature when it differs from the one in force.
    void takePendingSignature();
    void resignature(int32_t num, int32_t den);
    void setInPPQ(double x);
    void setOutPPQ(double x);
    // Home and End: seek to a point.
    void seekTo(double target);
    void publish();

    MusicalPosition in_;
    MusicalPosition out_;
    MusicalPosition curr_;
    std::atomic<double> inPPQ_{0.0};
    std::atomic<double> outPPQ_{512.0};
    int32_t numerator_ = 4;
    int32_t denominator_ = 4;
    std::atomic<int32_t> pendingNumerator_{4};
    std::atomic<int32_t> pendingDenominator_{4};
    double samplePos_ = 0.0;
    std::atomic<double> seekTarget_{0.0};
    std::atomic<double> jumpDelta_{0.0};
    std::atomic<bool> running_{false};
    std::atomic<bool> positionChanged_{false};
    bool sigChangeDue_ = true;
    double heldBarStart_ = 0.0;
    std::atomic<bool> inOutChanged_{false};
    bool lastRunning_ = false;
    bool lastLoopMode_ = false;
    double lastLoopIn_ = 0.0;
    double lastLoopOut_ = 0.0;
    std::atomic<bool> loopMode_{false};
    std::atomic<double> bpm_{120.0};
    std::atomic<bool> play_{false};
    std::atomic<bool> pause_{false};
};

} // namespace tarvik
