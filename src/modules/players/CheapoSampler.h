#pragma once
#include "model/context/NonGuiIdleListener.h"
#include "model/events/BlockSlice.h"
#include "model/module/DeclaredNodlet.h"
#include "modules/players/PooledFileSlot.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tarvik {

class AudioFileChoices;

// "Tamboro Sampler": one pooled audio file per pitch class ("File for C"
// ... "File for B"). A note-on of any octave and channel starts the file of
// its pitch class from the beginning at the file's own speed, scaled by the
// velocity, on the output of that class; a note-off of the class stops it;
// controllers 120 and 123 stop all. Each voice plays channel 0 of its file,
// four samples at a time, with event times rounded down to four samples.
//
// Threads: file choices are handed over per pitch class as in the basic
// player (a PendingPooledFile each, one adoption gate): at the block start
// on the processing thread, or on the idle pass while the module is not
// processed; a hand-over stops the class's voice.
class CheapoSampler : public DeclaredNodlet, public NonGuiIdleListener {
public:
    static constexpr const char* kTypeId = "com.tarvik.TamboroSampler";
    static constexpr uint32_t kClasses = 12;
    enum Param : int32_t { FileForC = 0, Shortcut = 12, MasterVolume = 13 };

    CheapoSampler();
    ~CheapoSampler() override;

    void initialize() override;
    void parameterChanged(int id, Parameter* p) override;
    void process() override;
    void onNonGuiIdle() override;

    void fileAdded(const std::string& path, const std::string& name, int kind);
    void fileRemoved(const std::string& path, const std::string& name, int kind);

    // A held file (or an empty hold) becomes the pending file of a pitch
    // class; the module owns its reference. Any thread.
    void setPendingFile(uint32_t pitchClass, const HeldAudioFile& held);
    // Takes the pending file of a pitch class over and stops its voice;
    // processing thread, or the idle pass through the gate.
    void adoptPendingFile(uint32_t pitchClass);

    bool isVoicePlaying(uint32_t pitchClass) const { return voices_[pitchClass].playing; }
    double voiceIncrement(uint32_t pitchClass) const { return voices_[pitchClass].increment; }
    float voiceAmplitude(uint32_t pitchClass) const { return voices_[pitchClass].amplitude; }

private:
    struct Voice {
        float amplitude = 0.0f;
        double position = 0.0;
        float end = 0.0f;
        const Sample* samples = nullptr;
        double increment = 0.0;
        bool playing = false;
    };

    void chooseFile(uint32_t pitchClass);
    void handle(const MIDIEvent& event);
    void render(uint32_t start, uint32_t length);

    std::vector<std::unique_ptr<AudioFileChoices>> choices_;
    std::array<PendingPooledFile, kClasses> pending_;
    std::array<std::atomic<bool>, kClasses> fileChosen_{};
    AdoptionGate gate_;
    bool idleRegistered_ = false;

    // Processing thread (or the idle pass inside the gate).
    std::array<Voice, kClasses> voices_{};
    std::array<HeldAudioFile, kClasses> current_{};
    std::vector<BlockSlice> slices_;
};

} // namespace tarvik
