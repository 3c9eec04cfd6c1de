#pragma once
#include "model/context/NonGuiIdleListener.h"
#include "modules/spectral/FrameClockedNodlet.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace tarvik {

class AudioFileChoices;
class PVOCFile;

// "Spectral File Looper": plays a pooled phase-vocoder analysis as a
// magnitude and a frequency stream, one file frame per hop, starting again
// at the file's first frame at every FFT boundary (so a file saved by the
// freeze module replays its frozen spectrum for ever). Frames beyond the
// overlap count never play; a file of another FFT size fills the bins both
// have.
//
// Threads: clockTick and process on the DSP context's thread. A choice of
// "PVOC File" (any thread that sets it) takes a pool reference on the file
// and swaps it into the pending slot in one atomic exchange, giving back
// the reference of a choice that was never adopted. The processing thread
// adopts the pending file at its block start; the non-GUI idle pass adopts
// it while the module is not processed. The two are kept apart by a flag
// that neither waits for: processing that finds the idle pass adopting
// outputs silence for that block, an idle pass that finds processing
// running tries again later.
class SpectralFileLooper : public FrameClockedNodlet, public NonGuiIdleListener {
public:
    static constexpr const char* kTypeId = "com.tarvik.SpectralFileLooper";
    enum OutPin { FrequencyOut = 0, MagnitudeOut = 0 };
    enum Param : int32_t { ParamFile = 0, ParamShortcut = 1 };

    SpectralFileLooper();
    ~SpectralFileLooper() override;

    void initialize() override;
    void dspInfoChanged() override;
    void connectionStateChanged(int32_t direction, int32_t channel, bool disconnected) override;
    void process() override;
    void onNonGuiIdle() override;

    void mediaFileAdded(const std::string& path, const std::string& name, int kind);
    void mediaFileRemoved(const std::string& path, const std::string& name, int kind);

    // The file being played (null: none, or not adopted yet).
    const PVOCFile* currentFile() const { return current_; }

protected:
    void allocate() override {}
    void clear() override;
    void frameTick(uint64_t stamp) override;
    bool isRunning() const override { return running_; }

private:
    // Takes a pool reference on the file "PVOC File" names (none for any
    // name that is not a pooled analysis) and makes it the pending choice.
    void chooseFile();
    // Makes the pending choice current; the caller holds busy_.
    void adopt();
    void zeroOutputs();

    std::unique_ptr<AudioFileChoices> choices_;
    // Null: no choice waiting; noneChosen(): "no file" chosen; otherwise a
    // pooled file with one reference held for this slot.
    std::atomic<PVOCFile*> pending_{nullptr};
    // Set while processing or the idle pass adopting runs.
    std::atomic<bool> busy_{false};
    // The stamp of the last processed block, for the idle pass.
    std::atomic<uint64_t> processedStamp_{0};
    bool idleRegistered_ = false;

    // Processing thread (or the idle pass holding busy_).
    PVOCFile* current_ = nullptr;  // one pool reference held
    int32_t fileFrames_ = 0;       // 0: nothing to play
    uint32_t fileBins_ = 0;
    int32_t filePosition_ = 0;
    uint32_t sampleCounter_ = 0;
    uint32_t framesSinceArm_ = 0;
    bool armed_ = false;
    bool running_ = false;
};

} // namespace tarvik
