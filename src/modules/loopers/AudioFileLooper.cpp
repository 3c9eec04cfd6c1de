/*
 * Reads a held audio file with a fractional position that moves by one step per output sample and
 * jumps back at the loop's ends. A choice only offers a file; adoptPendingFile later makes it
 * current and derives the loop end, the rate ratio and the channel pointers that process works
 * from. The step comes from the speed parameter or, when following a source, from its tempo. Once
 * process has entered the gate, each way out of it must leave the gate again.
 */
#include "modules/loopers/AudioFileLooper.h"

#include "document/media/MediaPool.h"
#include "files/media/PxAudioFile.h"
#include "model/context/DSPInfo.h"
#include "model/context/NodletContext.h"
#include "util/SyncInfo.h"
#include "modules/audio/common/AudioFileChoices.h"
#include "modules/audio/common/InterpolationChoices.h"
#include "modules/buffers/RecordBuffer.h"

#include <algorithm>
#include <cmath>

namespace tarvik {

AudioFileLooper::AudioFileLooper()
{
    declare(kTypeId, "Tamboro Looper").addFlags(FlagSyncable);
    pins(SignalSample, 0, 2);
    poolFileParam(AudioFile, "Audio File", "isMediaPoolAudio");
    onChange({AudioFile}, [this] {
        const Parameter* file = getParameter(AudioFile);
        // An empty hold is offered too, so that choosing nothing replaces the current file instead
        // of leaving it playing.
        setPendingFile(file ? holdPooledAudio(file->getStringValue()) : HeldAudioFile{});
    });
    poolShortcutParam(Shortcut);
    // Following a source the speed is not used; a change then is dropped.
    param(Speed, "Speed").range(-2, 2).value(1.0).step(0.01).unit("x").decimals(3)
        .onChange([this](Parameter* p) {
            if (!p || !getSyncSource())
                speed_.store(param(Speed).value(), std::memory_order_relaxed);
        });
    param(Amplitude, "Amplitude")
        .range(0, 3.1622776601683795)
        .value(1.0)
        .step(0.1)
        .unit("dB")
        .decimals(3)
        .curve(Parameter::CurveAmplitudeCube);
    param(Interpolation, "Interpolation")
        .choices(interpolationChoices())
        .value(RecordBuffer::Spline6);
    choices_ = std::make_unique<AudioFileChoices>(
        *getParameter(AudioFile),
        [this](const std::string&, const std::string& name, int) { getParameter(AudioFile)->addChoice(name); },
        [this](const std::string&, const std::string& name, int) { getParameter(AudioFile)->removeChoice(name); },
        MediaPool::Audio);
}

AudioFileLooper::~AudioFileLooper()
{
    // Unregistered first, before the members that the idle pass works on are released.
    if (idleRegistered_ && getContext())
        getContext()->removeNonGuiIdleListener(this);
    choices_.reset();
    releasePooledAudio(current_);
}

void AudioFileLooper::initialize()
{
    DeclaredNodlet::initialize();
    // The flag keeps a second initialize from registering twice and tells the destructor whether
    // there is a registration to take back.
    if (!idleRegistered_ && getContext()) {
        getContext()->addNonGuiIdleListener(this);
        idleRegistered_ = true;
    }
}

void AudioFileLooper::dspInfoChanged()
{
    DeclaredNodlet::dspInfoChanged();
    // File frames per output sample: a 96000 Hz file at an output rate of 48000 Hz gives 2.
    if (current_.file && getDSPInfo() && dsp().sampleRate > 0)
        rateRatio_ = current_.file->format.samplerate / dsp().sampleRate;
}

void AudioFileLooper::adoptPendingFile()
{
    HeldAudioFile chosen;
    if (!pending_.take(chosen))
        return;
    releasePooledAudio(current_);
    current_ = chosen;
    // These pointed into the file just released, so they are cleared before any early return.
    channelData_[0] = channelData_[1] = nullptr;
    PxAudioFile* file = chosen.file;
    const uint32_t channels = file ? file->getNumChannels() : 0;
    // A file without frames (or channels) is no file: its loop end would
    // wrap around to the largest count and read far past its samples.
    if (!file || channels == 0 || file->getNumFrames() == 0) {
        releasePooledAudio(current_);
        current_ = {};
        return;
    }
    loopStart_ = 0.0;
    // The loop ends on the last frame's index, 999 for 1000 frames.
    loopEnd_ = static_cast<double>(file->getNumFrames() - 1);
    // A one-frame loop has no length: its phase stays 0.
    inverseLength_ = loopEnd_ > 0.0 ? 1.0 / loopEnd_ : 0.0;
    // phase_ outlives the change of file: 0.25 in a loop ending at 999 continues at 249.75.
    position_ = loopEnd_ * phase_;
    channelData_[0] = file->getChannelData(0);
    channelData_[1] = channels > 1 ? file->getChannelData(1) : channelData_[0];
    rateRatio_ = getDSPInfo() && dsp().sampleRate > 0 ? file->format.samplerate / dsp().sampleRate : 1.0;
}

void AudioFileLooper::onNonGuiIdle()
{
    // Looks for a waiting file first, since a block that finds the gate taken has to play silence.
    if (!pending_.waiting() || !gate_.enterIdle(*this))
        return;
    adoptPendingFile();
    gate_.leave();
}

void AudioFileLooper::silence(uint32_t n)
{
    std::fill_n(out(0), n, Sample(0));
    std::fill_n(out(1), n, Sample(0));
}

void AudioFileLooper::process()
{
    const uint32_t n = blockSize();
    if (!gate_.enterBlock(getCurrentStamp())) {
        silence(n); // the idle pass is taking a file over right now
        return;
    }
    const double amplitude = param(Amplitude).value();
    // The gain reaches the new amplitude in equal steps, so going from 0 to 1 in 64 samples adds
    // 1/64 each time. A silent block leaves gain_ where it was.
    const double gainStep = (amplitude - gain_) / n;
    // Has to come before the step is worked out, which uses the rate ratio and loop end of the
    // file now current.
    adoptPendingFile();

    const SyncInfo* source = getSyncSource() ? getSyncInfo() : nullptr;
    const bool synced = source && current_.file;
    double step = rateRatio_ * speed_.load(std::memory_order_relaxed);
    int64_t restartAt = -1;
    if (synced) {
        const double rate = getDSPInfo() ? dsp().sampleRate : 0.0;
        // Four quarter notes last 240 / tempo seconds: 120 bpm at 48000 Hz make 96000 samples, and
        // a loop ending at 48000 then moves 0.5 frames per sample.
        const double barSamples = source->tempo > 0 ? 240.0 / source->tempo * rate : 0.0;
        step = barSamples > 0 ? (loopEnd_ - loopStart_) / barSamples : 0.0;
        if (source->samplesToNextBar >= 0 && static_cast<uint32_t>(source->samplesToNextBar) <= n)
            restartAt = source->samplesToNextBar;
    }
    // A step that is not finite would spoil position_ for later samples as well, so it is treated
    // like a stopped source: silence, and a return to the beginning.
    if ((synced && source->playing != 1) || !current_.file || !std::isfinite(step)) {
        silence(n);
        position_ = 0.0;
        phase_ = 0.0;
        gate_.leave();
        return;
    }
    const int32_t mode = param(Interpolation).integer();
    const Sample* left = channelData_[0];
    const Sample* right = channelData_[1];
    Sample* outLeft = out(0);
    Sample* outRight = out(1);
    for (uint32_t i = 0; i < n; ++i) {
        if (static_cast<int64_t>(i) == restartAt) {
            position_ = loopStart_;
            phase_ = 0.0;
        } else if (step > 0) {
            // A position left outside the loop by a change of direction
            // restarts too, so no read ever leaves the file.
            if (!(position_ <= loopEnd_ && position_ >= loopStart_)) {
                position_ = loopStart_;
                phase_ = 0.0;
            }
        } else if (!(position_ >= loopStart_ && position_ <= loopEnd_)) {
            position_ = loopEnd_;
            phase_ = 1.0;
        }
        const double l = RecordBuffer::interpolate(left, position_, mode);
        // A mono file has the same pointer for both channels, so its interpolation is done once.
        const double r = right == left ? l : RecordBuffer::interpolate(right, position_, mode);
        outLeft[i] = static_cast<Sample>(l * gain_);
        outRight[i] = static_cast<Sample>(r * gain_);
        position_ += step;
        phase_ = position_ * inverseLength_;
        gain_ += gainStep;
    }
    gate_.leave();
}

} // namespace tarvik
