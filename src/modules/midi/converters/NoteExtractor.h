#pragma once
#include "model/events/BlockSlice.h"
#include "model/module/DeclaredNodlet.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace tarvik {

// "Note Extractor": a MIDI note stream (all channels alike) becomes the four
// signals of a monophonic voice: frequency in Hz (gliding to each new note,
// scaled by the pitch wheel), amplitude 0..1 (ramped to the velocity over
// the engine's fade length), gate, and a one-sample trigger at each note
// start. "Stealing Mode" picks the sounding note among the held ones.
// All Notes Off and All Sound Off close the gate and forget every held note.
//
// Threads: process on the processing thread, which owns the voice and reads
// the parameters at the start of each block with events (a changed stealing
// mode resets the current note there); parameterChanged, setProcessingMode and the OSC
// method on any thread (parameters and atomic flags only).
class NodletMIDIToFreqAmp : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.MIDINoteExtractor";
    enum OutPin { Frequency, Amplitude, Gate, Trigger };
    enum Param { StealingMode, GlideTime, WheelRange, AlwaysRetrig, SmoothAmplitude };
    enum Stealing { AlwaysSteal, UseLowest, UseHighest, UseNewest };
    // The frequency put out before any note.
    static constexpr double kIdleFrequency = static_cast<double>(7.943f);

    NodletMIDIToFreqAmp();

    void setProcessingMode(int32_t mode, bool notify) override;
    void initialize() override;
    void start() override;
    void stop() override;
    void process() override;

    void getOSCMethods(std::vector<std::string>& methods) override;
    bool getOSCMethodHelp(const std::string& method, std::string& help) override;
    void oscMessage(const std::string& address, const std::vector<OSCArgument>& args) override;

private:
    struct Ramp {
        double value = 0.0;
        double target = 0.0;
        double step = 0.0;
        bool rising = false;
        // One sample of the ramp, clamped at the target.
        void advance();
    };

    int noNote() const { return mode_ == UseHighest ? -1 : 129; }
    // The parameter copies, at the start of a block with events.
    void takeParameters();
    void resetVoice();
    void forgetHeld();
    void handle(const MIDIEvent& e);
    void noteOn(int k, int velocity, float cents);
    void noteOff(int k);
    void takeOver(int k, int velocity, bool retrig);
    void retarget(int k);
    void closeGate();
    void writeRun(uint32_t at, int32_t length);

    Ramp frequency_;
    Ramp amplitude_;
    double bend_ = 1.0;
    int32_t current_ = 129;
    std::array<uint8_t, 128> held_{};
    std::array<float, 128> cents_{};
    double gate_ = 0.0;
    double trigger_ = 0.0;
    std::vector<uint8_t> newest_;
    std::vector<BlockSlice> slices_;
    std::vector<MIDIEvent> injected_;  // a block's input with an All Notes Off added

    // Parameter copies taken at the start of each block with events.
    int32_t mode_ = AlwaysSteal;
    int32_t glideLength_ = 0;
    double wheelRange_ = 1200.0;
    bool alwaysRetrig_ = false;
    bool smooth_ = true;

    std::atomic<bool> allNotesOffPending_{false};
};

} // namespace tarvik
