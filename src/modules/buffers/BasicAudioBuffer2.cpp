/*
 * Records and plays several channels together, in one of two forms: with ex_ set, inputs give both
 * positions for each sample; otherwise the module runs its own play position inside a loop and its
 * own write position around the whole buffer. process takes the mutex for the block, hands over to
 * the matching form, and publishes positions and activity through atomics. Sizing, deferred clears
 * and saving are requested by flags and done in onNonGuiIdle, while OnIdle turns the change flags
 * into display notices at a limited rate. initialize must have run for either idle pass to arrive.
 */
#include "modules/buffers/BasicAudioBuffer2.h"
#include "modules/common/RemoteFileName.h"

#include "model/context/DSPInfo.h"
#include "model/context/NodletContext.h"
#include "modules/audio/common/InterpolationChoices.h"
#include "modules/common/TakeFiles.h"
#include "util/Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace tarvik {

namespace {
// Length given to the clear calls to cover the buffer whatever its present size.
constexpr uint32_t kWholeBuffer = std::numeric_limits<uint32_t>::max();

bool isOn(Sample v)
{
    return v == Sample(1.0);
}
} // namespace

// The channel count ends the type id, so modules of 2 and 4 channels are different types.
std::string BasicAudioBuffer2::typeIdOf(uint32_t channels, bool ex)
{
    return std::string(ex ? kExPrefix : kPlainPrefix) + std::to_string(channels);
}

// A count of 0 becomes 1 and 100 becomes 64. Later code must use channels_, not the argument.
// Members initialise in declaration order, so channels_ has to be declared ahead of buffer_, which
// is built from it.
BasicAudioBuffer2::BasicAudioBuffer2(uint32_t channels, bool ex)
    : channels_(std::clamp<uint32_t>(channels, 1, 64)), ex_(ex), buffer_(channels_)
{
    declare(typeIdOf(channels_, ex_), ex_ ? "Basic Audio Buffer 2 Ex" : "Basic Audio Buffer 2").removeFlags(FlagRandomize);
    remoteMethod({"buffersize_set", "Set the buffer size for recording (in ms) :\n[float|int]",
                  [this](const std::vector<OSCArgument>& args) { takeRemoteSize(args); }});
    remoteMethod(takes::fileNameMethod(*this, File, kRecordingsFolder));
    remoteMethod({"buffer_clear", "Clear the buffer", [this](const std::vector<OSCArgument>&) { clearFromRemote(); }});
    // The audio pins come first and unnamed. Control and status pins follow, so their index is
    // channels_ plus the enum value: with 2 channels the first control input is pin 2.
    std::vector<std::string> inputs(channels_), outputs(channels_);
    if (ex_) {
        inputs.insert(inputs.end(), {"Play Gate", "Playback position", "Record Gate", "Record position",
                                     "Clear Contents Trigger"});
        outputs.insert(outputs.end(), {"Number of samples in buffer", "Loop in point", "Loop out point"});
    } else {
        inputs.insert(inputs.end(), {"Play Gate", "Playback speed multiplier", "Record Gate", "Clear Contents Trigger"});
        outputs.emplace_back("Number of samples in buffer");
    }
    pins(SignalSample, std::move(inputs), std::move(outputs));
    param(SizeMs, "Size in ms")
        .range(0.00001, 360000)
        .value(5000)
        .step(0.01)
        .decimals(6)
        .control(Control::TextBox)
        .onChange([this](Parameter* p) {
            if (buffer_.sizeChanged(*this, p, *getParameter(SizeMs), resizePending_))
                resizeBuffer();
        });
    param(InterpolationType, "Interpolation")
        .choices(interpolationChoices())
        .value(RecordBuffer::Hermite4);
    intParam(InPoint, "In Point").range(0, 2147483646).value(0);
    intParam(OutPoint, "Out Point").range(1, 2147483647).value(1);
    // Both points lead to the same recalculation, since the loop depends on their order and not on
    // either alone.
    onChange({InPoint, OutPoint}, [this] { updateLoopRange(); });
    textParam(File, "File")
        .control(Control::FileSelector)
        .visible(false)
        .remote(true)
        .property("fileOperation", "save")
        .property("fileType", "audio")
        .property("isDisabled", "1")
        .onChange([this] {
            std::string name;
            if (Parameter* file = getParameter(File))
                file->getValueString(name);
            if (Parameter* save = getParameter(Save))
                setParameterState(save, !name.empty());
        });
    // The button only raises a flag; the files are written by the idle pass, outside the parameter
    // callback.
    boolParam(Save, "Save").control(Control::Button).state(false).saveable(false).trigger(true).onChange([this](Parameter* p) {
        if (p && param(Save).flag())
            savePending_.store(true, std::memory_order_release);
    });
    boolParam(SaveToMono, "Save to mono files");
    boolParam(ImmediateClearing, "Immediate buffer clearing");
    boolParam(NeverOverwrite, "Never overwrite files");
}

BasicAudioBuffer2::~BasicAudioBuffer2()
{
    if (registered_ && getContext()) {
        getContext()->removeNonGuiIdleListener(this);
        getContext()->removeGuiIdleListener(this);
    }
    // The provider was built on a reference to this module, so it goes while the other members
    // still exist.
    provider_.reset();
}

void BasicAudioBuffer2::initialize()
{
    if (!provider_)
        provider_ = std::make_unique<innerAudioDataProvider>(*this);
    if (!registered_ && getContext()) {
        getContext()->addNonGuiIdleListener(this);
        getContext()->addGuiIdleListener(this);
        registered_ = true;
    }
}

void BasicAudioBuffer2::dspInfoChanged()
{
    keepReadPoints_.store(false, std::memory_order_release);
    buffer_.release();
    resizeBuffer();
    // Positions count samples of the buffer just released, so both restart at 0 with the new one.
    playPosition_.store(0.0, std::memory_order_relaxed);
    recordPosition_.store(0, std::memory_order_relaxed);
    if (provider_)
        provider_->tellDataChanged();
}

bool BasicAudioBuffer2::setParameterValue(int id, const std::string& text)
{
    if (!getDSPInfo() && (id == InPoint || id == OutPoint))
        keepReadPoints_.store(true, std::memory_order_release);
    return DeclaredNodlet::setParameterValue(id, text);
}

void BasicAudioBuffer2::preSave()
{
    // A size change still waiting is applied first, so that the saved size and loop points match
    // the allocated buffer.
    runPendingResize();
}

void BasicAudioBuffer2::runPendingResize()
{
    if (!resizePending_.exchange(false, std::memory_order_acq_rel))
        return;
    resizeBuffer();
    if (provider_)
        provider_->tellDataChanged();
}

void BasicAudioBuffer2::resizeBuffer()
{
    // The idle pass and a save may both size the buffer.
    const std::lock_guard<std::recursive_mutex> sizing(sizing_);
    Parameter* size = getParameter(SizeMs);
    // When resizeFrom reports false, the loop points and their limits stay as they are.
    if (!size || !getDSPInfo() || !buffer_.resizeFrom(*this, *size, dsp().samplesPerMs))
        return;
    const int count = static_cast<int>(std::min<uint32_t>(buffer_.count(), 2147483647u));
    Parameter* in = getParameter(InPoint);
    Parameter* out = getParameter(OutPoint);
    if (!in || !out)
        return;
    // Taken before the new user maxima pull the points down.
    int a = 0, b = count - 1;
    // Each point is tested by itself, and one that doesn't fit falls back to its end of the
    // buffer. With a count of 1000, points 200 and 5000 become 200 and 999.
    if (keepReadPoints_.load(std::memory_order_acquire)) {
        const int readIn = param(InPoint).integer(), readOut = param(OutPoint).integer();
        if (readIn >= 0 && readIn <= count - 1)
            a = readIn;
        if (readOut >= 1 && readOut <= count - 1)
            b = readOut;
    }
    // The In Point's limit is one sample lower than the Out Point's: 998 and 999 for a count of
    // 1000.
    in->setUserMax(count - 2);
    out->setUserMax(count - 1);
    setParameterInt(in, a);
    setParameterInt(out, b);
    // Fired after both points are written, so whatever it sets off reads the new pair.
    fireParameterUpdate(out, true);
}

void BasicAudioBuffer2::updateLoopRange()
{
    // Held in 64 bits because the end may be raised by one below, which would overflow an int at
    // 2147483647.
    int64_t a = param(InPoint).integer();
    int64_t b = param(OutPoint).integer();
    const int64_t count = buffer_.count();
    // A point beyond the buffer (or an Out Point below its own range) goes
    // back to its end of the whole buffer, where a sizing, and so reading a
    // patch, puts it: the patch then holds the loop that plays.
    const bool inOutside = a < 0 || a > count - 1;
    const bool outOutside = b < 1 || b > count - 1;
    // With a count of 0 or 1 no Out Point is valid, as it must be at least 1 and at most count -
    // 1, so the points are left alone.
    if (count > 1 && (inOutside || outOutside)) {
        Log::error("%s out of bound [%lld;%lld] %lld", getName().c_str(), static_cast<long long>(std::min(a, b)),
                   static_cast<long long>(std::max(a, b)), static_cast<long long>(count - 1));
        if (inOutside)
            a = resetLoopPoint(InPoint, 0);
        if (outOutside)
            b = resetLoopPoint(OutPoint, count - 1);
    }
    // The points may come in either order: In 800 and Out 200 loop over 200 to 800. Equal points
    // would give a loop of no length, so 300 and 300 become 300 to 301.
    const int64_t start = std::min(a, b);
    const int64_t end = std::max(a, b) + (a == b ? 1 : 0);
    loopStart_.store(start, std::memory_order_relaxed);
    loopEnd_.store(end, std::memory_order_relaxed);
}

int64_t BasicAudioBuffer2::resetLoopPoint(int32_t id, int64_t value)
{
    // Keeps the cast to int below in range. The caller goes on with the returned value, so it must
    // be the one stored in the parameter.
    value = std::min<int64_t>(value, 2147483647);
    Parameter* point = getParameter(id);
    if (point) {
        setParameterInt(point, static_cast<int>(value));
        fireParameterUpdate(point, false);
    }
    return value;
}

void BasicAudioBuffer2::silence(uint32_t j)
{
    for (uint32_t c = 0; c < channels_; ++c)
        out(static_cast<int>(c))[j] = 0.0;
}

// Reads every channel at the same position, which keeps them aligned. The position is not checked
// here: processEx compares it with the count first, and processPlain brings it into the loop.
void BasicAudioBuffer2::playAt(uint32_t j, double position, int32_t mode)
{
    for (uint32_t c = 0; c < channels_; ++c)
        out(static_cast<int>(c))[j] =
            static_cast<Sample>(RecordBuffer::interpolate(buffer_.channel(c), position, mode));
}

// Must be called with the buffer's mutex held. The result says whether the contents changed now,
// which the callers count as recording; a deferred clear returns false because runPendingClear
// announces the change itself.
bool BasicAudioBuffer2::clearAtTrigger()
{
    if (param(ImmediateClearing).flag()) {
        buffer_.clearLocked(kWholeBuffer);
        return true;
    }
    clearPending_.store(true, std::memory_order_release);
    return false;
}

void BasicAudioBuffer2::process()
{
    const uint32_t n = blockSize();
    const int status = static_cast<int>(channels_);
    const double count = buffer_.count();
    // A busy mutex costs one silent block instead of a wait. The play and write positions are not
    // touched on that path, so the plain form resumes where it stopped.
    const bool locked = buffer_.mutex().tryLock();
    if (!locked || !buffer_.exists()) {
        if (locked)
            buffer_.mutex().unlock();
        for (uint32_t j = 0; j < n; ++j)
            silence(j);
        // The status outputs stay valid in a silent block, so modules reading them don't see the
        // size or loop drop to 0.
        std::fill_n(out(status + SampleCountOut), n, static_cast<Sample>(count));
        if (ex_) {
            std::fill_n(out(status + LoopInOut), n, static_cast<Sample>(loopStart()));
            std::fill_n(out(status + LoopOutOut), n, static_cast<Sample>(loopEnd()));
        }
        recordedFactor_.store(0.0f, std::memory_order_relaxed);
        playedFactor_.store(0.0f, std::memory_order_relaxed);
        return;
    }
    if (ex_)
        processEx(n);
    else
        processPlain(n);
    buffer_.mutex().unlock();
}

void BasicAudioBuffer2::processEx(uint32_t n)
{
    const int base = static_cast<int>(channels_);
    const Sample* playGate = in(base + ExPlayGate);
    const Sample* playPosition = in(base + ExPlayPosition);
    const Sample* recordGate = in(base + ExRecordGate);
    const Sample* recordPosition = in(base + ExRecordPosition);
    const Sample* clear = in(base + ExClear);
    Sample* countOut = out(base + SampleCountOut);
    Sample* loopInOut = out(base + LoopInOut);
    Sample* loopOutOut = out(base + LoopOutOut);
    const uint32_t count = buffer_.count();
    const int32_t mode = param(InterpolationType).integer();
    // Read once, so the loop outputs are constant within a block. This form only reports the loop;
    // it doesn't confine playback to it.
    const auto loopIn = static_cast<Sample>(loopStart()), loopOut = static_cast<Sample>(loopEnd());
    bool played = false, recorded = false;
    double p = 0.0, r = 0.0;
    for (uint32_t j = 0; j < n; ++j) {
        p = playPosition[j];
        r = recordPosition[j];
        // A NaN position fails the comparisons and is silent. Playing before recording means that
        // equal positions give the older sample, and a waiting clear mutes playback until it is
        // done.
        if (p >= 0.0 && p < count && isOn(playGate[j]) && !clearPending_.load(std::memory_order_relaxed)) {
            playAt(j, p, mode);
            played = true;
        } else {
            silence(j);
        }
        // The position is cut toward zero, so (-1, 0) records at 0.
        if (r > -1.0 && r < count && isOn(recordGate[j])) {
            const auto w = static_cast<uint32_t>(r);
            for (uint32_t c = 0; c < channels_; ++c)
                buffer_.record(c, w, in(static_cast<int>(c))[j]);
            recorded = true;
        }
        countOut[j] = static_cast<Sample>(count);
        loopInOut[j] = loopIn;
        loopOutOut[j] = loopOut;
        if (isOn(clear[j]) && clearAtTrigger())
            recorded = true;
    }
    // Publishes the positions of the block's last sample. Infinite or NaN values become 0, and the
    // range test on r comes before the cast because converting a double that doesn't fit an
    // integer is undefined.
    playPosition_.store(std::isfinite(p) ? p : 0.0, std::memory_order_relaxed);
    recordPosition_.store(r > -1.0 && r < 4294967296.0 ? static_cast<int64_t>(r) : 0, std::memory_order_relaxed);
    finishBlock(played, recorded);
}

double BasicAudioBuffer2::advancePlainPosition(double position, double speed, double loopIn, double loopOut)
{
    // Overshoot is carried across the loop's ends. In a loop of 100 to 200, position 199 at speed
    // 3 reaches 202 and goes to 102; position 101 at speed -3 reaches 98 and goes to 198. A
    // position on the far side, as after the loop was moved, starts from the end that the
    // direction plays from.
    position += speed;
    if (speed < 0.0) {
        if (position < loopIn)
            position = position - loopIn + loopOut;
        if (position > loopOut)
            position = loopOut;
    } else {
        if (position > loopOut)
            position = position - loopOut + loopIn;
        if (position < loopIn)
            position = loopIn;
    }
    if (position >= loopIn && position <= loopOut)
        return position;
    // A step longer than the loop, or a speed that is not a number: fold the
    // position back into the loop (NaN restarts it).
    const double length = loopOut - loopIn;
    // Without this test a loop of no length would make fmod divide by zero and return NaN, which
    // would then stay in the position.
    if (!std::isfinite(position) || !(length > 0.0))
        return loopIn;
    // Loop 100 to 200, position 150, speed 270: 420 is first wrapped to 320, then folded here to
    // 120. At speed -270 the position is -20 after the first wrap, and the line below gives 180.
    if (position > loopOut)
        return loopIn + std::fmod(position - loopIn, length);
    return loopOut - std::fmod(loopOut - position, length);
}

void BasicAudioBuffer2::processPlain(uint32_t n)
{
    const int base = static_cast<int>(channels_);
    const Sample* playGate = in(base + PlainPlayGate);
    const Sample* speedIn = in(base + PlainSpeed);
    const Sample* recordGate = in(base + PlainRecordGate);
    const Sample* clear = in(base + PlainClear);
    Sample* countOut = out(base + SampleCountOut);
    // Without a cable the speed is 1.0, not the input's value; a connected 0 holds the position.
    const bool speedConnected = connections(base + PlainSpeed) != 0;
    const uint32_t count = buffer_.count();
    const int32_t mode = param(InterpolationType).integer();
    const double loopIn = static_cast<double>(loopStart()), loopOut = static_cast<double>(loopEnd());
    double position = playPosition_.load(std::memory_order_relaxed);
    auto write = static_cast<uint64_t>(recordPosition_.load(std::memory_order_relaxed));
    bool played = false, recorded = false;
    for (uint32_t j = 0; j < n; ++j) {
        const double speed = speedConnected ? static_cast<double>(speedIn[j]) : 1.0;
        // Advances whether or not the gate is open, so playback moves on silently and a reopened
        // gate joins at the running position.
        position = advancePlainPosition(position, speed, loopIn, loopOut);
        if (isOn(playGate[j]) && !clearPending_.load(std::memory_order_relaxed)) {
            // The position has already been advanced, so the first play is put back on the loop's
            // starting end; otherwise it would begin one step late. Negative speed starts at the
            // Out end.
            if (firstPlay_) {
                position = speed >= 0.0 ? loopIn : loopOut;
                firstPlay_ = false;
            }
            playAt(j, position, mode);
            played = true;
        } else {
            silence(j);
        }
        if (isOn(recordGate[j])) {
            // Tested before writing, as the position equals the count after the last sample: with
            // 1000 samples, 999 is followed by 0. It also catches a position left over from a
            // larger buffer. Recording runs around the whole buffer, regardless of the loop, and
            // holds its place while the gate is closed.
            if (write >= count)
                write = 0;
            for (uint32_t c = 0; c < channels_; ++c)
                buffer_.record(c, static_cast<uint32_t>(write), in(static_cast<int>(c))[j]);
            ++write;
            recorded = true;
        }
        countOut[j] = static_cast<Sample>(count);
        if (isOn(clear[j]) && clearAtTrigger())
            recorded = true;
    }
    playPosition_.store(position, std::memory_order_relaxed);
    recordPosition_.store(static_cast<int64_t>(write), std::memory_order_relaxed);
    finishBlock(played, recorded);
}

// The two change flags are only raised here and stay up until OnIdle takes them, so activity in a
// short block isn't lost between refreshes. The two factors describe this block alone and fall
// back to 0.
void BasicAudioBuffer2::finishBlock(bool played, bool recorded)
{
    if (recorded)
        dataChanged_.store(true, std::memory_order_relaxed);
    recordedFactor_.store(recorded ? 1.0f : 0.0f, std::memory_order_relaxed);
    if (played)
        contextChanged_.store(true, std::memory_order_relaxed);
    playedFactor_.store(played ? 1.0f : 0.0f, std::memory_order_relaxed);
}

void BasicAudioBuffer2::runPendingClear()
{
    buffer_.clearPolitely(kWholeBuffer);
    dataChanged_.store(true, std::memory_order_relaxed);
    if (provider_)
        provider_->tellDataChanged();
    // Lowered last: both forms keep playback silent while it is set, so a half-cleared buffer
    // isn't heard.
    clearPending_.store(false, std::memory_order_release);
}

void BasicAudioBuffer2::onNonGuiIdle()
{
    // The order matters when several requests wait: the clear works on the resized buffer, and a
    // save writes what the clear has left.
    runPendingResize();
    if (clearPending_.load(std::memory_order_acquire))
        runPendingClear();
    if (savePending_.exchange(false, std::memory_order_acq_rel))
        saveTakes();
    keepReadPoints_.store(false, std::memory_order_release);
}

void BasicAudioBuffer2::OnIdle(double elapsedMs)
{
    // Calls add up until kRefreshMs is reached; flags raised meanwhile wait for that refresh.
    refreshAccumulator_ += elapsedMs;
    if (refreshAccumulator_ < kRefreshMs)
        return;
    if (provider_) {
        // A data change takes precedence, and a cursor move raised with it stays set for the next
        // refresh.
        if (dataChanged_.exchange(false, std::memory_order_relaxed))
            provider_->tellDataChanged();
        else if (contextChanged_.exchange(false, std::memory_order_relaxed))
            provider_->tellCursorsMoved();
    }
    refreshAccumulator_ = 0.0;
}

void BasicAudioBuffer2::takeRemoteSize(const std::vector<OSCArgument>& args)
{
    Parameter* size = getParameter(SizeMs);
    // Only the first argument counts. A float keeps its fraction, and an argument of another type,
    // or none, changes nothing.
    if (size && !args.empty() && args.front().type == OSCArgument::Float) {
        setParameterFloat(size, args.front().floatValue);
        fireParameterUpdate(size, true);
    } else if (size && !args.empty() && args.front().type == OSCArgument::Int) {
        setParameterInt(size, args.front().intValue);
        fireParameterUpdate(size, true);
    }
}

void BasicAudioBuffer2::clearFromRemote()
{
    // This runs outside the lock that process holds, so even the immediate case uses clearPolitely
    // and not clearLocked. It marks the data as changed itself, since runPendingClear isn't
    // involved.
    if (param(ImmediateClearing).flag()) {
        buffer_.clearPolitely(kWholeBuffer);
        dataChanged_.store(true, std::memory_order_relaxed);
    } else {
        clearPending_.store(true, std::memory_order_release);
    }
}

} // namespace tarvik
