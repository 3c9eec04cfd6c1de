/*
 * Cuts a stream of host blocks into fixed blocks of C = serverSize_ frames for a listener and
 * returns the results in host-sized pieces. receive or receive64 enters run, which calls
 * queueInput, runBlocks and deliverOutput in that order, each relying on the positions the step
 * before left. Audio, MIDI offsets and transport records are counted from the front of their FIFO,
 * so whatever shifts the audio must shift the offsets equally. Once primed, inFill_ + outFill_
 * equals C between calls in latency mode; without latency both are 0.
 */
#include "rewire-device/SlaveAdapter.h"

#include "rewire-device/DeviceUtilities.h"
#include "util/Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tarvik {
inline namespace rwdev {

namespace {

// Room for a few blocks' worth of the link's MIDI before a queue must grow.
constexpr size_t kReservedEvents = 4 * size_t(link::kMaxMidiEvents);

// One allocation holds the samples of all channels back to back, so zeroFifos can clear a FIFO
// with one memset; with size 1536, channel 2 starts at sample 3072. A count of 0 succeeds with
// null pointers. Old pointers are overwritten, not freed, so release has to come before a second
// call.
template <class S>
bool makeFifo(S**& channels, S*& data, int32_t count, int32_t size)
{
    channels = nullptr;
    data = nullptr;
    if (count <= 0)
        return true;
    channels = static_cast<S**>(defaultAlloc(sizeof(S*) * size_t(count)));
    if (!channels)
        return false;
    data = static_cast<S*>(defaultAlloc(sizeof(S) * size_t(count) * size_t(size)));
    if (!data) {
        defaultFree(channels);
        channels = nullptr;
        return false;
    }
    for (int32_t c = 0; c < count; ++c)
        channels[c] = data + size_t(c) * size_t(size);
    return true;
}

template <class S>
void freeFifo(S**& channels, S*& data)
{
    defaultFree(data);
    defaultFree(channels);
    channels = nullptr;
    data = nullptr;
}

// Drops the fraction; the caller has already rounded. Converting a double outside the int32_t
// range is undefined in C++, so such values, NaN and infinities give 0.
int32_t rounded32(double v)
{
    if (!std::isfinite(v) || v >= 2147483647.0 || v <= -2147483648.0)
        return 0;
    return int32_t(v);
}

} // namespace

// fifoSize_ is three times the larger block size: the input holds fewer than C frames before a
// host block is added, and the output ends at most C frames past that block's length. A
// maxClientSize below 1 is kept as given and makes run refuse every block.
SlaveAdapter::SlaveAdapter(int32_t numIn, int32_t numOut, int32_t serverSize, int32_t maxClientSize, bool acgm,
                           SlaveAdapterListener* listener, bool is64)
    : numIn_(std::max(numIn, 0)), numOut_(std::max(numOut, 0)), serverSize_(std::max(serverSize, 1)),
      maxClientSize_(maxClientSize), acgm_(acgm), listener_(listener),
      fifoSize_(3 * std::max(std::max(serverSize, 1), maxClientSize)), is64_(is64)
{
    allocate();
    inPtrs_.assign(size_t(numIn_), nullptr);
    outPtrs_.assign(size_t(numOut_), nullptr);
    inPtrs64_.assign(size_t(numIn_), nullptr);
    outPtrs64_.assign(size_t(numOut_), nullptr);
    for (auto* q : {&midiInQueue_, &midiOutQueue_, &blockMidiIn_, &blockMidiOut_})
        q->reserve(kReservedEvents);
    syncQueue_.reserve(size_t(fifoSize_) + 1);
    Log::info("SlaveAdapter::ctor alloc: %d", fifoSize_);
    Log::info("SlaveAdapter::ctor i/o: %d/%d", numIn_, numOut_);
}

SlaveAdapter::~SlaveAdapter()
{
    Log::info("SlaveAdapter::dtor in");
    release();
    Log::info("SlaveAdapter::dtor out");
}

// The results of makeFifo are not passed on: a failed FIFO keeps a null data pointer, which run
// finds and answers with silence.
void SlaveAdapter::allocate()
{
    if (is64_) {
        makeFifo(inFifo64_.channels, inFifo64_.data, numIn_, fifoSize_);
        makeFifo(outFifo64_.channels, outFifo64_.data, numOut_, fifoSize_);
    } else {
        makeFifo(inFifo_.channels, inFifo_.data, numIn_, fifoSize_);
        makeFifo(outFifo_.channels, outFifo_.data, numOut_, fifoSize_);
    }
}

void SlaveAdapter::release()
{
    freeFifo(inFifo_.channels, inFifo_.data);
    freeFifo(outFifo_.channels, outFifo_.data);
    freeFifo(inFifo64_.channels, inFifo64_.data);
    freeFifo(outFifo64_.channels, outFifo64_.data);
}

void SlaveAdapter::setACGM()
{
    acgm_ = true;
}

// After priming, the first latency_ output frames are read from the FIFO without any application
// block having written them, so old samples left here would be heard.
void SlaveAdapter::zeroFifos()
{
    const size_t n = size_t(fifoSize_);
    if (inFifo_.data)
        std::memset(inFifo_.data, 0, n * sizeof(float) * size_t(numIn_));
    if (outFifo_.data)
        std::memset(outFifo_.data, 0, n * sizeof(float) * size_t(numOut_));
    if (inFifo64_.data)
        std::memset(inFifo64_.data, 0, n * sizeof(double) * size_t(numIn_));
    if (outFifo64_.data)
        std::memset(outFifo64_.data, 0, n * sizeof(double) * size_t(numOut_));
}

void SlaveAdapter::resetContent()
{
    inFill_ = 0;
    outFill_ = 0;
    midiInQueue_.clear();
    midiOutQueue_.clear();
    syncQueue_.clear();
    zeroFifos();
    needsPriming_ = true;
}

// With maxClientSize_ 512 and 1536-frame FIFOs, sizes up to 512 fit as they are, while 1024 needs
// 3072 and reallocates. getLatency answers 0 from here until the next accepted block primes the
// adapter, and setACGM has to be called again if that mode is still wanted.
void SlaveAdapter::resetServerSize(int32_t size)
{
    if (size == serverSize_ || size < 1)
        return;
    serverSize_ = size;
    needsPriming_ = true;
    inFill_ = 0;
    outFill_ = 0;
    latency_ = 0;
    acgm_ = false;
    if (3 * std::max(maxClientSize_, size) > fifoSize_) {
        Log::info("SlaveAdapter::resetServerSize BAD BAD BAD CASE!");
        release();
        fifoSize_ = 3 * std::max(maxClientSize_, size);
        allocate();
    }
    // What the FIFOs held belongs to the former block size: it would be
    // heard again once the new latency is in place.
    zeroFifos();
}

void SlaveAdapter::receive(float** in, float** out, int32_t frames, const std::vector<SlaveMidiEvent>& midiIn,
                           std::vector<SlaveMidiEvent>& midiOut, const SyncInfo& sync, const int32_t* chansActive)
{
    if (!is64_)
        run(inFifo_, outFifo_, inPtrs_.data(), outPtrs_.data(), in, out, frames, midiIn, midiOut, sync,
            chansActive);
}

void SlaveAdapter::receive64(double** in, double** out, int32_t frames, const std::vector<SlaveMidiEvent>& midiIn,
                             std::vector<SlaveMidiEvent>& midiOut, const SyncInfo& sync, const int32_t* chansActive)
{
    if (is64_)
        run(inFifo64_, outFifo64_, inPtrs64_.data(), outPtrs64_.data(), in, out, frames, midiIn, midiOut, sync,
            chansActive);
}

// Trace in latency mode with C = 64 and host blocks of 100: the first call has total 100, runs 1
// block and keeps 36 input and 28 output frames; the second has total 136, runs 2 blocks and keeps
// 8 and 56. The output kept is C - leftover, at least 1, so a latency of C always covers the host
// block.
template <class S>
void SlaveAdapter::run(Fifo<S>& inFifo, Fifo<S>& outFifo, S** inPtrs, S** outPtrs, S** in, S** out, int32_t frames,
                       const std::vector<SlaveMidiEvent>& midiIn, std::vector<SlaveMidiEvent>& midiOut,
                       const SyncInfo& sync, const int32_t* chansActive)
{
    const bool fifosMissing = (numIn_ > 0 && !inFifo.data) || (numOut_ > 0 && !outFifo.data);
    if (frames < 1 || frames > maxClientSize_ || fifosMissing) {
        for (int32_t ch = 0; out && frames > 0 && ch < numOut_; ++ch)
            if (out[ch] && (!chansActive || chansActive[ch]))
                std::memset(out[ch], 0, sizeof(S) * size_t(frames));
        return;
    }
    const int32_t C = serverSize_;
    // Without latency the output of a block must come from that same block:
    // a host block that is not a whole multiple of C returns the adapter to
    // one application block of latency.
    if (acgm_ && frames % C != 0) {
        acgm_ = false;
        // This also sets needsPriming_, so the branch below puts the new latency in place within
        // this same call.
        resetContent();
    }
    int32_t outPos;
    if (needsPriming_) {
        latency_ = acgm_ ? 0 : C;
        outPos = latency_;
        needsPriming_ = false;
    } else {
        outPos = outFill_;
    }
    const int32_t total = inFill_ + frames;
    const int32_t n = total / C;
    queueInput(inFifo, in, frames, midiIn, sync);
    outPos = runBlocks(inFifo, outFifo, inPtrs, outPtrs, n, outPos, sync);

    const int32_t leftover = total - n * C;
    if (n > 0) {
        for (int32_t ch = 0; leftover > 0 && ch < numIn_; ++ch)
            std::memmove(inFifo.channels[ch], inFifo.channels[ch] + n * C, sizeof(S) * size_t(leftover));
        for (SlaveMidiEvent& e : midiInQueue_)
            e.frameOffset -= n * C;
        // An offset may go negative: a record at 36 with 100 frames moves to -92 after two blocks
        // of 64, and its last 8 frames still overlap the next block.
        for (SlaveSyncInfo& s : syncQueue_)
            s.fifoOffset -= n * C;
    }
    inFill_ = leftover;
    deliverOutput(outFifo, out, frames, midiOut, chansActive, outPos);
}

// Input goes behind the inFill_ frames still waiting: with 36 waiting, an event at offset 10 is
// queued at 46. A missing channel is filled with silence to stay in step.
template <class S>
void SlaveAdapter::queueInput(Fifo<S>& inFifo, S** in, int32_t frames, const std::vector<SlaveMidiEvent>& midiIn,
                              const SyncInfo& sync)
{
    for (int32_t ch = 0; ch < numIn_; ++ch) {
        S* dst = inFifo.channels[ch] + inFill_;
        if (in && in[ch])
            std::memcpy(dst, in[ch], sizeof(S) * size_t(frames));
        else
            std::memset(dst, 0, sizeof(S) * size_t(frames));
    }
    for (SlaveMidiEvent e : midiIn) {
        e.frameOffset += inFill_;
        midiInQueue_.push_back(e);
    }
    if (sync.playing)
        syncQueue_.push_back(SlaveSyncInfo{sync, inFill_, frames, frames});
}

template <class S>
int32_t SlaveAdapter::runBlocks(Fifo<S>& inFifo, Fifo<S>& outFifo, S** inPtrs, S** outPtrs, int32_t n,
                                int32_t outPos, const SyncInfo& sync)
{
    const int32_t C = serverSize_;
    size_t taken = 0;
    for (int32_t k = 0; k < n; ++k) {
        const int32_t start = k * C;
        for (int32_t ch = 0; ch < numIn_; ++ch)
            inPtrs[ch] = inFifo.channels[ch] + start;
        blockMidiIn_.clear();
        // Taking stops at the first event past this block, so events must arrive in time order; an
        // early one behind a later one waits for it.
        while (taken < midiInQueue_.size() && midiInQueue_[taken].frameOffset - start < C) {
            SlaveMidiEvent e = midiInQueue_[taken++];
            e.frameOffset -= start;
            blockMidiIn_.push_back(e);
        }
        for (int32_t ch = 0; ch < numOut_; ++ch) {
            outPtrs[ch] = outFifo.channels[ch] + outPos;
            // A listener that writes nothing, or no listener at all, thus gives silence instead of
            // earlier samples.
            std::memset(outPtrs[ch], 0, sizeof(S) * size_t(C));
        }
        blockMidiOut_.clear();
        blockTransport(start, sync);
        if (const int32_t code = blockSync_.prepare(C, blockSync_.sampleRate, nullptr))
            lastSyncFailure_.store(code, std::memory_order_relaxed);
        if (listener_) {
            if constexpr (sizeof(S) == sizeof(float))
                listener_->slaveCallback(inPtrs, outPtrs, C, blockMidiIn_, blockMidiOut_, blockSync_);
            else
                listener_->slaveCallback64(inPtrs, outPtrs, C, blockMidiIn_, blockMidiOut_, blockSync_);
        }
        // Follows the callback so that the listener sees the position before it is moved past this
        // block.
        advanceTransport();
        for (SlaveMidiEvent e : blockMidiOut_) {
            e.frameOffset += outPos;
            midiOutQueue_.push_back(e);
        }
        outPos += C;
    }
    midiInQueue_.erase(midiInQueue_.begin(), midiInQueue_.begin() + std::ptrdiff_t(taken));
    return outPos;
}

// A channel that chansActive leaves out is not written, but its FIFO moves on with the others, so
// it is in step when wanted again. Events are appended to midiOut, which is not cleared here.
template <class S>
void SlaveAdapter::deliverOutput(Fifo<S>& outFifo, S** out, int32_t frames, std::vector<SlaveMidiEvent>& midiOut,
                                 const int32_t* chansActive, int32_t outPos)
{
    for (int32_t ch = 0; out && ch < numOut_; ++ch)
        if (out[ch] && (!chansActive || chansActive[ch]))
            std::memcpy(out[ch], outFifo.channels[ch], sizeof(S) * size_t(frames));

    size_t kept = 0;
    for (SlaveMidiEvent e : midiOutQueue_) {
        if (e.frameOffset < frames) {
            midiOut.push_back(e);
        } else {
            e.frameOffset -= frames;
            midiOutQueue_[kept++] = e;
        }
    }
    midiOutQueue_.resize(kept);

    outFill_ = std::max(outPos - frames, 0);
    // The ranges overlap when more is kept than was delivered, such as 156 frames kept after 100
    // of 256, hence memmove.
    for (int32_t ch = 0; outFill_ > 0 && ch < numOut_; ++ch)
        std::memmove(outFifo.channels[ch], outFifo.channels[ch] + frames, sizeof(S) * size_t(outFill_));
}

// Builds the record for input frames start to start + C. The musical position is read from the
// host when playback begins; after that advanceTransport carries it on.
void SlaveAdapter::blockTransport(int32_t start, const SyncInfo& sync)
{
    if (syncQueue_.empty()) {
        blockSync_.playing = 0;
        blockSync_.tempo = sync.tempo;
        return;
    }
    const int32_t C = serverSize_;
    const int32_t end = start + C;
    // Refers into syncQueue_, so it must not be read after the erase below.
    const SlaveSyncInfo& first = syncQueue_.front();
    blockSync_.sampleRate = first.sync.sampleRate;
    blockSync_.timeSigNumerator = first.sync.timeSigNumerator;
    blockSync_.timeSigDenominator = first.sync.timeSigDenominator;
    blockSync_.quarterNotesPerBar = first.sync.quarterNotesPerBar;
    blockSync_.looping = first.sync.looping;
    if (first.sync.looping) {
        blockSync_.loopStart = first.sync.loopStart;
        blockSync_.loopEnd = first.sync.loopEnd;
    }
    if (!blockSync_.playing) {
        blockSync_.ppqPos = first.sync.ppqPos;
        blockSync_.barStartPos = first.sync.barStartPos;
        blockSync_.samplePosition = std::max(0.0, first.sync.samplePosition - first.fifoOffset);
        blockSync_.changed = 1;
    }
    blockSync_.playing = 1;
    int64_t framesCovered = 0;
    double quarterNotes = 0.0;
    for (SlaveSyncInfo& s : syncQueue_) {
        // Each host block adds quarter notes in proportion to the frames it shares with this
        // block: 36 frames at 120 bpm and 28 at 60 make 93.75 bpm over 64 frames.
        const int32_t overlap = std::min(end, s.fifoOffset + s.frames) - std::max(start, s.fifoOffset);
        if (overlap <= 0 || s.frames <= 0)
            continue;
        framesCovered += overlap;
        quarterNotes += overlap * s.sync.blockQuarterNotes / s.frames;
        s.framesLeft -= overlap;
    }
    syncQueue_.erase(std::remove_if(syncQueue_.begin(), syncQueue_.end(),
                                    [](const SlaveSyncInfo& s) { return s.framesLeft <= 0; }),
                     syncQueue_.end());
    if (quarterNotes > 0.0) {
        const double perMinute = quarterNotes * (1.0 / C * blockSync_.sampleRate) * 60.0;
        // Rounds to five decimals: 120.000004 becomes 120. From about 21474.84 bpm the scaled
        // value leaves the int32_t range and gives 0.
        blockSync_.tempo = rounded32(std::floor(perMinute * 100000.0 + 0.5)) / 100000.0;
        blockSync_.samplePosition += double(framesCovered);
    } else {
        blockSync_.playing = 0;
        blockSync_.tempo = sync.tempo;
    }
}

// Overshoot past the loop end is carried to the loop start: looping from 5 to 9 with bars of 4,
// position 9.25 becomes 5.25 and the bar start 4. One call wraps once and moves on one bar at
// most; a position exactly on the next bar line keeps the old bar start.
void SlaveAdapter::advanceTransport()
{
    if (!blockSync_.playing)
        return;
    SyncInfo& s = blockSync_;
    s.ppqPos += s.blockQuarterNotes;
    if (s.looping && s.ppqPos > s.loopEnd) {
        s.ppqPos = s.ppqPos - s.loopEnd + s.loopStart;
        if (s.quarterNotesPerBar > 0.0)
            s.barStartPos = std::floor(s.loopStart / s.quarterNotesPerBar) * s.quarterNotesPerBar;
    }
    if (s.ppqPos > s.barStartPos + s.quarterNotesPerBar)
        s.barStartPos += s.quarterNotesPerBar;
}

} // namespace rwdev
} // namespace tarvik
