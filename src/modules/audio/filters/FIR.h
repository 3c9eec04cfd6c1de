#pragma once
#include "model/module/Nodlet.h"
#include "util/MutexOLD.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace tarvik {

// "FIR": a direct-form FIR filter whose taps are typed as a comma-separated
// list in "Zeroes"; the input is divided by "Gain". Output 1 carries the
// group delay, half the order. A list whose even taps from index 2 on are
// all zero takes a path that skips them.
//
// Threads: a list is parsed and installed on the GUI thread
// (executeCommand "FIR_setZeroes", queued by parameterChanged) under "NFIR",
// taken with a polite try-lock loop; process and the step run only try
// "NFIR" and are silent (latency kept) while it is busy. parameterChanged
// runs on the thread that changed a parameter and only queues the command
// or stores the inverse gain; oscMessage runs on the OSC receive thread and
// only sets "Zeroes".
class FIR : public Nodlet {
public:
    // Taps a list may hold: the order is a 16-bit number.
    static constexpr size_t kMaxTaps = 65536;

    FIR();

    void nameConnectors() override;
    void process() override;
    void stop() override;
    void beginSampleRun() override;
    void processSample() override;
    void endSampleRun() override;
    void parameterChanged(int id, Parameter* p) override;
    bool executeCommand(const std::string& name, const std::string& argument) override;
    void getOSCMethods(std::vector<std::string>& methods) override;
    bool getOSCMethodHelp(const std::string& method, std::string& help) override;
    void oscMessage(const std::string& address, const std::vector<OSCArgument>& args) override;

    // Parses and installs the text of "Zeroes". GUI thread. False when the
    // list is refused (too many taps); the installed list then stays.
    bool installZeroes();

    uint16_t order() const { return order_; }
    bool evenZeros() const { return evenZeros_; }
    bool hasList() const { return installed_; }
    double latency() const { return latency_.load(std::memory_order_relaxed); }
    MutexOLD& getMutex() { return mutex_; }

private:
    double tick(Sample x);
    void clearHistory();

    // Coefficients, then the history twice over (newest first from the
    // write position) so that a window of order + 1 is always contiguous.
    std::unique_ptr<Sample[]> coefficients_;
    std::unique_ptr<Sample[]> history_;
    uint32_t capacity_ = 0;
    uint32_t writePos_ = 0;
    uint16_t order_ = 0;
    std::atomic<double> inverseGain_{1.0};
    // Read without the mutex by a block that finds it busy: 0 until a list
    // is installed, then half the order.
    std::atomic<double> latency_{0.0};
    bool evenZeros_ = false;
    bool installed_ = false;
    bool runLocked_ = false;
    MutexOLD mutex_{"NFIR", false};
};

} // namespace tarvik
