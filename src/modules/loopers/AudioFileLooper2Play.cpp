/*
 * Renders the loop block by block on the processing thread and reports the play position to the
 * GUI. Each block takes over a pending file, compares the layout it needs with the installed one,
 * lays the bars out again if they differ, then finds the loop position, lets the streamer render
 * and applies the gain. Positions and lengths are in quarter notes until the streamer turns them
 * into file frames. The idle callbacks share the file handover with the blocks through the gate,
 * and the cursor reads only atomics that the blocks leave behind.
 */
#include "files/media/PxAudioFile.h"
#include "model/context/DSPInfo.h"
#include "model/context/NodletContext.h"
#include "util/SyncInfo.h"
#include "modules/loopers/AudioFileLooper2.h"
#include "modules/loopers/AudioRegionStreamer.h"
#include "util/ConvertClamped.h"

#include <algorithm>
#include <cmath>

// The looper's playing side: the streamer and its layouts, the blocks, the
// gain ramp and the play cursor.
namespace tarvik {

namespace audio_file_looper2_play {

// Quarter notes per bar of a transport record.
double barLengthOf(const SyncInfo& sync)
{
    // The 4.0 keeps the division out of integers: 6/8 gives 6 * 4.0 / 8 = 3 quarter notes. A
    // denominator of zero or less counts as a 4/4 bar.
    return sync.timeSigDenominator > 0 ? sync.timeSigNumerator * 4.0 / sync.timeSigDenominator : 4.0;
}

} // namespace audio_file_looper2_play

// An invalid key matches nothing, not even another invalid one, so a reset installedKey_ forces a
// new layout. The transport's bar length counts only while adapting; otherwise a meter change
// leaves the layout alone.
bool AudioFileLooper2::LayoutKey::matches(const LayoutKey& other) const
{
    return valid && other.valid && record == other.record && FileLoopInfo::sameLayout(info, other.info) &&
           adapt == other.adapt && (!adapt || syncBarLength == other.syncBarLength);
}

// A new streamer starts without the module's settings, so they are all passed on again here.
// Resetting the installed key and raising layoutFresh_ keeps the next block from rendering before
// install() has given the new streamer its regions. The region storage is made only once, which
// spares install() any allocation.
void AudioFileLooper2::makeStreamer()
{
    streamer_ = std::make_unique<AudioRegionStreamer>(getDSPInfo() ? dsp().sampleRate : 44100.0);
    streamer_->setInterpolation(param(Interpolation).integer());
    streamer_->setMode(param(StretchType).integer());
    streamer_->setGrainLength(saturated<int32_t>(param(StretchGrainSize).value()));
    streamer_->setPitch(static_cast<float>(param(PitchShift).value()));
    if (!regions_)
        regions_ = std::make_unique<AudioRegion[]>(BarLayout::kCapacity);
    installedKey_ = {};
    installedEmpty_ = true;
    const double rate = getDSPInfo() && dsp().sampleRate > 0 ? dsp().sampleRate : 44100.0;
    const uint32_t rampLength = FloatParameterRamp::lengthFor(rate);
    masterGain_.setLength(rampLength, true);
    fileGain_.setLength(rampLength, true);
    layoutFresh_.store(true, std::memory_order_release);
}

void AudioFileLooper2::initialize()
{
    DeclaredNodlet::initialize();
    const double rate = getDSPInfo() && dsp().sampleRate > 0 ? dsp().sampleRate : 44100.0;
    // The smallest beat count depends on the sample rate (about 0.000378 at 44100), so
    // dspInfoChanged() sets it again.
    getParameter(NumberOfBeats)->setMin(16.666666666666668 / rate);
    makeStreamer();
    if (!idleRegistered_ && getContext()) {
        getContext()->addGuiIdleListener(this);
        getContext()->addNonGuiIdleListener(this);
        idleRegistered_ = true;
    }
}

void AudioFileLooper2::dspInfoChanged()
{
    DeclaredNodlet::dspInfoChanged();
    const double rate = getDSPInfo() && dsp().sampleRate > 0 ? dsp().sampleRate : 44100.0;
    getParameter(NumberOfBeats)->setMin(16.666666666666668 / rate);
    makeStreamer();
}

void AudioFileLooper2::install(const LayoutKey& key, double qnPerSample)
{
    // The key is stored before the early returns, so a missing file or empty layout is not tried
    // again in every block. It also keeps the loop points unclamped: the clamping below works on a
    // copy, as a clamped key would never match the unclamped description again.
    installedKey_ = key;
    installedEmpty_ = true;
    installedLayout_.clear();
    PxAudioFile* file = current_.file;
    if (!file)
        return;
    const uint32_t frames = file->getNumFrames();
    FileLoopInfo within = key.info;
    clampLoopPoints(within, frames);
    buildBarLayout(within, {key.adapt, key.syncBarLength, qnPerSample}, installedLayout_);
    if (installedLayout_.empty())
        return;
    const double engineRate = getDSPInfo() && dsp().sampleRate > 0 ? dsp().sampleRate : 44100.0;
    // File frames per output sample at original speed: a 44100 file in a 48000 engine gives
    // 0.91875.
    const double ratio = file->format.samplerate > 0 ? file->format.samplerate / engineRate : 1.0;
    const Sample* left = file->getChannelData(0);
    const Sample* right = file->getNumChannels() > 1 ? file->getChannelData(1) : nullptr;
    const size_t n = installedLayout_.size();
    for (size_t i = 0; i < n; ++i) {
        const BarRegion& r = installedLayout_[i];
        regions_[i] = AudioRegion{r.start, r.kind, r.length, left, right, r.firstFrame, r.endFrame, ratio, frames};
    }
    streamer_->setLayout({regions_.get(), n});
    installedEmpty_ = false;
}

void AudioFileLooper2::adoptPendingFile()
{
    HeldAudioFile chosen;
    if (!pending_.take(chosen))
        return;
    releasePooledAudio(current_);
    current_ = chosen;
    currentFrames_.store(chosen.file ? chosen.file->getNumFrames() : 0, std::memory_order_relaxed);
    // Needed even when the same record is chosen again, since the key alone would then match and
    // the old layout would stay.
    layoutFresh_.store(true, std::memory_order_release);
}

void AudioFileLooper2::onNonGuiIdle()
{
    if (streamer_)
        streamer_->reportOverruns();
    // The gate is tried only when a file is waiting, and left only after it was entered.
    if (!pending_.waiting() || !gate_.enterIdle(*this))
        return;
    adoptPendingFile();
    gate_.leave();
}

// Reads current_, so a pending file has to be adopted first.
AudioFileLooper2::LayoutKey AudioFileLooper2::neededKey(const FileLoopInfo& edit, bool synced,
                                                        const SyncInfo* sync) const
{
    LayoutKey key;
    key.record = current_.record;
    key.info = edit;
    key.adapt = synced && edit.meterAdaptation == AdaptTruncNMute;
    key.syncBarLength = key.adapt && sync ? audio_file_looper2_play::barLengthOf(*sync) : 0.0;
    key.valid = true;
    return key;
}

void AudioFileLooper2::silence(uint32_t n)
{
    std::fill_n(out(0), n, Sample(0));
    std::fill_n(out(1), n, Sample(0));
}

// Expects a total length above zero, which process() checks beforehand. Running free, the position
// wraps by the length: 5.5 in a loop of 4 becomes 1.5.
double AudioFileLooper2::nextLoopPosition(bool synced, const SyncInfo* sync, const FileLoopInfo& edit, bool fresh)
{
    const double L = streamer_->totalLength();
    double position = loopPosition_;
    if (!synced) {
        if (position > L)
            position = std::fmod(position, L);
        return position;
    }
    double Q = L;
    if (sync->looping) {
        if (position < sync->loopStart)
            position = sync->loopStart;
        Q = std::min(sync->loopEnd, L);
        if (position > sync->loopEnd || position > Q)
            position = sync->ppqPos;
    }
    if (edit.meterAdaptation == AdaptTruncNMute) {
        // With "Trunc-n-Mute" the position normally runs on from the last block. It is tied to the
        // transport again only past the end, after a new layout or when the transport reports a
        // change: at 8.01 in a bar that starts at 8 it becomes 0.01.
        if (position > Q || fresh || sync->changed) {
            const double A = sync->looping && L > sync->loopStart ? sync->loopStart : sync->barStartPos;
            position = sync->ppqPos - A;
        }
    } else {
        // Without adaptation the transport position decides in every block: 9.5 with a length of 4
        // plays at 1.5.
        position = sync->ppqPos;
        if (position > Q && Q > 0.0)
            position = std::fmod(position, Q);
    }
    // A transport position before zero plays from the loop's start.
    return std::max(position, 0.0);
}

void AudioFileLooper2::process()
{
    const uint32_t n = blockSize();
    if (!gate_.enterBlock(getCurrentStamp())) {
        // The idle pass is taking a file over, which it does only while the
        // module is not processed: this is the first block after a pause.
        silence(n);
        return;
    }
    const SyncInfo* sync = getSyncSource() ? getSyncInfo() : nullptr;
    const bool synced = sync != nullptr;
    const bool playing = synced && sync->playing == 1;
    const double rate = getDSPInfo() && dsp().sampleRate > 0 ? dsp().sampleRate : 44100.0;
    adoptPendingFile();
    // A new file, loop description or transport meter is laid out before
    // this block renders.
    const FileLoopInfo edit = edit_.load();
    const LayoutKey needed = neededKey(edit, synced, sync);
    // The exchange stands first so that the flag is cleared even when the key differs too;
    // otherwise the next block would lay out a second time.
    if (layoutFresh_.exchange(false, std::memory_order_acq_rel) || !needed.matches(installedKey_)) {
        install(needed, synced ? sync->tempo / 60.0 / rate : 0.0);
        positionFresh_ = true;
    }

    const bool usable = current_.file && installedKey_.valid && installedKey_.record == current_.record &&
                        !installedEmpty_ && streamer_->totalLength() > 0.0;
    if (!hasFile_.load(std::memory_order_acquire) || (synced && !playing) || !usable) {
        masterGain_.settle();
        fileGain_.settle();
        silence(n);
        gate_.leave();
        return;
    }
    const bool fresh = positionFresh_;
    // Cleared only by a playing block, so a layout installed while the transport stands still is
    // aligned once it starts.
    positionFresh_ = false;
    loopPosition_ = nextLoopPosition(synced, sync, edit, fresh);
    const double tempo = synced ? sync->tempo : edit.origBPM;
    // Quarter notes covered by this block: 120 BPM at 48000 with 512 samples gives about 0.0213.
    const double span = tempo / 60.0 / rate * n;
    const bool mono = current_.file->getNumChannels() < 2;
    streamer_->setPosition(out(0), mono ? nullptr : out(1), static_cast<int>(n), span, loopPosition_);
    loopPosition_ += span;
    readPosition_.store(streamer_->readPosition(), std::memory_order_relaxed);
    applyGain(n, mono);
    gate_.leave();
}

void AudioFileLooper2::applyGain(uint32_t n, bool mono)
{
    Sample* left = out(0);
    Sample* right = out(1);
    const FloatParameterRamp::Block master = masterGain_.nextBlock(n);
    const FloatParameterRamp::Block file = fileGain_.nextBlock(n);
    // Both ramps restart together, so their counts differ only when a
    // change reached one of them a block before the other.
    const uint32_t ramped = std::max(master.count, file.count);
    // A ramp that ends earlier holds its rest value: with counts of 100 and 64, the shorter one is
    // constant from sample 64 on. For mono files the right side copies the left after its gain, so
    // the gain is not applied twice.
    float m = master.start;
    float f = file.start;
    uint32_t i = 0;
    for (; i < ramped; ++i) {
        const float mg = i < master.count ? m : master.rest;
        const float fg = i < file.count ? f : file.rest;
        const Sample g = static_cast<Sample>(fg * mg);
        left[i] *= g;
        right[i] = mono ? left[i] : right[i] * g;
        f += file.step;
        m += master.step;
    }
    const Sample g = static_cast<Sample>(file.rest * master.rest);
    for (; i < n; ++i) {
        left[i] *= g;
        right[i] = mono ? left[i] : right[i] * g;
    }
}

double AudioFileLooper2::computePlayPosition() const
{
    const uint32_t frames = currentFrames_.load(std::memory_order_relaxed);
    return frames > 0 ? readPosition_.load(std::memory_order_relaxed) / frames : 0.0;
}

float AudioFileLooper2::getCursorPosition(int32_t index)
{
    (void)index;
    const double position = computePlayPosition();
    // Remembers what the view was given; OnIdle() notifies only while the position differs from
    // it.
    lastPlayPosition_.store(position, std::memory_order_relaxed);
    return static_cast<float>(position);
}

void AudioFileLooper2::OnIdle(double elapsedMs)
{
    idleMs_ += elapsedMs;
    if (idleMs_ < kCursorRefreshMs)
        return;
    // Starts again from zero instead of keeping the remainder, so a late idle call leads to one
    // check, not several.
    idleMs_ = 0.0;
    if (computePlayPosition() != lastPlayPosition_.load(std::memory_order_relaxed))
        notifyListeners(1);
}

} // namespace tarvik
