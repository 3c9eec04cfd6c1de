/*
 * Keeps a musical position, advances it once per block and publishes it as a SyncInfo record for
 * the modules that follow it. Controls leave seeks, jumps and signature changes as requests in
 * atomics. While the transport runs, update() takes them; while it is stopped, applyWhenStopped()
 * applies them at once if it gets stateLock_, which guards curr_. A new signature waits for a bar
 * line while running. The In and Out points are atomics of their own, and what
 * pointParameterChanged() and the block checks have to log or announce reaches the GUI thread
 * through reportInconsistency() and executeCommand().
 */
#include "modules/transport/SyncTransport.h"

#include "model/context/DSPInfo.h"
#include "model/context/InstanceEvent.h"
#include "model/context/NodletContext.h"
#include "model/sync/SyncSourceManager.h"
#include "model/context/OSCArgument.h"
#include "platform/hosttime/PHostTime.h"
#include "util/ConvertClamped.h"
#include "util/Log.h"
#include "util/StringTools.h"

#include <algorithm>
#include <tuple>
#include <cmath>
#include <cstdio>

namespace tarvik {

namespace {

constexpr const char* kReport = "SYNCTRANSPORT_report";
// Bits rather than plain numbers, because inconsistencies_ can hold several kinds at once.
constexpr uint32_t kPastBar = 1;
constexpr uint32_t kBarAfterPosition = 2;
// A point set through its parameter: refused (logged), or the other point
// moved to keep the order (its parameter announced).
constexpr uint32_t kInRefused = 4;
constexpr uint32_t kOutRefused = 8;
constexpr uint32_t kInMoved = 16;
constexpr uint32_t kOutMoved = 32;

// The advance that keeps the bar start: the position moves to x, bar and
// beat count from heldBarStart in the record's signature.
void advanceHeld(MusicalPosition& pos, double x, double heldBarStart)
{
    // A position beyond the maximum goes through setPPQ() and gives up the held bar start.
    if (x > MusicalPosition::kMaxQuarterNotes) {
        pos.setPPQ(x);
        return;
    }
    pos.barStart = heldBarStart;
    if (!(x >= 0))
        return;
    // q is the bar length in quarter notes, b the beats since the held bar start. In 4/4 with x
    // 9.25 and a held start of 8, b is 1.25, which gives bar 3, beat 2, tick 0.25 * 120 = 30 and
    // the text 3.02.030. The bar number comes from x alone, not from the held start.
    const double q = 4.0 * pos.numerator / pos.denominator;
    const double b = pos.numerator * (x - heldBarStart) / q;
    const int32_t beatIndex = convertClamped<int32_t>(b).value_or(0);
    pos.bar = convertClamped<int32_t>(x / q).value_or(0) + 1;
    pos.beat = beatIndex + 1;
    pos.tick = convertClamped<int32_t>((b - beatIndex) * (480 / pos.denominator)).value_or(0);
    pos.position = x;
    std::snprintf(pos.text, sizeof(pos.text), "%d.%02d.%03d", pos.bar, pos.beat, pos.tick);
}

} // namespace

SyncTransport::SyncTransport()
{
    declare(kTypeId, "Sync Transport").flags((DefaultFlags & ~(FlagModeAndFades | FlagRandomize | FlagPresets)) | FlagSyncSource);
    setInstanceName(getInstanceName());
    curr_.setPPQ(0.0);
    shownCurrent_.store(curr_);
    // NaN stands for no request, since 0 is a valid place to go to.
    placeRequest_.store(std::nan(""), std::memory_order_relaxed);

    // Transport buttons are triggers and leave the patch unmodified.
    boolParam(ParamPlay, "Play")
        .control(Control::ToggleButton)
        .choices({"Start", "Stop"})
        .trigger(true)
        .saveable(false);
    boolParam(ParamPause, "Pause")
        .control(Control::ToggleButton)
        .choices({"Pause", "Restart"})
        .trigger(false)
        .saveable(false);
    // The handler passes the point itself, not a copy of its value, so each press reads where the
    // point lies at that moment.
    boolParam(ParamHome, "Home").control(Control::Button).trigger(true).saveable(false).onChange([this](Parameter* p) {
        seekPressed(ParamHome, p, inPPQ_);
    });
    boolParam(ParamRewind, "Rewind").control(Control::Button).trigger(true).saveable(false).onChange([this](Parameter* p) {
        jumpPressed(ParamRewind, p, -1);
    });
    boolParam(ParamFF, "FF").control(Control::Button).trigger(true).saveable(false).onChange([this](Parameter* p) {
        jumpPressed(ParamFF, p, 1);
    });
    boolParam(ParamEnd, "End").control(Control::Button).trigger(true).saveable(false).onChange([this](Parameter* p) {
        seekPressed(ParamEnd, p, outPPQ_);
    });
    param(ParamBPM, "BPM").range(0.001, 999.999).value(120).step(0.01).decimals(3);
    std::vector<std::string> numbers;
    for (int i = 1; i <= 64; ++i)
        numbers.push_back(std::to_string(i));
    // The choices start at 1, so index 3 is the numerator 4. Each of the two handlers requests
    // only its own half of the signature and passes 0 for the other.
    param(ParamNumerator, "Time signature numerator").choices(std::move(numbers)).value(3).onChange([this] {
        requestSignature(numeratorIndex() + 1, 0);
        if (!running_)
            applyWhenStopped();
    });
    // The index is a power of two: index 2 gives 1 << 2 = 4.
    param(ParamDenominator, "Time signature denominator").choices({"1", "2", "4", "8", "16", "32"}).value(2).onChange([this] {
        requestSignature(0, 1 << denominatorIndex());
        if (!running_)
            applyWhenStopped();
    });
    boolParam(ParamLoopMode, "Loop Mode").trigger(true).saveable(true);
    param(ParamInPPQ, "InPPQ").range(0, 999999.999).value(0).step(0.01).decimals(3).visible(false).remote(true).onChange([this] {
        pointParameterChanged(true);
    });
    param(ParamOutPPQ, "OutPPQ").range(0, 999999.999).value(512).step(0.01).decimals(3).visible(false).remote(true).onChange([this] {
        pointParameterChanged(false);
    });
    // A sync source without mode, randomize or presets.
}

SyncTransport::~SyncTransport()
{
    // Undoes initialize(), so that the manager does not go on using a destroyed source.
    if (NodletContext* context = getContext())
        if (SyncSourceManager* manager = context->getSyncSourceManager())
            manager->removeSource(this);
}

void SyncTransport::initialize()
{
    if (NodletContext* context = getContext())
        if (SyncSourceManager* manager = context->getSyncSourceManager())
            manager->addSource(this);
}

double SyncTransport::barLength() const
{
    // One atomic holds both numbers, so a change in between cannot pair an old numerator with a
    // new denominator. 6/8 gives 4 * 6 / 8 = 3 quarter notes.
    const uint32_t packed = signature_.load(std::memory_order_acquire);
    return 4.0 * numeratorOf(packed) / denominatorOf(packed);
}

MusicalPosition SyncTransport::pointAt(double x) const
{
    const uint32_t packed = signature_.load(std::memory_order_acquire);
    MusicalPosition point;
    point.numerator = numeratorOf(packed);
    point.denominator = denominatorOf(packed);
    // A refused value falls back to position 0 in the same signature.
    if (!point.fromQuarterNotes(x))
        point.fromQuarterNotes(0.0);
    return point;
}

void SyncTransport::requestSignature(int32_t num, int32_t den)
{
    uint32_t packed = pendingSignature_.load(std::memory_order_relaxed);
    uint32_t next;
    do {
        // A part given as 0 keeps what is pending, and the exchange tries again when another
        // thread got in first. From 4/4, the calls (3, 0) and (0, 8) give 3/8 even if they
        // overlap; a plain store could lose one of them.
        next = packSignature(num > 0 ? num : numeratorOf(packed), den > 0 ? den : denominatorOf(packed));
    } while (!pendingSignature_.compare_exchange_weak(packed, next, std::memory_order_release,
                                                      std::memory_order_relaxed));
}

void SyncTransport::takePendingSignature()
{
    // Callers hold stateLock_, since curr_ changes here. The pending value is not cleared; one
    // that equals the current signature changes nothing.
    const uint32_t packed = pendingSignature_.load(std::memory_order_acquire);
    const int32_t num = numeratorOf(packed);
    const int32_t den = denominatorOf(packed);
    if (num == numerator_ && den == denominator_)
        return;
    // The parameters only offer valid signatures; anything else would
    // divide bars by zero, so it is not taken.
    if (!MusicalPosition::isValidSignature(num, den))
        return;
    numerator_ = num;
    denominator_ = den;
    // Published for barLength() and pointAt(), which read the signature without the lock.
    signature_.store(packSignature(num, den), std::memory_order_release);
    curr_.setSignature(num, den);
    inOutChanged_ = true;
}

void SyncTransport::applyStoppedRequests()
{
    // Callers hold stateLock_, and the order matters. The signature comes first so that a new
    // position is set under it, and the place comes before the jump so that the jump counts from
    // there. Each exchange empties its request, leaving NaN or 0 for none.
    takePendingSignature();
    const double place = placeRequest_.exchange(std::nan(""), std::memory_order_acq_rel);
    if (!std::isnan(place)) {
        curr_.setPPQ(place);
        positionChanged_ = true;
    }
    const double jump = jumpDelta_.exchange(0.0, std::memory_order_acq_rel);
    if (jump != 0.0 && curr_.getPPQ() + jump >= 0) {
        curr_.setPPQ(curr_.getPPQ() + jump);
        positionChanged_ = true;
    }
    if (changeNoted_.exchange(false, std::memory_order_acq_rel))
        positionChanged_ = true;
}

void SyncTransport::applyWhenStopped()
{
    // Does not wait: if the lock is taken, the request stays in its atomic for a later block.
    // running_ is tested again under the lock, because the transport may have started since the
    // caller looked.
    std::unique_lock<std::mutex> state(stateLock_, std::try_to_lock);
    if (!state.owns_lock() || running_.load(std::memory_order_acquire))
        return;
    applyStoppedRequests();
    shownCurrent_.store(curr_);
}

void SyncTransport::seekTo(double target)
{
    // seekTarget_ is read only by takeMoveRequest(), which runs while the transport is playing, so
    // a stopped transport needs placeRequest_ to move.
    seekTarget_ = target;
    if (!running_) {
        placeRequest_ = target;
        applyWhenStopped();
    }
}

// The signature parameters hold choice indices, but texts, patches and OSC
// can set any number: clamped to the choices before any arithmetic.
int SyncTransport::numeratorIndex() const
{
    return std::clamp(param(ParamNumerator).choice(), 0, 63);
}

int SyncTransport::denominatorIndex() const
{
    return std::clamp(param(ParamDenominator).choice(), 0, 5);
}

void SyncTransport::seekPressed(int id, Parameter* p, const std::atomic<double>& point)
{
    // Acts on the press only. Clearing the button afterwards cannot seek again, because a call
    // with the flag off does nothing.
    if (param(id).flag() && p) {
        seekTo(point.load(std::memory_order_acquire));
        setParameterBool(p, false);
    }
}

void SyncTransport::jumpPressed(int id, Parameter* p, int direction)
{
    // The jump is stored, not added, so a second press replaces one that has not been taken yet.
    // In 6/8, Rewind stores -3.
    if (param(id).flag()) {
        // A move below 0 is dropped where it is taken.
        jumpDelta_ = direction * barLength();
        if (!running_)
            applyWhenStopped();
    }
    if (p)
        setParameterBool(p, false);
}

void SyncTransport::parameterChanged(int id, Parameter* p)
{
    // A refresh of its own: the signature in one request, and the points as
    // they are, without moving one for the other.
    if (id != AllParameters) {
        DeclaredNodlet::parameterChanged(id, p);
        return;
    }
    Nodlet::parameterChanged(id, p);
    requestSignature(numeratorIndex() + 1, 1 << denominatorIndex());
    // A refused point keeps the one there was.
    for (auto [which, point] : {std::pair{ParamInPPQ, &inPPQ_}, std::pair{ParamOutPPQ, &outPPQ_}}) {
        MusicalPosition checked;
        if (checked.fromQuarterNotes(param(which).value()))
            point->store(checked.getPPQ(), std::memory_order_release);
    }
    if (!running_)
        applyWhenStopped();
}

std::string SyncTransport::setIn(const char* musicText, const char* positionText,
                                 double& outPosition, bool isMusicTime)
{
    // Starts from the current point: invalid text or a negative number logs an error and leaves it
    // where it was, and outPosition and the returned text then describe that old point.
    MusicalPosition in = pointAt(inPPQ_.load(std::memory_order_acquire));
    if (isMusicTime) {
        // Parses into a copy, so that a failed attempt cannot leave `in` half changed.
        MusicalPosition parsed = in;
        if (parsed.fromString(musicText))
            in = parsed;
        else
            Log::error("SyncTransport::setIn invalid music time:%s", musicText ? musicText : "");
    } else {
        double value = 0;
        if (!positionText || !PStrtod(positionText, value))
            Log::error("SyncTransport::setIn invalid ppq time *%s*", positionText ? positionText : "");
        else if (value < 0)
            Log::error("SyncTransport::setIn invalid ppq time:%f", value);
        else
            in.setPPQ(value);
    }
    inPPQ_.store(in.getPPQ(), std::memory_order_release);
    outPosition = in.getPPQ();
    // The value is set here but not announced; oscMessage() does that after the call.
    if (Parameter* p = getParameter(ParamInPPQ))
        p->setValue(outPosition);
    // In may equal Out but not pass it. With Out at 512, an In of 600 moves Out to 601. That move
    // is announced here, because the results handed to the caller describe In alone.
    if (in.getPPQ() > outPPQ_.load(std::memory_order_acquire)) {
        const double out = pointAt(in.getPPQ() + 1).getPPQ();
        outPPQ_.store(out, std::memory_order_release);
        if (Parameter* p = getParameter(ParamOutPPQ)) {
            setParameterDouble(p, out);
            fireParameterUpdate(p, true);
        }
        inOutChanged_ = true;
    }
    return in.text;
}

std::string SyncTransport::setOut(const char* musicText, const char* positionText,
                                  double& outPosition, bool isMusicTime)
{
    // Works like setIn() with the two points swapped, including what happens on invalid input.
    MusicalPosition out = pointAt(outPPQ_.load(std::memory_order_acquire));
    if (isMusicTime) {
        MusicalPosition parsed = out;
        if (parsed.fromString(musicText))
            out = parsed;
        else
            Log::error("SyncTransport::setOut invalid music time:%s", musicText ? musicText : "");
    } else {
        double value = 0;
        if (!positionText || !PStrtod(positionText, value))
            Log::error("SyncTransport::setOut invalid ppq time *%s*", positionText ? positionText : "");
        else if (value < 0)
            Log::error("SyncTransport::setOut invalid ppq time:%f", value);
        else
            out.setPPQ(value);
    }
    outPPQ_.store(out.getPPQ(), std::memory_order_release);
    outPosition = out.getPPQ();
    if (Parameter* p = getParameter(ParamOutPPQ))
        p->setValue(outPosition);
    // An Out below In pulls In to one quarter note before it, but not below 0: with In at 4, an
    // Out of 3 gives In 2, and an Out of 0.5 gives In 0.
    if (out.getPPQ() < inPPQ_.load(std::memory_order_acquire)) {
        const double in = pointAt(std::max(0.0, out.getPPQ() - 1)).getPPQ();
        inPPQ_.store(in, std::memory_order_release);
        if (Parameter* p = getParameter(ParamInPPQ)) {
            setParameterDouble(p, in);
            fireParameterUpdate(p, true);
        }
        inOutChanged_ = true;
    }
    return out.text;
}

void SyncTransport::pointParameterChanged(bool isIn)
{
    // A parameter link may change the point on the processing thread: the
    // points are atomics, and what logs or announces goes to the GUI thread.
    Parameter* own = getParameter(isIn ? ParamInPPQ : ParamOutPPQ);
    std::atomic<double>& point = isIn ? inPPQ_ : outPPQ_;
    std::atomic<double>& other = isIn ? outPPQ_ : inPPQ_;
    double value = 0;
    if (own)
        own->getValue(value);
    // The negated test refuses NaN as well as negative values. The parameter then goes back to the
    // point still in use.
    if (!(value >= 0)) {
        if (own)
            own->setValue(point.load(std::memory_order_acquire));
        // Stored before the bit is set, so that the GUI thread finds the value once it sees the
        // bit.
        refusedPoint_.store(value, std::memory_order_relaxed);
        reportInconsistency(isIn ? kInRefused : kOutRefused);
        return;
    }
    MusicalPosition set = pointAt(point.load(std::memory_order_acquire));
    set.setPPQ(value);
    point.store(set.getPPQ(), std::memory_order_release);
    if (own)
        own->setValue(set.getPPQ());
    // The same order rule as in setIn() and setOut(), but the moved point's parameter is told
    // later, when executeCommand() finds its bit.
    const double held = other.load(std::memory_order_acquire);
    if (isIn ? set.getPPQ() > held : set.getPPQ() < held) {
        other.store(isIn ? pointAt(set.getPPQ() + 1).getPPQ() : pointAt(std::max(0.0, set.getPPQ() - 1)).getPPQ(),
                    std::memory_order_release);
        inOutChanged_ = true;
        reportInconsistency(isIn ? kOutMoved : kInMoved);
    }
}

void SyncTransport::locate(double fraction)
{
    const double in = inPPQ_.load(std::memory_order_acquire);
    const double out = outPPQ_.load(std::memory_order_acquire);
    double target;
    // Exactly 0 and 1 take the points themselves, free of rounding. In between the target is
    // linear: In 8, Out 24 and fraction 0.25 give 12.
    if (fraction == 0.0)
        target = in;
    else if (fraction == 1.0)
        target = out;
    else
        target = (out - in) * fraction + in;
    seekTo(target);
}

void SyncTransport::update()
{
    DSPInfo* dsp = getDSPInfo();
    if (!dsp) {
        SyncSource::connectListeners();
        return;
    }
    // Only tries the lock, because a block must not wait for a control.
    std::unique_lock<std::mutex> state(stateLock_, std::try_to_lock);
    if (!state.owns_lock()) {
        // A control is taking its request right now: the listeners get the
        // previous record, and the next block catches up.
        ++missedBlocks_;
        SyncSource::connectListeners();
        return;
    }
    // Makes up for skipped blocks: after two misses the advance is three blocks long.
    const double blocks = 1.0 + missedBlocks_;
    missedBlocks_ = 0;
    // checkBarLine() sets this one block ahead, so a waiting signature is taken by the block that
    // reaches the bar line.
    if (sigChangeDue_) {
        takePendingSignature();
        sigChangeDue_ = false;
    }
    const double bpm = param(ParamBPM).value();
    // Quarter notes per block: 512 samples at 48000 Hz and 120 BPM give 0.02133.
    const double inc = dsp->bufferDuration * (1.0 / 60.0) * bpm;
    const bool running = param(ParamPlay).flag() && !param(ParamPause).flag();
    // Written under the lock. applyWhenStopped() tests it under the same lock and so cannot move
    // curr_ once a running block has begun.
    running_ = running;
    const bool loopMode = param(ParamLoopMode).flag();

    if (!running)
        applyStoppedRequests();
    else
        advanceRunning(*dsp, bpm, inc, blocks, loopMode);
    checkBarLine(inc);
    publishRecord(*dsp, bpm, running, loopMode);

    // Updated only after publishRecord(), which compares these two with the current state to set
    // `changed`.
    lastRunning_ = running;
    lastLoopMode_ = loopMode;
    // After a move, the next block counts its beats from the bar start of the new position.
    if (positionChanged_)
        heldBarStart_ = curr_.getPPQLastBar();
    positionChanged_ = false;
    shownCurrent_.store(curr_);
    // Released before the listeners run, so that controls are not kept from the lock for as long
    // as that takes.
    state.unlock();
    SyncSource::connectListeners();
}

void SyncTransport::advanceRunning(const DSPInfo& dsp, double bpm, double inc, double blocks, bool loopMode)
{
    if (changeNoted_.exchange(false, std::memory_order_acq_rel))
        positionChanged_ = true;
    // A block that takes a move begins exactly at the target, without adding its own advance.
    if (takeMoveRequest(dsp, bpm))
        return;
    // After a noted change setPPQ() works out the bar anew; otherwise advanceHeld() counts on from
    // the bar start that checkBarLine() keeps.
    if (positionChanged_)
        curr_.setPPQ(curr_.getPPQ() + inc * blocks);
    else
        advanceHeld(curr_, curr_.getPPQ() + inc * blocks, heldBarStart_);
    samplePos_ += dsp.bufferSize * blocks;
    if (loopMode)
        keepInLoop();
}

bool SyncTransport::takeMoveRequest(const DSPInfo& dsp, double bpm)
{
    // All three requests are emptied and the first valid one wins: seek, then place, then jump. A
    // jump that arrives together with a seek is dropped, as is one that would land below 0. For
    // the seek, -1 means none.
    double seek = seekTarget_.exchange(-1.0, std::memory_order_acq_rel);
    // A move asked for just as the transport started counts as a seek.
    const double place = placeRequest_.exchange(std::nan(""), std::memory_order_acq_rel);
    if ((seek == -1.0 || std::isnan(seek)) && !std::isnan(place))
        seek = place;
    const double jump = jumpDelta_.exchange(0.0, std::memory_order_acq_rel);
    if (seek != -1.0 && !std::isnan(seek))
        curr_.setPPQ(seek);
    else if (jump != 0.0 && curr_.getPPQ() + jump >= 0)
        curr_.setPPQ(curr_.getPPQ() + jump);
    else
        return false;
    // The target in samples at the present tempo: 8 quarter notes at 120 BPM and 48000 Hz give 8 *
    // 48000 * 0.5 = 192000.
    samplePos_ = curr_.getPPQ() * dsp.sampleRate * (60.0 / bpm);
    positionChanged_ = true;
    return true;
}

void SyncTransport::keepInLoop()
{
    const double in = inPPQ_.load(std::memory_order_acquire);
    const double out = outPPQ_.load(std::memory_order_acquire);
    // heldBarStart_ is set along with each move in here, since the next advanceHeld() counts from
    // it.
    if (curr_.getPPQ() < in) {
        curr_.setPPQ(in);
        heldBarStart_ = curr_.getPPQLastBar();
    }
    // Wraps by the loop's length and keeps the overshoot: with In 8 and Out 24, position 24.01
    // becomes 8.01. A position exactly at Out stays.
    if (curr_.getPPQ() > out) {
        curr_.setPPQ(curr_.getPPQ() + in - out);
        heldBarStart_ = curr_.getPPQLastBar();
    }
}

void SyncTransport::checkBarLine(double inc)
{
    // Looks one block ahead. In 4/4 with the bar start at 8, position 11.99 plus 0.02133 passes
    // the line at 12, so a signature change becomes due and 12 becomes the held bar start.
    const double bar = 4.0 * numerator_ / denominator_;
    if (curr_.getPPQ() + inc >= curr_.getPPQLastBar() + bar) {
        sigChangeDue_ = true;
        heldBarStart_ = curr_.getPPQLastBar() + bar;
    }
    if (curr_.getPPQ() > curr_.getPPQLastBar() + bar)
        reportInconsistency(kPastBar);
}

void SyncTransport::publishRecord(const DSPInfo& dsp, double bpm, bool running, bool loopMode)
{
    SyncInfo& info = getSourceSyncInfo();
    info.ppqPos = curr_.getPPQ();
    info.barStartPos = curr_.getPPQLastBar();
    // Followers test this both for 1 and for non-zero, so it has to be exactly 1 or 0.
    info.playing = running ? 1 : 0;
    info.samplePosition = samplePos_;
    if (info.barStartPos > info.ppqPos)
        reportInconsistency(kBarAfterPosition);
    // Has to come before `changed` is worked out, because moved loop points set positionChanged_.
    publishLoop(info, loopMode);
    info.reserved72 = 0;
    info.tempo = bpm;
    info.timeSigNumerator = numerator_;
    info.timeSigDenominator = denominator_;
    info.changed = (running != lastRunning_ || positionChanged_ || loopMode != lastLoopMode_) ? 1 : 0;
    info.hostTime = static_cast<double>(PHostTimeNanos());
    info.prepare(static_cast<int32_t>(dsp.bufferSize), dsp.sampleRate, getName());
}

void SyncTransport::publishLoop(SyncInfo& info, bool loopMode)
{
    // With the loop off the points are published as 0, so that no earlier loop stays in the
    // record.
    if (!loopMode) {
        info.looping = 0;
        info.loopStart = info.loopEnd = 0;
        return;
    }
    info.loopStart = inPPQ_.load(std::memory_order_acquire);
    info.loopEnd = outPPQ_.load(std::memory_order_acquire);
    info.looping = 1;
    // Moved points mark the record changed.
    if (info.loopStart != lastLoopIn_ || info.loopEnd != lastLoopOut_)
        positionChanged_ = true;
    lastLoopIn_ = info.loopStart;
    lastLoopOut_ = info.loopEnd;
}

void SyncTransport::reportInconsistency(uint32_t kind)
{
    // One queued report carries every kind seen until the GUI thread takes it.
    if (inconsistencies_.fetch_or(kind, std::memory_order_acq_rel) != 0)
        return;
    InstanceEvent event(InstanceEvent::ModuleCommand, uidRef());
    event.setText(kReport);
    postEvent(InstanceEvent::ModuleCommand, &event);
}

bool SyncTransport::executeCommand(const std::string& command, const std::string& argument)
{
    return moduleCommand(command, argument, kReport, [&] {
        // Cleared before the handling, so that a kind reported meanwhile posts a new event instead
        // of being lost.
        const uint32_t kinds = inconsistencies_.exchange(0, std::memory_order_acq_rel);
        if (kinds & kInRefused)
            Log::error("SyncTransport::setIn invalid ppq time:%f", refusedPoint_.load(std::memory_order_relaxed));
        if (kinds & kOutRefused)
            Log::error("SyncTransport::setOut invalid ppq time:%f", refusedPoint_.load(std::memory_order_relaxed));
        // The point moved to keep the order: its parameter is told now.
        for (auto [bit, id, point] : {std::tuple{kInMoved, ParamInPPQ, &inPPQ_}, std::tuple{kOutMoved, ParamOutPPQ, &outPPQ_}})
            if (kinds & bit)
                if (Parameter* p = getParameter(id)) {
                    // Reads the point as it is now, which may be newer than the move that was
                    // reported.
                    setParameterDouble(p, point->load(std::memory_order_acquire));
                    fireParameterUpdate(p, true);
                }
        if (kinds & kPastBar)
            Log::error("SyncTransport: _curr->getPPQ() > _curr->getPPQLastBar()+normSig - investigate!!");
        if (kinds & kBarAfterPosition)
            Log::error("SyncTransport: barStartPos > ppqPos - investigate!!");
    });
}

void SyncTransport::getOSCMethods(std::vector<std::string>& methods)
{
    Nodlet::getOSCMethods(methods);
    // getOSCMethodHelp() and oscMessage() compare against the same names, so a new or renamed
    // method has to change in all three.
    methods.push_back("in_set");
    methods.push_back("out_set");
    methods.push_back("position_set");
}

bool SyncTransport::getOSCMethodHelp(const std::string& method, std::string& help)
{
    if (Nodlet::getOSCMethodHelp(method, help))
        return true;
    if (method == "in_set")
        help = "Set the in point:\n ppq in float or musical time as string [float|string]";
    else if (method == "out_set")
        help = "Set the out point:\n ppq in float or musical time as string [float|string]";
    else if (method == "position_set")
        help = "Set the current position:\n in float or musical time as string [float|string]";
    else
        return false;
    return true;
}

void SyncTransport::oscMessage(const std::string& address, const std::vector<OSCArgument>& args)
{
    // Only the part after the last slash counts: /a/b/in_set gives in_set, and an address without
    // a slash is taken whole.
    const size_t slash = address.find_last_of('/');
    const std::string method = slash == std::string::npos ? address : address.substr(slash + 1);
    const bool isIn = method == "in_set";
    if (!isIn && method != "out_set" && method != "position_set") {
        Nodlet::oscMessage(address, args);
        return;
    }
    // A message without arguments is ignored, and of several only the first is read.
    if (args.empty())
        return;
    const OSCArgument& arg = args.front();
    if (method == "position_set") {
        MusicalPosition target = pointAt(0.0);
        bool ok = false;
        if (arg.type == OSCArgument::String)
            ok = target.fromString(arg.stringValue);
        else if (arg.type == OSCArgument::Float)
            ok = target.fromQuarterNotes(arg.floatValue);
        // A running transport takes the target as a seek in a coming block; a stopped one is
        // placed by applyWhenStopped() below.
        if (ok) {
            if (running_)
                seekTarget_ = target.getPPQ();
            else
                placeRequest_ = target.getPPQ();
        }
        // Set even when the target was refused, so the record is marked changed either way. It has
        // to come before applyWhenStopped(), which takes it.
        changeNoted_ = true;
        if (!running_)
            applyWhenStopped();
        return;
    }
    double position = 0;
    if (arg.type == OSCArgument::String) {
        if (isIn)
            setIn(arg.stringValue.c_str(), nullptr, position, true);
        else
            setOut(arg.stringValue.c_str(), nullptr, position, true);
    } else if (arg.type == OSCArgument::Float) {
        std::string text;
        // setIn() and setOut() expect a position as text, so the number goes through a string.
        PDoubleToString(text, static_cast<double>(arg.floatValue), true);
        if (isIn)
            setIn(nullptr, text.c_str(), position, false);
        else
            setOut(nullptr, text.c_str(), position, false);
    } else
        return;
    // The setters announce only the other point, and only if they moved it; the point set by this
    // message is announced here.
    if (Parameter* p = getParameter(isIn ? ParamInPPQ : ParamOutPPQ))
        fireParameterUpdate(p, false);
    inOutChanged_ = true;
}

} // namespace tarvik
