#pragma once
#include "model/module/DeclaredNodlet.h"

#include <atomic>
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
// Threads: parameterChanged, on the thread that changed a parameter, keeps
// the source table (the points in single precision, or on a full refresh
// the samples of the chosen file) with one relaxed store per entry and
// marks the change; process and processSample, on the processing thread,
// own the table they convolve with and rebuild it from the source table
// (faded when asked) at the start of a block or step after a change. The
// media pool notifications run on the thread that loads files.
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

    // What the parameters ask for now (the processing takes it at its next
    // block or step). Any thread.
    int32_t length() const;
    // Entry k of the source table: point k in single precision, or sample k
    // of the file applied by a full refresh.
    Sample source(int32_t k) const;
    // The "Audio File" text last applied.
    const std::string& fileName() const { return fileName_; }
    // Entry k as convolved: the source, faded when it lies in the faded tail.
    Sample working(int32_t k) const;

private:
    // The pool's audio files as "Audio File" choices.
    std::unique_ptr<AudioFileChoices> audioFiles_;
    void takeChanges();
    // Loads the impulse from the first channel of a file: "Length" =
    // min(frames, 4096), the points take the samples and 0 beyond them;
    // each change is announced.
    void applyImpulse(const Sample* channel0, size_t frames);
    // Takes "Audio File" when it names another pooled audio file than the
    // one applied last: into the points and "Length" (announced) or, on a
    // full refresh, only into the source table.
    void applyFile(bool toPoints);
    void setSource(int32_t k, Sample v) { source_[k].store(v, std::memory_order_relaxed); }
    double tick(Sample x);

    // The ring's length: four past the longest impulse, so four new samples
    // written at once leave every older sample the four outputs still read.
    static constexpr int32_t kRing = kPoints + 4;
    // The history twice over (newest first from the write position).
    std::unique_ptr<Sample[]> history_;
    // The points or the file's samples, without fade.
    std::unique_ptr<std::atomic<Sample>[]> source_;
    std::string fileName_;
    // The points convolved with and their count: processing thread.
    std::unique_ptr<Sample[]> table_;
    int32_t length_ = kPoints;
    uint32_t writePos_ = 0;
    ChangeFlags changed_;
};

} // namespace tarvik
