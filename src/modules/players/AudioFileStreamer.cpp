/*
 * Plays an audio file from blocks that a stream reader supplies, resampled by the file's rate, the
 * patch's rate and the speed. Opening, seeking and starting take lock_ and may wait for it;
 * process only tries it and puts out silence when it is held. A new file name ends up in openFile,
 * and process reports the end of the file through a queued command that releases "Play". position_
 * counts file frames with a fraction, and process derives the block to read from it each time.
 */
#include "modules/players/AudioFileStreamer.h"

#include "engine/NodletRunState.h"
#include "files/stream/AudioFileException.h"
#include "files/stream/IORequest.h"
#include "files/stream/StreamBlock.h"
#include "files/stream/StreamedAudioFileRead.h"
#include "model/context/DSPInfo.h"
#include "model/context/InstanceEvent.h"
#include "model/context/OSCArgument.h"
#include "model/module/NodletStepClaim.h"
#include "modules/common/SwitcherSelection.h"
#include "platform/preferences/Settings.h"
#include "util/SampleConversion.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

namespace tarvik {

namespace {

const char* const kSetHelp = "Set the audio file to play (use no parameter to clear the file):\n[string]";
const char* const kSeekHelp = "Seek to a specific frame in the audio file:\n[int]";

} // namespace

std::string AudioFileStreamer::typeIdOf(int32_t outputs)
{
    char id[64];
    std::snprintf(id, sizeof id, kTypeIdFormat, outputs);
    return id;
}

AudioFileStreamer::AudioFileStreamer(int32_t outputs)
    : outputs_(static_cast<uint32_t>(std::clamp<int32_t>(outputs, 1, kMaxOutputs))),
      clock_(*this, *this, ClockAttachment::Side::Pre)
{
    // The id is built from the clamped outputs_ and not from the argument, so that the declared
    // type agrees with the number of pins made below.
    declare(typeIdOf(static_cast<int32_t>(outputs_)), "Audio File Player").removeFlags(FlagRandomize);
    pins(SignalSample, 0, outputs_);
    // A refresh stops and opens the file now; a new name goes through the GUI thread.
    textParam(AudioFile, "Audio File")
        .control(Control::FileSelector)
        .visible(false)
        .remote(true)
        .property("fileOperation", "load")
        .property("fileType", "audio")
        .property("isFilename", "1")
        .onChange([this](Parameter* p) {
            // With a parameter given, only a command is queued here; executeCommand later reads
            // the name and calls openFile.
            if (p) {
                queueModuleCommand(*this, kSetFileCommand);
                return;
            }
            playing_.store(false, std::memory_order_release);
            const Parameter* file = getParameter(AudioFile);
            if (file && !file->getStringValue().empty())
                openFile(file->getStringValue());
        });
    boolParam(Play, "Play").control(Control::ToggleButton).choices({"Start", "Stop"}).trigger(true)
        .onChange([this](Parameter* p) {
            // A report of all parameters comes without one and must not start or stop the file.
            if (!p)
                return;
            if (param(Play).flag())
                startPlaying();
            else
                playing_.store(false, std::memory_order_release);
        });
    boolParam(Home, "Home").control(Control::Button).saveable(false).trigger(true)
        .onChange([this](Parameter* p) {
            if (p && param(Home).flag())
                seek(0);
        });
    boolParam(LoopMode, "Loop Mode").trigger(true);
    param(Speed, "Speed").range(0, 2).value(1).step(0.01).unit("x").decimals(3)
        .onChange([this] {
            // The floor keeps the step above zero, because process and renderLooped divide by it.
            // A "Speed" of 0 therefore plays at 0.1.
            speed_.store(std::max(param(Speed).value(), 0.1), std::memory_order_relaxed);
        });
    param(Frames, "Number of frames in file")
        .range(0, DBL_MAX)
        .decimals(0)
        .unit("")
        .control(Control::Label)
        .visible(false)
        .remote(true)
        .saveable(false);
    markRunsAhead(*this);
    int32_t warn = 1;
    readConfigIntValue("AudioFilePlayer.displaySRMismatchWarning", warn);
    showRateWarning_ = warn == 1;
}

AudioFileStreamer::~AudioFileStreamer()
{
    // The clock is let go while the object is still whole, since clockTick calls into this class.
    clock_.detach();
    std::lock_guard<std::mutex> hold(lock_);
    // Closed here rather than on the disk thread: once the module is gone
    // nothing of its file is left open, whatever is torn down next (the
    // audio file back end included).
    closeFile(true);
}

void AudioFileStreamer::initialize()
{
    DeclaredNodlet::initialize();
    clock_.attach();
}

void AudioFileStreamer::preDSPInfoChanged()
{
    DeclaredNodlet::preDSPInfoChanged();
    clock_.beforeSettingsChange();
}

// Keeps the flag that clockTick reads. A new output cable sets it at once; after a disconnect the
// counts of the pins decide, so it stays set while another output is still connected.
void AudioFileStreamer::connectionStateChanged(int32_t direction, int32_t channel, bool disconnected)
{
    DeclaredNodlet::connectionStateChanged(direction, channel, disconnected);
    if (direction != Outputs)
        return;
    bool any = !disconnected;
    for (const PinInfo& pin : outputPins())
        any = any || pin.connections > 0;
    anyOutputConnected_.store(any, std::memory_order_relaxed);
}

void AudioFileStreamer::clockTick(uint64_t stamp, int preClock)
{
    // Run ahead of the pull: what this feeds may never be pulled. The pull
    // then finds the block done for the stamp. While a step of an edit
    // changes a cable out of the player (fenced), neither runs it: it keeps
    // its position and the block it reads, and plays on from where it was
    // after the step; the disk thread's blocks wait for it meanwhile.
    if (preClock && anyOutputConnected_.load(std::memory_order_relaxed) && getProcessingMode() == ModeProcess &&
        !NodletRunState::fencedNow(*this))
        runSettledStep(*this, stamp);
}

void AudioFileStreamer::dspInfoChanged()
{
    DeclaredNodlet::dspInfoChanged();
    // Closes the bracket that preDSPInfoChanged opened with beforeSettingsChange; the two calls
    // belong together.
    clock_.afterSettingsChange();
    // The margin follows the block size: open the file again.
    const Parameter* file = getParameter(AudioFile);
    // openFile also stops playing and goes back to frame 0, so a change of the settings does not
    // play on from the old position.
    if (getStreamedFile() && file && !file->getStringValue().empty())
        openFile(file->getStringValue());
}

// The lock is held from the test for a reader to the store of playing_, so the file cannot be
// closed in between. It is released before the parameter is set, because lock_ is not recursive
// and parameter callbacks may need it.
void AudioFileStreamer::startPlaying()
{
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (StreamedAudioFileRead* reader = getStreamedFile()) {
            // A position at or past the end starts over; one inside the file is kept, so Stop
            // followed by Start resumes.
            if (position_.load(std::memory_order_relaxed) >= static_cast<double>(reader->frames()))
                position_.store(0.0, std::memory_order_relaxed);
            playing_.store(true, std::memory_order_release);
            return;
        }
        playing_.store(false, std::memory_order_release);
    }
    // Without a file "Play" springs back.
    if (Parameter* play = getParameter(Play)) {
        setParameterBool(play, false);
        fireParameterUpdate(play, false);
    }
}

// The base class sees each command first, but its answer counts only for commands not treated
// here.
bool AudioFileStreamer::executeCommand(const std::string& command, const std::string& argument)
{
    const bool handled = DeclaredNodlet::executeCommand(command, argument);
    if (command == kSetFileCommand) {
        const Parameter* file = getParameter(AudioFile);
        openFile(file ? file->getStringValue() : std::string());
        return true;
    }
    if (command == kPlayEndedCommand) {
        Parameter* play = getParameter(Play);
        // The command was queued by process and runs later. If playing has started again in the
        // meantime, isPlaying is true and the button has to stay down.
        if (play && !isPlaying() && param(Play).flag()) {
            setParameterBool(play, false);
            fireParameterUpdate(play, false);
        }
        return true;
    }
    return handled;
}

void AudioFileStreamer::getOSCMethods(std::vector<std::string>& methods)
{
    DeclaredNodlet::getOSCMethods(methods);
    methods.push_back("audiofile_set");
    methods.push_back("audiofile_seek");
}

bool AudioFileStreamer::getOSCMethodHelp(const std::string& method, std::string& help)
{
    if (DeclaredNodlet::getOSCMethodHelp(method, help))
        return true;
    if (method == "audiofile_set")
        help = kSetHelp;
    else if (method == "audiofile_seek")
        help = kSeekHelp;
    else
        return false;
    return true;
}

void AudioFileStreamer::oscMessage(const std::string& address, const std::vector<OSCArgument>& args)
{
    const std::string method = oscMethodOf(address);
    if (method == "audiofile_set") {
        // No argument clears the name and a string replaces it. A first argument of another type
        // leaves the name as it is, yet the update is still fired.
        Parameter* file = getParameter(AudioFile);
        if (args.empty())
            setParameterString(file, "");
        else if (args.front().type == OSCArgument::String)
            setParameterString(file, args.front().stringValue);
        fireParameterUpdate(file, true);
    } else if (method == "audiofile_seek") {
        if (args.empty())
            return;
        // Frames before the start seek to the start, past the end to the
        // last frame.
        const OSCArgument& a = args.front();
        // A float below 1 and NaN both fail the comparison and seek to 0, while 48.7 gives 48. The
        // cap of 1.8e19 lies below 2^64, which keeps the conversion to uint64_t defined.
        if (a.type == OSCArgument::Int)
            seek(a.intValue < 0 ? 0 : static_cast<uint64_t>(a.intValue));
        else if (a.type == OSCArgument::Float)
            seek(a.floatValue >= 1.0f ? static_cast<uint64_t>(std::min(a.floatValue, 1.8e19f)) : 0);
    } else {
        DeclaredNodlet::oscMessage(address, args);
    }
}

// Takes lock_ because process reads position_, renders and writes it back under the same lock;
// without it that write could undo the seek. In a file of 1000 frames, 5000 becomes 999. Without
// an open file nothing happens.
void AudioFileStreamer::seek(uint64_t frame)
{
    std::lock_guard<std::mutex> hold(lock_);
    if (StreamedAudioFileRead* reader = getStreamedFile()) {
        const uint64_t last = static_cast<uint64_t>(reader->frames()) - 1;
        position_.store(static_cast<double>(std::min(frame, last)), std::memory_order_relaxed);
    }
}

// Drops the fraction that a step other than 1 leaves in the position. It takes no lock, so it may
// be called while a block is being rendered.
uint64_t AudioFileStreamer::getPosition() const
{
    return static_cast<uint64_t>(position_.load(std::memory_order_relaxed));
}

void AudioFileStreamer::setFramesParameter(double frames)
{
    Parameter* count = getParameter(Frames);
    setParameterDouble(count, frames);
    fireParameterUpdate(count, false);
}

// Called with lock_ held. The block belongs to the current reader, so it has to go back before
// reader_ is replaced or cleared; currentBlock_ is null afterwards in any case.
void AudioFileStreamer::giveBackBlock()
{
    StreamedAudioFileRead* reader = getStreamedFile();
    if (currentBlock_ && reader)
        reader->returnBlock(currentBlock_->blockIndex, synchronousReads_);
    currentBlock_ = nullptr;
}

// Called with lock_ held. The block is returned while getStreamedFile still finds the reader, then
// the pointer is cleared, and only then is the reader handed over for closing. After that nothing
// here may use it.
void AudioFileStreamer::closeFile(bool synchronous)
{
    StreamedAudioFileRead* reader = getStreamedFile();
    if (!reader)
        return;
    giveBackBlock();
    reader_.store(nullptr, std::memory_order_release);
    channelCount_ = 0;
    IORequest::createCloseRequest(reader, synchronous);
}

// Stops playing, closes the old file and opens the new one under lock_, then tells the outside
// about it after the lock is released. An empty path only closes. On failure the old file is gone
// too, the name is cleared, the frame count becomes 0 and the result is false.
bool AudioFileStreamer::openFile(const std::string& path)
{
    playing_.store(false, std::memory_order_release);
    std::string failure;
    std::string warning;
    double frames = 0.0;
    {
        std::lock_guard<std::mutex> hold(lock_);
        closeFile();
        if (!path.empty()) {
            try {
                const int32_t block = getDSPInfo() ? static_cast<int32_t>(dsp().bufferSize) : 256;
                auto* reader = new StreamedAudioFileRead(path, block);
                // A stereo file in a player with four outputs gives 2, and process fills the other
                // two outputs with zeros.
                channelCount_ = std::min(outputs_, reader->channels());
                position_.store(0.0, std::memory_order_relaxed);
                // Published after the channel count and the position are set, and only when the
                // constructor did not throw.
                reader_.store(reader, std::memory_order_release);
                frames = static_cast<double>(reader->frames());
                const uint32_t patchRate = getDSPInfo() ? static_cast<uint32_t>(dsp().sampleRate) : 0;
                const auto fileRate = static_cast<uint32_t>(reader->formatRecord.samplerate);
                // A file at 48000 in a patch at 44100 warns; an equal or lower file rate does not.
                if (fileRate > patchRate && showRateWarning_) {
                    char text[256];
                    std::snprintf(text, sizeof text,
                                  "This Audiofile has a higher sample rate (%u) than what Nodlet is currently set to "
                                  "(%d) sound quality may suffer.",
                                  fileRate, static_cast<int>(patchRate));
                    warning = text;
                }
            } catch (const AudioFileException& e) {
                failure = e.what();
            }
        }
    }
    for (const std::string* message : {&failure, &warning}) {
        if (message->empty())
            continue;
        InstanceEvent event(InstanceEvent::ErrorMessage, uidRef());
        event.setLongText(*message);
        postEvent(InstanceEvent::ErrorMessage, &event);
    }
    const bool open = getStreamedFile() != nullptr;
    if (!open)
        setParameterString(getParameter(AudioFile), "");
    windowFileState_.store(open ? 1 : 0, std::memory_order_relaxed);
    setFramesParameter(frames);
    return open;
}

void AudioFileStreamer::silence(uint32_t from, uint32_t count)
{
    for (uint32_t c = 0; c < outputs_; ++c)
        std::fill_n(out(static_cast<int>(c)) + from, count, Sample(0));
}

// Renders count samples from currentBlock_, which must be loaded. start is counted from the
// beginning of the block's storage, margin included, so callers add the margin to a position
// relative to the block.
void AudioFileStreamer::convert(uint32_t at, uint32_t count, double start, float step)
{
    const StreamedAudioFileRead* reader = getStreamedFile();
    const uint64_t stride = reader->channelStrideBytes();
    const bool int16 = reader->sampleKind() == StreamedAudioFileRead::Int16;
    // A plain copy needs float data, a step of exactly 1 and a whole start: 300.0 is copied, 300.5
    // is interpolated.
    const bool copy = step == 1.0f && start == std::floor(start) && !int16;
    for (uint32_t c = 0; c < channelCount_; ++c) {
        Sample* o = out(static_cast<int>(c)) + at;
        const auto n = static_cast<int32_t>(count);
        if (int16)
            PCubicInterpolateInt16(currentBlock_->channel<int16_t>(c, stride), o, n, start, step);
        else if (copy)
            PFloatToDouble(currentBlock_->channel<float>(c, stride), o, n, static_cast<int32_t>(start));
        else
            PCubicInterpolateFloat(currentBlock_->channel<float>(c, stride), o, n, start, step);
    }
}

// Needs block 0 in currentBlock_, which process ensures by leaving k at 0 for a window that
// crosses the loop point. For example, with 1000 frames in one block, position 990, step 1 and 64
// samples, 8 samples are read from 990 on, x wraps from 998 to -2, the other 56 follow, and the
// position ends at 54.
void AudioFileStreamer::renderLooped(float step)
{
    const StreamedAudioFileRead* reader = getStreamedFile();
    const uint32_t n = blockSize();
    const auto frames = static_cast<double>(reader->frames());
    const double margin = reader->margin();
    const bool oneBlock = reader->numBlocks() <= 1;
    // Block 0's own frames that may be read.
    const double limit = std::min<double>(reader->blockFrames(), frames);
    // Positions are taken relative to block 0: negative ones lie in its
    // margin, which holds the end of the file (so frame -1 is the last).
    double x = position_.load(std::memory_order_relaxed);
    if (x >= limit - 2.0)
        x -= frames;
    uint32_t done = 0;
    bool wrapped = true;
    while (done < n) {
        uint32_t count = 0;
        if (x < limit - 2.0)
            count = static_cast<uint32_t>(std::min<double>(std::ceil((limit - 2.0 - x) / step), n - done));
        // The cubic reads one frame before and two after each position.
        while (count > 0 && x + (count - 1) * static_cast<double>(step) >= limit - 2.0)
            --count;
        if (count == 0) {
            if (!oneBlock || wrapped) {
                // A file of one or two frames, or a wrap that block 0 cannot
                // hold: the rest of the block stays silent.
                if (wrapped && oneBlock && x < 0.0)
                    count = 1;
                else {
                    silence(done, n - done);
                    break;
                }
            } else {
                // wrapped stays true until something is converted, so a second wrap without
                // progress takes the branch above instead of looping for ever.
                x -= frames;
                wrapped = true;
                continue;
            }
        }
        convert(done, count, margin + x, step);
        x += count * static_cast<double>(step);
        done += count;
        wrapped = false;
    }
    // Brings a position inside the margin back to file frames: -10 in a file of 1000 is stored as
    // 990.
    double next = x < 0.0 ? x + frames : x;
    if (next >= frames || next < 0.0)
        next = std::fmod(std::fmod(next, frames) + frames, frames);
    position_.store(next, std::memory_order_relaxed);
}

void AudioFileStreamer::process()
{
    const uint32_t n = blockSize();
    // playing_ is tested first, so the lock is not even tried while stopped, and this exit has
    // nothing to unlock.
    if (!playing_.load(std::memory_order_acquire) || !lock_.try_lock()) {
        silence(0, n);
        return;
    }
    StreamedAudioFileRead* reader = getStreamedFile();
    if (!reader || !getDSPInfo()) {
        lock_.unlock();
        silence(0, n);
        return;
    }
    // Set under lock_ before any block is requested or returned, since giveBackBlock uses it as
    // well.
    synchronousReads_ = dsp().offline != 0;
    for (uint32_t c = channelCount_; c < outputs_; ++c)
        std::fill_n(out(static_cast<int>(c)), n, Sample(0));
    // File frames per output sample: a file at 44100 in a patch at 48000 gives 0.91875 at speed 1
    // and 1.8375 at speed 2.
    const float step = static_cast<float>(1.0 / dsp().sampleRate * speed_.load(std::memory_order_relaxed) *
                                          reader->formatRecord.samplerate);
    const double span = static_cast<double>(step) * n;
    const auto frames = static_cast<double>(reader->frames());
    const uint64_t w = reader->blockFrames();
    const double margin = reader->margin();
    // The read window runs from one frame before the position to two after
    // its end: it must stay inside a block's margin.
    if (step > kMaxStep || span + 3.0 > margin) {
        silence(0, channelCount_ > 0 ? n : 0);
        lock_.unlock();
        return;
    }
    double position = position_.load(std::memory_order_relaxed);
    const double end = position + 2.0 + span;
    const bool looped = param(LoopMode).flag();
    uint32_t k = 0;
    uint32_t m = n;
    bool ends = false;
    if (end < frames) {
        // The block is chosen by the end of the window, and its margin supplies the frames before
        // it. With w = 1000, position 990 and span 100, end is 1092 and k is 1, so reading starts
        // 10 frames inside the margin.
        k = static_cast<uint32_t>(static_cast<uint64_t>(end) / w);
    } else if (!looped) {
        // Counts the samples that fit before the last two frames, rounded down to a multiple of 4.
        // With 1000 frames, position 900 and step 1.5, 98 / 1.5 gives 65, so m is 64 if the block
        // is that long.
        const double fit = std::max(frames - (position + 2.0), 0.0) / step;
        m = static_cast<uint32_t>(std::min<double>(fit, n));
        m -= m % 4;
        ends = true;
        k = reader->numBlocks() - 1;
    }
    // Fewer than four samples fit, so playing ends without asking for a block.
    if (ends && m == 0) {
        position_.store(0.0, std::memory_order_relaxed);
        playing_.store(false, std::memory_order_release);
        windowStopped_.store(true, std::memory_order_release);
        silence(0, n);
        lock_.unlock();
        queueModuleCommand(*this, kPlayEndedCommand);
        return;
    }
    // A block is kept over several calls while k stays the same, and given back before another one
    // is requested.
    if (!currentBlock_ || currentBlock_->blockIndex != k) {
        giveBackBlock();
        currentBlock_ = reader->readBuffer(static_cast<uint64_t>(k) * w, synchronousReads_, false);
        if (!currentBlock_) {
            // Not loaded in time: the outputs keep the previous block.
            StreamedAudioFileRead::underflowCount.fetch_add(1, std::memory_order_relaxed);
            // position_ has not moved, so the next call asks for the same frames again.
            lock_.unlock();
            return;
        }
    }
    if (end >= frames && looped) {
        renderLooped(step);
    } else {
        // The difference may be negative when the window began in the block before; adding the
        // margin makes it an index into the storage.
        convert(0, m, position - static_cast<double>(k) * static_cast<double>(w) + margin, step);
        if (ends) {
            for (uint32_t c = 0; c < channelCount_; ++c)
                std::fill_n(out(static_cast<int>(c)) + m, n - m, Sample(0));
            // Rewound to the start, so the next "Play" begins at frame 0.
            position_.store(0.0, std::memory_order_relaxed);
            playing_.store(false, std::memory_order_release);
            windowStopped_.store(true, std::memory_order_release);
        } else {
            position_.store(position + span, std::memory_order_relaxed);
        }
    }
    // Released before the command is queued, so that nothing that follows from it finds the lock
    // held here.
    lock_.unlock();
    if (ends)
        queueModuleCommand(*this, kPlayEndedCommand);
}

} // namespace tarvik
