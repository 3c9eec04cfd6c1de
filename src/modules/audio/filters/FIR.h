#pragma once
#include "model/module/DeclaredNodlet.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace tarvik {

// "FIR": a direct-form FIR filter whose taps are typed as a comma-separated
// list in "Zeroes"; the input is divided by "Gain". Output 1 carries the
// group delay, half the order. A list whose even taps from index 2 on are
// all zero takes a path that skips them.
//
// Threads: a list is parsed on the GUI thread (executeCommand
// "FIR_setZeroes", queued by parameterChanged) into a new tap set that is
// handed to the processing thread through a HandOver: process and the step
// run take the newest set at their start and never wait; the set they leave
// is freed on the GUI thread. parameterChanged runs on the thread that
// changed a parameter and only queues the command or reads the gain;
// oscMessage runs on the OSC receive thread and only sets "Zeroes".
class FIR : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.FIR";
    enum Pin { Signal };
    enum OutPin { Filtered, Latency };
    enum Param { IntendedRate, Zeroes, Gain };

    // Taps a list may hold: the order is a 16-bit number.
    static constexpr size_t kMaxTaps = 65536;

    FIR();

    void process() override;
    void stop() override;
    void beginSampleRun() override;
    void processSample() override;
    bool executeCommand(const std::string& name, const std::string& argument) override;
    void getOSCMethods(std::vector<std::string>& methods) override;
    bool getOSCMethodHelp(const std::string& method, std::string& help) override;
    void oscMessage(const std::string& address, const std::vector<OSCArgument>& args) override;

    // Parses and hands over the text of "Zeroes". GUI thread. False when the
    // list is refused (too many taps); the installed list then stays.
    bool installZeroes();

    // The list installed last (the processing takes it at its next block).
    uint16_t order() const { return order_.load(std::memory_order_relaxed); }
    bool evenZeros() const { return evenZeros_.load(std::memory_order_relaxed); }
    bool hasList() const { return installed_.load(std::memory_order_relaxed); }
    double latency() const { return order() * 0.5; }

private:
    // One list: coefficients, then the history twice over (newest first from
    // the write position) so that a window of order + 1 is always
    // contiguous. The history belongs to the processing thread.
    struct Taps {
        std::unique_ptr<Sample[]> coefficients;
        std::unique_ptr<Sample[]> history;
        uint32_t capacity = 0;
        uint32_t writePos = 0;
        uint16_t order = 0;
        bool evenZeros = false;

        double tick(Sample x, double inverseGain);
        void clearHistory();
    };

    HandOver<Taps> taps_;
    std::atomic<double> inverseGain_{1.0};
    std::atomic<uint16_t> order_{0};
    std::atomic<bool> evenZeros_{false};
    std::atomic<bool> installed_{false};
};

} // namespace tarvik
