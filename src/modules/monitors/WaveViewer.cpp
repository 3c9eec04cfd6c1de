/*
 * Records the channels into one buffer for a waveform view while passing them on to the outputs.
 * The processing side writes under a lock that it tries once per block; the idle callbacks take
 * the same lock to resize, clear or let the view read. Atomic flags carry the requests across: new
 * data, a clear, a pending resize. The view reads through the Provider, which looks into the
 * module's own buffer and counters.
 */
#include "modules/monitors/WaveViewer.h"

#include "model/context/DSPInfo.h"
#include "model/context/NodletContext.h"
#include "util/Log.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <new>

namespace tarvik {

// The view's data source: the module's frames, channels and buffers.
class WaveViewer::Provider : public AudioDataProvider {
public:
    explicit Provider(WaveViewer& owner) : owner_(owner) {}
    uint32_t getNumFrames() override { return owner_.frames(); }
    uint32_t getNumChannels() override { return owner_.channels_; }
    Sample* getChannelData(uint32_t channel) override
    {
        // The interface asks for a mutable pointer, hence the cast. A channel out of range gives
        // null.
        return channel < owner_.channels_ ? const_cast<Sample*>(owner_.channelData(channel)) : nullptr;
    }
    // About to change, then changed; nothing without listeners.
    void changed()
    {
        if (listeners.empty())
            return;
        notifyListeners(0);
        notifyListeners(1);
    }

private:
    WaveViewer& owner_;
};

// A channel count of 0 becomes 1, so that there is a pin and the id below names a real count.
WaveViewer::WaveViewer(uint32_t channels, bool basic) : channels_(std::max(1u, channels)), basic_(basic)
{
    char id[64];
    std::snprintf(id, sizeof id, basic ? "com.tarvik.BasicWaveViewer_%u" : "com.tarvik.WaveViewer_%u", channels_);
    declare(id, "WaveViewer").removeFlags(FlagRandomize);
    // The basic form has two more inputs behind the channels: the gate at index channels_ and the
    // clear trigger at channels_ + 1. They have no outputs.
    pins(SignalSample, channels_ + (basic ? 2 : 0), channels_);
    param(SizeMs, "Size in ms").range(kMinMs, kMaxMs).value(kDefaultMs).step(0.01).decimals(6)
        .control(Control::TextBox).visible(true).remote(true)
        .onChange([this](Parameter* p) {
            // A change that brings its parameter is only marked here, and onNonGuiIdle does the
            // reallocation; a call without one resizes at once.
            if (p) {
                keepSizeInRange();
                resizePending_.store(true, std::memory_order_release);
            } else {
                resize();
            }
        });
}

AudioDataProvider* WaveViewer::provider() const
{
    return provider_.get();
}

WaveViewer::~WaveViewer()
{
    if (registeredIdle_ && getContext()) {
        getContext()->removeNonGuiIdleListener(this);
        getContext()->removeGuiIdleListener(this);
    }
    // The provider refers back to this object, so it goes while the buffer and counters it reads
    // still exist.
    provider_.reset();
}

void WaveViewer::nameConnectors()
{
    DeclaredNodlet::nameConnectors();
    if (!basic_ || inputPins().size() < channels_ + 2)
        return;
    inputPins()[channels_].name = "Capture Gate";
    inputPins()[channels_ + 1].name = "Clear Contents Trigger";
}

void WaveViewer::initialize()
{
    if (!provider_)
        provider_ = std::make_unique<Provider>(*this);
    if (!registeredIdle_ && getContext()) {
        getContext()->addNonGuiIdleListener(this);
        getContext()->addGuiIdleListener(this);
        registeredIdle_ = true;
    }
    if (!buffer_) {
        // A second per channel; the announcement of every parameter that
        // follows initialisation brings it to "Size in ms".
        capacityMs_.store(kDefaultMs, std::memory_order_relaxed);
        const DSPInfo* dsp = getDSPInfo();
        const uint32_t frames = dsp ? dsp->intSampleRate : 0;
        buffer_.reset(new (std::nothrow) Sample[size_t(frames) * channels_]());
        // Without memory the viewer captures nothing and passes its inputs on.
        if (!buffer_)
            Log::error("WaveViewer: no memory for %u frames of %u channels", frames, channels_);
        allocated_ = buffer_ ? frames : 0;
        frames_.store(allocated_, std::memory_order_relaxed);
        writePos_ = 0;
    }
}

// Puts back an unreadable or out-of-range size and answers true if it had to. The value returns to
// the duration last allocated, not to the nearer limit, or to the default while that is 0 after
// freeBuffer.
bool WaveViewer::keepSizeInRange()
{
    Parameter* size = getParameter(SizeMs);
    double ms = 0;
    if (!size || (size->getValue(ms) && ms >= kMinMs && ms <= kMaxMs))
        return false;
    const double capacity = capacityMs_.load(std::memory_order_relaxed);
    setParameterDouble(size, capacity > 0.0 ? capacity : kDefaultMs);
    fireParameterUpdate(size, false);
    return true;
}

void WaveViewer::lockFromGui()
{
    // Polls every 10 ms. Waiting is left to this side, as process gives up after one try.
    while (!lock_.tryLock())
        usleep(10000);
}

// Without a buffer the next resize has to allocate. The same duration needs another frame count at
// another rate: 1000 ms are 44100 frames at 44.1 kHz and 96000 at 96 kHz.
void WaveViewer::freeBuffer()
{
    lockFromGui();
    buffer_.reset();
    allocated_ = 0;
    frames_.store(0, std::memory_order_relaxed);
    writePos_ = 0;
    capacityMs_.store(0.0, std::memory_order_relaxed);
    lock_.unlock();
}

void WaveViewer::resize()
{
    keepSizeInRange();
    double ms = 0;
    getParameter(SizeMs)->getValue(ms);
    const DSPInfo* dsp = getDSPInfo();
    const double perMs = dsp ? dsp->sampleRate * 0.001 : 0.0;
    uint32_t frames = static_cast<uint32_t>(ms * perMs);
    // The limit counts samples over all channels, so more channels leave fewer frames for each.
    const uint64_t maxFrames = kMaxBufferSamples / std::max<uint32_t>(channels_, 1);
    if (frames > maxFrames) {
        Log::error("WaveViewer: %.0f ms at %.0f Hz do not fit, the buffer keeps %llu frames", ms,
                   dsp ? dsp->sampleRate : 0.0, static_cast<unsigned long long>(maxFrames));
        frames = static_cast<uint32_t>(maxFrames);
    }
    lockFromGui();
    // With 1000 ms allocated at 48 kHz, a size of 500 shows 24000 frames and going back to 1000
    // shows 48000 again; 2000 takes new, zeroed memory. Channels start allocated_ samples apart,
    // so shrinking does not move them.
    if (buffer_ && ms <= capacityMs_.load(std::memory_order_relaxed)) {
        // Shrinking, or growing back within the allocation: the memory stays.
        frames_.store(std::min(frames, allocated_), std::memory_order_relaxed);
    } else {
        buffer_.reset(new (std::nothrow) Sample[size_t(frames) * channels_]());
        // Without memory the viewer captures nothing and passes its inputs on.
        if (!buffer_)
            Log::error("WaveViewer: no memory for %u frames of %u channels", frames, channels_);
        allocated_ = buffer_ ? frames : 0;
        frames_.store(allocated_, std::memory_order_relaxed);
        capacityMs_.store(ms, std::memory_order_relaxed);
    }
    // A shorter size can leave the position behind the end, such as 30000 of 24000 frames.
    if (writePos_ >= frames_.load(std::memory_order_relaxed))
        writePos_ = 0;
    lock_.unlock();
}

void WaveViewer::notifyView()
{
    if (!provider_)
        return;
    // The layers compute their peaks from the buffer while they are told:
    // the writer stays out meanwhile.
    lockFromGui();
    provider_->changed();
    lock_.unlock();
}

void WaveViewer::dspInfoChanged()
{
    freeBuffer();
    resize();
    notifyView();
}

// Writes a block into the ring; the caller holds the lock. With 100 frames, position 90 and 30
// samples, 10 go to the end, 20 to the start, and the position becomes 20.
void WaveViewer::captureRing(uint32_t n)
{
    const uint32_t frames = frames_.load(std::memory_order_relaxed);
    if (frames == 0)
        return;
    if (writePos_ >= frames)
        writePos_ = 0;
    uint32_t done = std::min(frames - writePos_, n);
    for (uint32_t c = 0; c < channels_; ++c)
        std::copy_n(in(static_cast<int>(c)), done, buffer_.get() + size_t(c) * allocated_ + writePos_);
    writePos_ += done;
    // The rest from the start of the buffer, piece by piece: a block longer
    // than the buffer leaves its last samples in ring order.
    while (done < n) {
        writePos_ = 0;
        const uint32_t piece = std::min(frames, n - done);
        for (uint32_t c = 0; c < channels_; ++c)
            std::copy_n(in(static_cast<int>(c)) + done, piece, buffer_.get() + size_t(c) * allocated_);
        writePos_ = piece == frames ? 0 : piece;
        done += piece;
    }
    if (writePos_ >= frames)
        writePos_ = 0;
    // The release pairs with the acquire of the idle callbacks that take the mark.
    newData_.store(true, std::memory_order_release);
}

// Records only samples whose gate is exactly 1.0, and each opening starts again at frame 0. For
// the gate 0, 1, 1, 0, 1 the samples land at 0, 1 and then 0. gateOpen_ outlives the block, so a
// gate held across the border goes on without a restart.
bool WaveViewer::captureGated(uint32_t n)
{
    const Sample* gate = in(static_cast<int>(channels_));
    const Sample* clear = in(static_cast<int>(channels_ + 1));
    const uint32_t frames = frames_.load(std::memory_order_relaxed);
    bool written = false;
    for (uint32_t k = 0; k < n; ++k) {
        const bool open = gate[k] == 1.0;
        if (open && !gateOpen_)
            writePos_ = 0;
        // Only a request: the zeroing is left to onNonGuiIdle, to keep it out of the processing.
        if (clear[k] == 1.0)
            clearRequested_.store(true, std::memory_order_relaxed);
        if (open && frames > 0) {
            for (uint32_t c = 0; c < channels_; ++c)
                buffer_[size_t(c) * allocated_ + writePos_] = in(static_cast<int>(c))[k];
            if (++writePos_ >= frames)
                writePos_ = 0;
            written = true;
        }
        gateOpen_ = open;
    }
    return written;
}

void WaveViewer::process()
{
    const uint32_t n = blockSize();
    // When an idle callback holds the lock, this block is not recorded, but it still reaches the
    // outputs below.
    if (lock_.tryLock()) {
        if (basic_) {
            // A mark the view has not seen yet stays set.
            if (captureGated(n))
                newData_.store(true, std::memory_order_release);
        } else {
            captureRing(n);
        }
        lock_.unlock();
    }
    for (uint32_t c = 0; c < channels_; ++c)
        std::copy_n(in(static_cast<int>(c)), n, out(static_cast<int>(c)));
}

void WaveViewer::onNonGuiIdle()
{
    // One job per pass, in this order, so a clear waits for a pass without resize or new data. The
    // mark is taken before the work, so a change arriving meanwhile leads to another resize.
    if (resizePending_.exchange(false, std::memory_order_acquire)) {
        resize();
        notifyView();
    } else if (newData_.exchange(false, std::memory_order_acquire)) {
        notifyView();
    } else if (clearRequested_.load(std::memory_order_relaxed)) {
        lockFromGui();
        const uint32_t frames = frames_.load(std::memory_order_relaxed);
        if (buffer_)
            for (uint32_t c = 0; c < channels_; ++c)
                std::fill_n(buffer_.get() + size_t(c) * allocated_, frames, Sample(0));
        // Reset under the lock, since captureGated sets it under the same lock and no request can
        // slip in between.
        clearRequested_.store(false, std::memory_order_relaxed);
        // The listeners are told directly because notifyView would try to take the lock already
        // held here.
        if (provider_)
            provider_->changed();
        lock_.unlock();
    }
}

void WaveViewer::OnIdle(double elapsedMs)
{
    idleMs_ += elapsedMs;
    if (idleMs_ < 50)
        return;
    // Both idle callbacks take the same mark, so whichever comes first tells the view. Here that
    // happens at most once per 50 ms: with steps of 20 ms, on every third call.
    if (newData_.exchange(false, std::memory_order_acquire))
        notifyView();
    idleMs_ = 0;
}

} // namespace tarvik
