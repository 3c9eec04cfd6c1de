/*
 * Plays and records one channel at positions given for each sample, under a mutex that process
 * only tries to take. Work that should not run inside a block is left as a flag, resizePending_ or
 * clearPending_, which onNonGuiIdle picks up. That pass comes only after initialize has registered
 * the module with its context.
 */
#include "modules/buffers/BasicAudioBuffer.h"

#include "model/context/DSPInfo.h"
#include "model/context/NodletContext.h"
#include "modules/audio/common/InterpolationChoices.h"

#include <algorithm>

namespace tarvik {

BasicAudioBuffer::BasicAudioBuffer()
{
    declare(kTypeId, "Basic Audio Buffer").removeFlags(FlagRandomize);
    pins(SignalSample,
         {"Audio Input", "Play Position [0, # of samples-1]", "Play Gate", "Record Gate",
          "Record Position [0, # of samples-1]", "Clear Contents Trigger"},
         {"Audio Output", "Number of samples in buffer"});
    param(SizeMs, "Size in ms").range(1, 360000).value(5000).step(0.01).decimals(0).control(Control::TextBox)
        .onChange([this](Parameter* p) {
            // sizeChanged gets resizePending_, the flag the idle pass serves; a true result sizes
            // the buffer at once.
            if (buffer_.sizeChanged(*this, p, *getParameter(SizeMs), resizePending_))
                resizeBuffer();
        });
    param(InterpolationType, "Interpolation")
        .choices(interpolationChoices())
        .value(RecordBuffer::Spline6);
    boolParam(ImmediateClearing, "Immediate buffer clearing");
}

BasicAudioBuffer::~BasicAudioBuffer()
{
    if (registered_ && getContext())
        getContext()->removeNonGuiIdleListener(this);
}

void BasicAudioBuffer::initialize()
{
    // registered_ keeps a repeated initialize from adding the listener twice, and tells the
    // destructor whether there is one to remove.
    if (!registered_ && getContext()) {
        getContext()->addNonGuiIdleListener(this);
        registered_ = true;
    }
}

void BasicAudioBuffer::dspInfoChanged()
{
    buffer_.release();
    resizeBuffer();
}

void BasicAudioBuffer::resizeBuffer()
{
    if (Parameter* size = getParameter(SizeMs); size && getDSPInfo())
        buffer_.resizeFrom(*this, *size, dsp().samplesPerMs);
}

void BasicAudioBuffer::process()
{
    const uint32_t n = blockSize();
    Sample* audio = out(AudioOutput);
    Sample* countOut = out(SampleCountOut);
    const uint32_t count = buffer_.count();
    // Trying instead of waiting keeps the processing thread from stalling behind a resize or
    // clear. The sample count is still put out in the silent block.
    const bool locked = buffer_.mutex().tryLock();
    if (!locked || !buffer_.exists()) {
        if (locked)
            buffer_.mutex().unlock();
        std::fill_n(audio, n, Sample(0));
        std::fill_n(countOut, n, static_cast<Sample>(count));
        return;
    }
    const Sample* input = in(AudioInput);
    const Sample* playPosition = in(PlayPosition);
    const Sample* playGate = in(PlayGate);
    const Sample* recordGate = in(RecordGate);
    const Sample* recordPosition = in(RecordPosition);
    const Sample* clear = in(ClearTrigger);
    const int32_t mode = param(InterpolationType).integer();
    const Sample* y = buffer_.channel(0);
    for (uint32_t j = 0; j < n; ++j) {
        const double p = playPosition[j];
        const double r = recordPosition[j];
        // Playback comes before recording, so with both at the same position the older sample is
        // heard. A NaN position fails the comparisons and gives silence.
        if (p >= 0.0 && p < count && playGate[j] == Sample(1.0) && !clearPending_.load(std::memory_order_relaxed))
            audio[j] = static_cast<Sample>(RecordBuffer::interpolate(y, p, mode));
        else
            audio[j] = 0;
        // The position is cut toward zero, so (-1, 0) records at 0.
        if (r > -1.0 && r < count && recordGate[j] == Sample(1.0))
            buffer_.record(0, static_cast<uint32_t>(r), input[j]);
        countOut[j] = static_cast<Sample>(count);
        if (clear[j] == Sample(1.0)) {
            // The mutex is already held here, hence clearLocked. The guard samples beyond the
            // count are cleared too, as interpolation near the end may read them.
            if (param(ImmediateClearing).flag())
                buffer_.clearLocked(count + RecordBuffer::kGuardSamples);
            else
                clearPending_.store(true, std::memory_order_release);
        }
    }
    buffer_.mutex().unlock();
}

void BasicAudioBuffer::onNonGuiIdle()
{
    // The exchange takes the request before the work starts, so one made during the resize is kept
    // for the next pass.
    if (resizePending_.exchange(false, std::memory_order_acq_rel))
        resizeBuffer();
    if (clearPending_.load(std::memory_order_acquire)) {
        buffer_.clearPolitely(buffer_.count() + RecordBuffer::kGuardSamples);
        // Lowered only after the clear, because process mutes playback while the flag is set.
        clearPending_.store(false, std::memory_order_release);
    }
}

} // namespace tarvik
