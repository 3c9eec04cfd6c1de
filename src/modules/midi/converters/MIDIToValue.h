#pragma once
#include "model/module/DeclaredNodlet.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace tarvik {

// "MIDI To Value": one controller, or the note numbers of note-ons, on one
// channel becomes a signal 0..1 that glides (one pole) to each new value
// from the value's sample on; "Smoothing" is the time to come within 1 %.
// With "Learn" on, the next note-on or control change picks the mode, the
// controller and the channel, and is used at once.
//
// Threads: process on the processing thread; it reads the parameters at
// each block start and, when it learns, writes them (lock-free) and queues
// a command that tells their listeners on the GUI thread. parameterChanged
// and dspInfoChanged on any thread (atomics only).
class MIDIToValue : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.MIDIToValue";
    enum Param { Controller, UseNotes, Channel, Smoothing, Learn };

    MIDIToValue();

    void dspInfoChanged() override;
    void process() override;
    bool executeCommand(const std::string& command, const std::string& argument) override;

    double coefficient() const { return coefficient_.load(std::memory_order_relaxed); }

private:
    void updateCoefficient();
    void learnFrom(uint8_t status, uint8_t data1);

    double y_ = 0.0;
    double target_ = 0.0;
    std::atomic<double> coefficient_{0.0};
    std::atomic<bool> targetReset_{false};
};

} // namespace tarvik
