#pragma once
#include "model/context/Clock.h"
#include "model/module/AtomicSnapshot.h"
#include "model/module/DeclaredNodlet.h"
#include "modules/common/ClockAttachment.h"
#include "osc/packet/OSCSendArgument.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace tarvik {

// What both OSC creators share: every trigger (a sample input exactly 1.0,
// or a discrete trigger event whose value truncates to 1) builds one
// message to the module's "OSC Address" from the current values of its
// value inputs, and hands it to the OSC client, which sends it to every
// server the module is routed to. The modules have no outputs: each is a
// post-clock listener of its block clock and sends in its tick.
//
// The address is an immutable text published through an atomic snapshot;
// the subclass's settings are atomics or snapshots too, so the send step
// reads them without a lock and every text argument points into a copy the
// step holds until the client has written the message.
//
// Threads: construction, cables and destruction on the GUI thread;
// clockTick on the thread that ends a block of the module's clock (the
// client's queue takes the message without a wait); oscMessage on the OSC
// receive thread; parameterChanged on whichever thread changed a parameter.
class OSCCreatorBase : public DeclaredNodlet, public ClockListener {
public:
    static constexpr const char* kAddressMethod = "address_set";
    static constexpr uint32_t kDiscreteValues = 8;
    enum Param { Address = 0 };

    ~OSCCreatorBase() override;

    void initialize() override;
    void preDSPInfoChanged() override;
    void dspInfoChanged() override;
    void process() override {}
    void connectionStateChanged(int32_t direction, int32_t channel, bool disconnected) override;
    void getOSCMethods(std::vector<std::string>& methods) override;
    bool getOSCMethodHelp(const std::string& method, std::string& help) override;
    void oscMessage(const std::string& address, const std::vector<OSCArgument>& args) override;
    // Sends nothing for a block that left the module for a step of an edit
    // (a cable into it changed beside the blocks): its inputs are the
    // step's, and its triggers meanwhile are lost.
    void clockTick(uint64_t stamp, int preClock) override;
    bool ticksBesideEdits() const override { return true; }

    // The address messages go to, "" while none is set. Any thread.
    std::string sendAddress() const;
    uint32_t size() const { return n_; }
    bool isDiscrete() const { return discrete_; }

    // A value as a float argument: out-of-range values saturate to the
    // largest float, NaN and infinities stay what they are.
    static float toFloat(double x);
    // A value as an int argument: truncated toward zero, saturated to 32
    // bits, NaN 0.
    static int32_t toInt(double x);

protected:
    // n is clamped to 1..maxSize; the discrete form always takes 8.
    OSCCreatorBase(uint32_t n, int32_t discrete, uint32_t maxSize);

    // Leaves the clock (no tick runs once it returns). The most derived
    // class calls it in its destructor, before its own members go.
    void leaveClock() { clock_.detach(); }

    // What the subclass needs held while one block is sent (its texts).
    virtual void beginSend() {}
    virtual void endSend() {}
    // Argument k (0-based) for the input value x; hasValue is false for an
    // input without a cable (or, discrete, without an event yet). False: no
    // argument. Clock thread, between beginSend and endSend.
    virtual bool makeArgument(uint32_t k, double x, bool hasValue, OSCSendArgument& out) = 0;
    // Discrete form: whether a current event of a kind other than 0 (a
    // value) still gives its value; kind 999 (no event yet) never does.
    virtual bool takesAnyEventKind() const { return false; }
    // A module method of the subclass's own; true when it took the message.
    virtual bool subclassMethod(const std::string& method, const std::vector<OSCArgument>& args)
    {
        (void)method;
        (void)args;
        return false;
    }

    uint32_t n_;
    bool discrete_;

private:
    void sendSamples();
#ifdef NODLET_DISCRETE
    void sendDiscrete();
#endif
    void sendMessage(const std::string& address);

    ClockAttachment clock_;
    AtomicSnapshot<std::string> address_;
    std::atomic<bool> anyConnected_{false};
    std::vector<OSCSendArgument> arguments_;  // clock thread; reserved for N
    struct Current {
        int32_t kind = 999;  // no event yet
        double value = 0.0;
    };
    std::vector<Current> current_;  // discrete inputs' last value events
};

} // namespace tarvik
