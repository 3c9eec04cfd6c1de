#pragma once
#include "model/module/DeclaredNodlet.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tarvik {

class AudioFileChoices;

// "FIR Table": convolves its input with the first "Length" of 4096 points
// ("Point 0" .. "Point 4095", a unit impulse by default) and reports half
// the length as its latency. "Fade out impulse" weights the last 6 ms of
// the impulse with a falling quarter sine. "Audio File" names a media pool
// file whose first channel can fill the points.
//
// Threads: process and processSample on the processing thread, which owns
// the table it convolves with and rebuilds it from the parameters at the
// start of a block or step after any of them changed; parameterChanged only
// marks the change, on the thread that changed a parameter. The media pool
// notifications run on the thread that loads files.
class FIRTable : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.FIRTable";
    enum Pin { AudioIn };
    enum OutPin { AudioOut, Latency };

    static constexpr int32_t kPoints = 4096;
    static constexpr int32_t kAudioFileId = 1560000;
    static constexpr int32_t kShortcutId = 1560001;
    static constexpr int32_t kLengthId = 1560002;
    static constexpr int32_t kFadeId = 1560003;

    FIRTable();
    ~FIRTable() override;

    void process() override;
    void processSample() override;
    void initialize() override {}
    void dspInfoChanged() override;
    void parameterChanged(int id, Parameter* p) override;

    // The media pool loaded or unloaded an audio file: its unique name joins
    // or leaves the "Audio File" choices.
    void mediaFileAdded(const std::string& path, const std::string& uniqueName, int kind);
    void mediaFileRemoved(const std::string& path, const std::string& uniqueName, int kind);

    // Loads the impulse from the first channel of a file (the media pool's
    // side of "Audio File"): "Length" = min(frames, 4096), the points take
    // the samples and 0 beyond them; each change is announced.
    void applyImpulse(const float* channel0, size_t frames);

    // What the parameters ask for now (the processing takes it at its next
    // block or step). Any thread.
    int32_t length() const;
    // Point k as stored: single precision.
    Sample source(int32_t k) const;
    // Point k as convolved: the source, faded when it lies in the faded tail.
    Sample working(int32_t k) const;

private:
    // The pool's audio files as "Audio File" choices.
    std::unique_ptr<AudioFileChoices> audioFiles_;
    void takeChanges();
    double tick(Sample x);

    // The history twice over (newest first from the write position).
    std::unique_ptr<Sample[]> history_;
    // The points convolved with and their count: processing thread.
    std::unique_ptr<Sample[]> table_;
    int32_t length_ = kPoints;
    uint32_t writePos_ = 0;
    ChangeFlags changed_;
};

} // namespace tarvik
