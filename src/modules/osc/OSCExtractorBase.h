#pragma once
#include "model/module/DeclaredNodlet.h"
#include "modules/osc/OSCValueQueue.h"
#include "util/threads/MutexOLD.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace tarvik {

// What both OSC extractors share: the module listens at the absolute OSC
// address of its "OSC Address" parameter, which it registers in the OSC
// server's address space itself, and turns every message that arrives there
// into one record of values (the subclass reads the arguments). The sample
// form holds N values on N outputs and raises its trigger output for the
// one sample at which a message takes effect (at most one message per
// sample, the rest wait in order); the discrete form emits the values of
// each message as events on 8 outputs and a 1.0 event on the ninth.
//
// Records cross from the receive thread to the processing thread through a
// fixed ring of kQueueCapacity records: a flood (while processing is
// stopped, or faster than the blocks take them) drops the messages beyond
// it, counts them and says so in one log line per run of drops. The
// address and the subclass's conversion settings are guarded by "OSCE",
// which the receive thread holds while it reads a message and the threads
// that change parameters hold while they replace them; the processing
// thread never takes it.
//
// Threads: construction, registration ("OSCE_setAddress") and destruction
// on the GUI thread; oscMessage on the OSC receive thread (under the
// server's "OSCO", then "OSCE": that order only); process on the processing
// thread; parameterChanged on whichever thread changed a parameter.
class OSCExtractorBase : public DeclaredNodlet {
public:
    static constexpr const char* kSetAddressCommand = "OSCE_setAddress";
    static constexpr const char* kAddressMethod = "address_set";
    static constexpr size_t kQueueCapacity = 512;
    static constexpr uint32_t kDiscreteValues = 8;
    // The discrete outputs hold this many events per block without
    // allocating; further records wait for the next block.
    static constexpr size_t kDiscreteRecordsPerBlock = 32;
    enum Param { Address = 0, ForceDistinct = 1 };

    ~OSCExtractorBase() override;

    void initialize() override;
    void process() override;
    bool executeCommand(const std::string& command, const std::string& argument) override;
    void getOSCMethods(std::vector<std::string>& methods) override;
    bool getOSCMethodHelp(const std::string& method, std::string& help) override;
    void oscMessage(const std::string& address, const std::vector<OSCArgument>& args) override;
    // Registers the address again (the server was switched on or rebuilt).
    void registerOSCAddress() override;

    // "/" and the registered address, "" when none. Any thread.
    std::string listeningAddress();
    // Messages dropped because the ring was full. Any thread.
    uint64_t droppedMessages() const { return queue_.dropped(); }
    uint32_t size() const { return n_; }
    bool isDiscrete() const { return discrete_; }

protected:
    // n is clamped to 1..maxSize; the discrete form always holds 8.
    OSCExtractorBase(uint32_t n, int32_t discrete, uint32_t maxSize);

    // Fills values (width entries, all 0 on entry: N for the sample form, 8
    // for the discrete form) from one message and sets count (discrete form:
    // the values that carry events). Receive thread, under "OSCE".
    virtual void readRecord(const std::vector<OSCArgument>& args, double* values, int32_t& count) = 0;

    // Leaves the address (nothing more arrives once it returns). The most
    // derived class calls it in its destructor, before its own members go.
    void stopListening();

    // Guards the address and the subclass's conversion settings.
    MutexOLD& settingsLock() { return lock_; }

    uint32_t n_;
    bool discrete_;

private:
    void setAddress();
    void processSamples();
    void writeHeld(uint32_t from, uint32_t to);
#ifdef NODLET_DISCRETE
    void processDiscrete();
#endif

    MutexOLD lock_{"OSCE"};
    std::string storedAddress_;  // GUI thread
    std::string fullAddress_;    // under lock_
    OSCValueQueue queue_;
    std::vector<double> scratch_;  // receive thread, under lock_
    bool dropping_ = false;        // receive thread, under lock_
    std::vector<Sample> held_;     // processing thread
    bool gapPending_ = false;      // processing thread
    // Set where the held values must return to 0 (initialize, a new
    // address); the processing thread clears them at its next block.
    std::atomic<bool> clearHeld_{true};
};

} // namespace tarvik
