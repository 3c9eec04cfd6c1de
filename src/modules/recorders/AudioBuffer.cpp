/*
 * Loops audio through two block tables and copies the left one into a take that is later written
 * to disk. Parameter callbacks mostly just store atomics, which process reads at the start of each
 * block. A take moves from Idle to Writing, switches to Appending and back for each copied block,
 * then goes through Ready and Saving to Idle again. Whoever moves the state by compare-exchange
 * owns take_ and takeFrames_ until the next change, so these two need no lock. Only the file name
 * is shared under a mutex, and process does not take it.
 */
#include "modules/recorders/AudioBuffer.h"

#include "files/media/PxAudioFile.h"
#include "model/context/DSPInfo.h"
#include "model/context/InstanceEvent.h"
#include "model/context/NodletContext.h"
#include "util/ConvertClamped.h"
#include "util/Log.h"
#include "util/StringTools.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace tarvik {

AudioBuffer::AudioBuffer()
{
    declare(kTypeId, "Audio Buffer");
    pins(SignalSample, 2, 2);
    param(BufferMode, "Buffer Mode").choices({"Bypass", "Capture", "Playback"})
        .onChange([this] {
            mode_.store(std::clamp(param(BufferMode).choice(), 0, 2), std::memory_order_relaxed);
        });
    param(BufferSize, "Buffer Size").range(0, kSeconds).value(kSeconds).step(0.01).unit("s").decimals(3)
        .onChange([this] {
            // A size outside the range (a remote value, an old patch) keeps the
            // blocks inside the tables.
            const double seconds = std::clamp(param(BufferSize).value(), 0.0, kSeconds);
            // With 468 blocks in the tables, a size of 2.5 seconds gives 2.5 * 0.2 * 468 = 234
            // active blocks. The result depends on blockCount_, so it must be worked out again
            // whenever the tables are rebuilt.
            const auto blocks = saturated<int32_t>(seconds * (1.0 / kSeconds) * blockCount_);
            activeBlocks_.store(std::clamp(blocks, 0, blockCount_), std::memory_order_relaxed);
        });
    param(BitDepth, "Bit depth").choices({"16 bits", "24 bits", "32 bits float"})
        .onChange([this] {
            // The choice indexes this table; a choice outside 0 to 2 leaves the earlier depth in
            // force.
            static constexpr int32_t kDepths[] = {16, 24, 32};
            const int choice = param(BitDepth).choice();
            if (choice >= 0 && choice < 3)
                bitDepth_.store(kDepths[choice], std::memory_order_relaxed);
        });
    textParam(File, "File")
        .control(Control::FileSelector)
        // Remote peers cannot name the file a take is written to.
        .remote(false)
        .property("fileOperation", "save")
        .property("fileType", "audio")
        .property("isDisabled", "1")
        .onChange([this](Parameter* p) {
            std::string name;
            if (Parameter* file = getParameter(File))
                file->getValueString(name);
            // The idle pass copies name_ from another thread, so the string changes only under the
            // lock.
            nameLock_.lock();
            name_ = name;
            nameLock_.unlock();
            // Lets startTake learn on the processing thread whether a name is set without taking
            // nameLock_.
            hasName_.store(!name.empty(), std::memory_order_release);
            if (p)
                setParameterState(getParameter(Recording), !name.empty());
        });
    boolParam(Recording, "Recording")
        .control(Control::ToggleButton)
        .choices({"Start", "Stop"})
        .saveable(false)
        .trigger(true)
        .state(false)
        .onChange([this](Parameter* p) {
            if (!p)
                return;  // switched, not a refresh
            const bool on = param(Recording).flag();
            // Switching off also withdraws a start that no block has picked up yet, so a quick
            // start and stop leaves no take.
            recordRequest_.store(on, std::memory_order_release);
            if (!on) {
                // The request is set before the exchange is tried. If a block is just then
                // Appending, the exchange fails and appendTake ends the take on seeing the
                // request; if the take is Writing, it becomes Ready at once, even when no further
                // block runs.
                stopRequest_.store(true, std::memory_order_release);
                int32_t expected = Writing;
                takeState_.compare_exchange_strong(expected, Ready, std::memory_order_acq_rel);
            }
        });
    // A refresh starts the playback gain from silence.
    param(PlaybackAmplitude, "Playback Amplitude")
        .range(0, 3.1622776601683795)
        .value(1)
        .step(0.01)
        .unit("dB")
        .decimals(3)
        .curve(Parameter::CurveDecibel)
        .onChange([this](Parameter* p) {
            if (!p)
                gain_ = 0.0;
        });
    boolParam(ClearBuffer, "Clear Buffer").control(Control::Button).saveable(false).trigger(true)
        .onChange([this](Parameter* p) {
            if (p)
                clearRequest_.store(true, std::memory_order_release);
        });
}

AudioBuffer::~AudioBuffer()
{
    if (registered_ && getContext())
        getContext()->removeNonGuiIdleListener(this);
    // No block runs any more: a take still open is written now.
    int32_t state = takeState_.load(std::memory_order_acquire);
    // saveTake accepts nothing but Ready, so an open take has to be moved there first.
    if (state == Writing || state == Appending)
        takeState_.store(Ready, std::memory_order_release);
    saveTake();
}

void AudioBuffer::initialize()
{
    buildBlockTables();
    if (!registered_ && getContext()) {
        getContext()->addNonGuiIdleListener(this);
        registered_ = true;
    }
}

// Either all three buffers exist at full size or all are empty with blockCount_ at 0, a state the
// other methods treat as having no buffer.
void AudioBuffer::buildBlockTables()
{
    blockSize_ = getDSPInfo() ? dsp().bufferSize : 0;
    blockCount_ = 0;
    // Swapping with an empty vector gives the memory back, which clear would not; the old tables
    // are gone before the new ones are allocated.
    for (auto& table : tables_)
        std::vector<Sample>().swap(table);
    std::vector<float>().swap(take_);
    if (!getDSPInfo() || blockSize_ == 0)
        return;
    const auto maxSamples = static_cast<int64_t>(dsp().sampleRate * kSeconds);
    // Only whole blocks count: at 48000 Hz and 512 samples, 240000 / 512 = 468.75 becomes 468
    // blocks, or 239616 samples per table.
    blockCount_ = static_cast<int32_t>(static_cast<float>(maxSamples) / static_cast<float>(blockSize_));
    const size_t samples = static_cast<size_t>(blockCount_) * blockSize_;
    try {
        for (auto& table : tables_)
            table.assign(samples, Sample(0));
        take_.assign(samples, 0.0f);
    } catch (const std::bad_alloc&) {
        // A failure part way through may leave some tables filled, so all are emptied. Playback
        // then gives silence, while Capture and Bypass still pass the inputs on.
        Log::error("%s: no memory for the buffer", getName().c_str());
        for (auto& table : tables_)
            std::vector<Sample>().swap(table);
        std::vector<float>().swap(take_);
        blockCount_ = 0;
    }
}

void AudioBuffer::dspInfoChanged()
{
    // The take's buffer is rebuilt with the tables: what it holds is
    // written first.
    const int32_t state = takeState_.load(std::memory_order_acquire);
    if (state == Writing || state == Appending)
        takeState_.store(Ready, std::memory_order_release);
    saveTake();
    buildBlockTables();
    // Runs the BufferSize callback again so that activeBlocks_ fits the new blockCount_; this has
    // to come after the rebuild.
    if (Parameter* size = getParameter(BufferSize))
        parameterChanged(BufferSize, size);
    position_ = 0;
}

const Sample* AudioBuffer::block(int channel, int32_t index) const
{
    // The mask maps even channels to the left table and odd ones to the right. With blocks of 512
    // samples, index 3 starts at sample 1536; an index out of range gives null.
    const auto& table = tables_[channel & 1];
    if (table.empty() || index < 0 || index >= blockCount_)
        return nullptr;
    return table.data() + static_cast<size_t>(index) * blockSize_;
}

bool AudioBuffer::isTakeOpen() const
{
    const int32_t state = takeState_.load(std::memory_order_acquire);
    return state == Writing || state == Appending;
}

std::string AudioBuffer::fileName()
{
    nameLock_.lock();
    std::string name = name_;
    nameLock_.unlock();
    return name;
}

void AudioBuffer::clearTables()
{
    for (auto& table : tables_)
        std::fill(table.begin(), table.end(), Sample(0));
}

// Picks up a start request at a block boundary. While an earlier take is not yet Idle the request
// stays set and is tried again on the next block.
void AudioBuffer::startTake()
{
    if (!recordRequest_.load(std::memory_order_acquire))
        return;
    // The previous take is still being written: this one starts after it.
    if (takeState_.load(std::memory_order_acquire) != Idle)
        return;
    // From here the request is used up: without an active block, a file name or a buffer it is
    // dropped, not kept for later.
    recordRequest_.store(false, std::memory_order_relaxed);
    if (activeBlocks_.load(std::memory_order_relaxed) < 1 || !hasName_.load(std::memory_order_acquire) ||
        take_.empty())
        return;
    stopRequest_.store(false, std::memory_order_relaxed);
    // The frame count is reset before the release store below, so a thread that sees Writing also
    // sees an empty take.
    takeFrames_ = 0;
    takeState_.store(Writing, std::memory_order_release);
}

void AudioBuffer::endTake()
{
    // Ends a take only from Writing, so a take already Ready or being saved is left as it is.
    int32_t expected = Writing;
    takeState_.compare_exchange_strong(expected, Ready, std::memory_order_acq_rel);
}

void AudioBuffer::appendTake()
{
    // Appending keeps the buffer with this thread during the copy: a stop arriving now cannot make
    // the take Ready, so the idle pass cannot read a half-copied block.
    int32_t expected = Writing;
    if (!takeState_.compare_exchange_strong(expected, Appending, std::memory_order_acq_rel))
        return;
    const Sample* from = block(Left, position_);
    // Tests whether one more block fits. With 239616 samples and blocks of 512, the 468th block
    // fills the buffer and the take ends in that same call.
    bool full = takeFrames_ + blockSize_ > take_.size();
    if (from && !full) {
        float* to = take_.data() + takeFrames_;
        for (uint32_t k = 0; k < blockSize_; ++k)
            to[k] = static_cast<float>(from[k]);
        takeFrames_ += blockSize_;
        // Bypass writes the same block again and again: the take ends when
        // it holds as much as the buffer.
        full = takeFrames_ + blockSize_ > take_.size();
    }
    // A stop that came during the copy is honoured here; one that comes just after this load is
    // seen when the next block is appended.
    const bool stop = full || stopRequest_.load(std::memory_order_acquire);
    takeState_.store(stop ? Ready : Writing, std::memory_order_release);
}

void AudioBuffer::process()
{
    const uint32_t n = blockSize();
    if (clearRequest_.exchange(false, std::memory_order_acq_rel))
        clearTables();
    const double target = param(PlaybackAmplitude).value();
    // The gain is spread evenly over the block: from 0 to 1 in 512 samples, sample k is scaled by
    // k / 512, and the target itself is reached at the start of the next block.
    const double step = (target - gain_) * (1.0 / static_cast<double>(n));
    const int32_t mode = mode_.load(std::memory_order_relaxed);
    const int32_t active = activeBlocks_.load(std::memory_order_relaxed);
    // A mode change or the end of the active length ends the take and rewinds. The blockCount_
    // test also covers tables that have become shorter. With a size of 0 this holds on every
    // block, which keeps position_ at 0.
    if (previousMode_ != mode || position_ >= active || position_ >= blockCount_) {
        endTake();
        position_ = 0;
    }
    // Starting comes after the rewind, so a take asked for at the loop's end begins with block 0.
    // Both calls come before the switch, so the take copies a block as it stood before Capture
    // writes to it.
    startTake();
    appendTake();
    Sample* out1 = out(Left);
    Sample* out2 = out(Right);
    const Sample* in1 = in(Left);
    const Sample* in2 = in(Right);
    // With no active block (size 0) the buffer still uses block 0.
    Sample* left = blockCount_ > 0 && !tables_[0].empty() ? tables_[0].data() + static_cast<size_t>(position_) * n
                                                          : nullptr;
    Sample* right = blockCount_ > 0 && !tables_[1].empty() ? tables_[1].data() + static_cast<size_t>(position_) * n
                                                           : nullptr;
    // The tables are cut by blockSize_; with another block length the offsets above would not
    // match, so the block runs without them.
    if (n != blockSize_)
        left = right = nullptr;
    double g = gain_;
    switch (mode) {
    case Playback:
        // A missing table plays as silence, but the gain and the position still advance.
        for (uint32_t k = 0; k < n; ++k, g += step) {
            out1[k] = static_cast<Sample>(g * (left ? left[k] : Sample(0)));
            out2[k] = static_cast<Sample>(g * (right ? right[k] : Sample(0)));
        }
        ++position_;
        break;
    case Capture:
        // The input is stored without gain, so the amplitude set during Capture does not end up in
        // the buffer and Playback applies its own.
        if (left)
            std::copy(in1, in1 + n, left);
        if (right)
            std::copy(in2, in2 + n, right);
        for (uint32_t k = 0; k < n; ++k, g += step) {
            out1[k] = static_cast<Sample>(g * in1[k]);
            out2[k] = static_cast<Sample>(g * in2[k]);
        }
        ++position_;
        break;
    case Bypass:
        // position_ stays where it is, so a take running in this mode appends the same block until
        // it is full.
        for (uint32_t k = 0; k < n; ++k, g += step) {
            out1[k] = static_cast<Sample>(g * in1[k]);
            out2[k] = static_cast<Sample>(g * in2[k]);
        }
        break;
    default:
        return;
    }
    // Setting the exact target drops the rounding left by adding step n times.
    gain_ = target;
    previousMode_ = mode;
}

void AudioBuffer::onNonGuiIdle()
{
    saveTake();
}

void AudioBuffer::saveTake()
{
    // Moves only a Ready take to Saving, so most idle passes end here. While it is Saving,
    // startTake holds a new request back and appendTake cannot touch the buffer.
    int32_t expected = Ready;
    if (!takeState_.compare_exchange_strong(expected, Saving, std::memory_order_acq_rel))
        return;
    const std::string name = fileName();
    std::string path;
    localToFileSystem(name, path);
    bool written = false;
    if (!path.empty() && getDSPInfo()) {
        PxAudioFile file(path);
        const auto rate = static_cast<int32_t>(dsp().intSampleRate);
        if (!file.openForWrite(rate, bitDepth_.load(std::memory_order_relaxed), 1, -1)) {
            Log::error("%s can't create audio file %s", getInstanceName().c_str(), name.c_str());
        } else {
            // The take has one channel, so its frame count is also its sample count.
            written = file.write(take_.data(), static_cast<int64_t>(takeFrames_));
            if (!written)
                Log::error("Error while writing %s", name.c_str());
            // A failed close counts as a failed write, and such a file is not announced below.
            if (!file.closeHandle())
                written = false;
        }
    }
    // The count is cleared before the release store of Idle. After that store a block may start a
    // new take, so nothing below may touch the take buffer.
    takeFrames_ = 0;
    takeState_.store(Idle, std::memory_order_release);
    if (!written)
        return;
    // A name longer than 511 bytes skips only the event; the file itself is already written.
    if (name.size() > 511) {
        Log::error("AudioBuffer::endRecording, filename is too long!!");
        return;
    }
    InstanceEvent event(InstanceEvent::LoadMedia, uidRef());
    event.setLongText(name);
    postEvent(InstanceEvent::LoadMedia, &event);
}

} // namespace tarvik
