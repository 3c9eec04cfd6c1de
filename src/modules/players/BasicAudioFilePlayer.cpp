/*
 * Plays a pooled file from memory by position: process() reads the frame that the position input
 * names and keeps no play position of its own. In the basic player a new file name goes through
 * chooseByName() into a pending slot, and adoptPendingFile() moves it into current_ at a block
 * start or on the idle pass, with the gate keeping those two apart. The player 2 uses neither slot
 * nor gate and calls chooseByIndex() for each sample. Both routes end in useFile(), which sets the
 * channel pointers, frame count and rate that process() reads.
 */
#include "modules/players/BasicAudioFilePlayer.h"

#include "document/media/MediaPool.h"
#include "files/media/PxAudioFile.h"
#include "model/context/DSPInfo.h"
#include "model/context/NodletContext.h"
#include "modules/audio/common/AudioFileChoices.h"
#include "modules/audio/common/InterpolationChoices.h"
#include "modules/buffers/RecordBuffer.h"
#include "modules/players/PlayerInputs.h"

#include <algorithm>
#include <cstdio>

namespace tarvik {

namespace {

// Two channels get no suffix: (true, 2) gives "com.tarvik.BasicAudioFilePlayer2", (true, 4) gives
// "com.tarvik.BasicAudioFilePlayer2_4". The ids match kTypeIds and the rows in filePlayerTypes(),
// so change them together.
std::string playerTypeId(bool player2, uint32_t channels)
{
    const char* base = player2 ? "com.tarvik.BasicAudioFilePlayer2" : "com.tarvik.BasicAudioFilePlayer";
    if (channels <= 2)
        return base;
    char id[64];
    std::snprintf(id, sizeof id, "%s_%u", base, channels);
    return id;
}

std::vector<std::string> playerInputs(bool player2)
{
    // process() finds its inputs by this order. The index pin of the player 2 moves the other four
    // up by one, which firstAudioInput() accounts for.
    std::vector<std::string> names;
    if (player2)
        names.push_back("Audio File index [0, # of files in MediaPool]");
    for (const char* name : {"Play Trigger", "Play Gate", "Play Position [0, (# of samples in file-1)]", "Play Amplitude"})
        names.push_back(name);
    return names;
}

std::vector<std::string> playerOutputs(uint32_t channels)
{
    std::vector<std::string> names(channels);
    if (channels == 2)
        names = {"Audio Output L", "Audio Output R"};
    // Both follow the audio pins, so process() writes them at channels_ and channels_ + 1, which
    // is pins 4 and 5 with four channels.
    names.push_back("# of samples in audio file");
    names.push_back("Sample rate of audio file");
    return names;
}

} // namespace

// The channel count is clamped, 0 to 2 and 12 to 8: a mono file needs a second output to feed, and
// channelData_ has kMaxChannels entries.
BasicAudioFilePlayer::BasicAudioFilePlayer(int32_t variant, uint32_t channels)
    : player2_(variant == 1), channels_(std::clamp<uint32_t>(channels, 2, kMaxChannels))
{
    declare(playerTypeId(player2_, channels_), player2_ ? "Basic Audio File Player 2" : "Basic Audio File Player");
    pins(SignalSample, playerInputs(player2_), playerOutputs(channels_));
    if (!player2_) {
        poolFileParam(AudioFile, "Audio File", "isMediaPoolAudio");
        onChange({AudioFile}, [this] { chooseByName(); });
    }
    poolShortcutParam(Shortcut);
    param(Interpolation, "Interpolation")
        .choices(interpolationChoices())
        .value(RecordBuffer::Spline6);
    if (!player2_)
        choices_ = std::make_unique<AudioFileChoices>(
            *getParameter(AudioFile),
            [this](const std::string& path, const std::string& name, int kind) { fileAdded(path, name, kind); },
            [this](const std::string& path, const std::string& name, int kind) { fileRemoved(path, name, kind); },
            MediaPool::Audio);
}

BasicAudioFilePlayer::~BasicAudioFilePlayer()
{
    if (idleRegistered_ && getContext())
        getContext()->removeNonGuiIdleListener(this);
    releasePooledAudio(current_);
}

void BasicAudioFilePlayer::initialize()
{
    DeclaredNodlet::initialize();
    // With no file the rate output carries the processing rate instead of 0.
    if (getDSPInfo() && !current_.file)
        fileRate_ = dsp().sampleRate;
    if (!player2_ && !idleRegistered_ && getContext()) {
        getContext()->addNonGuiIdleListener(this);
        idleRegistered_ = true;
    }
}

void BasicAudioFilePlayer::dspInfoChanged()
{
    DeclaredNodlet::dspInfoChanged();
    if (getDSPInfo() && !current_.file)
        fileRate_ = dsp().sampleRate;
}

void BasicAudioFilePlayer::fileAdded(const std::string&, const std::string& name, int)
{
    if (Parameter* p = getParameter(AudioFile))
        p->addChoice(name);
}

void BasicAudioFilePlayer::fileRemoved(const std::string&, const std::string& name, int)
{
    if (Parameter* p = getParameter(AudioFile))
        p->removeChoice(name);
}

void BasicAudioFilePlayer::chooseByName()
{
    const Parameter* p = getParameter(AudioFile);
    // The reference is taken on the thread that set the parameter; current_ stays untouched,
    // because a block may be reading it.
    const HeldAudioFile held = p ? holdPooledAudio(p->getStringValue()) : HeldAudioFile{};
    setPendingFile(held);
}

void BasicAudioFilePlayer::useFile(const HeldAudioFile& held)
{
    // The new hold was taken before this release, so choosing the same file again still leaves one
    // reference to it.
    releasePooledAudio(current_);
    current_ = held;
    // Outputs beyond the file's channels keep a null pointer and play zeros, such as outputs 3 and
    // 4 with a stereo file.
    channelData_.fill(nullptr);
    PxAudioFile* file = held.file;
    const uint32_t fileChannels = file ? file->getNumChannels() : 0;
    // A file without frames plays as no file.
    if (!file || fileChannels == 0 || file->getNumFrames() == 0) {
        // The hold stays in current_ to be released later; a frame count of 0 is what keeps
        // process() silent.
        frames_ = 0.0;
        fileRate_ = getDSPInfo() ? dsp().sampleRate : 0.0;
        return;
    }
    for (uint32_t c = 0; c < std::min(channels_, fileChannels); ++c)
        channelData_[c] = file->getChannelData(c);
    // A mono file feeds the first two outputs.
    if (fileChannels == 1)
        channelData_[1] = channelData_[0];
    frames_ = file->getNumFrames();
    fileRate_ = file->format.samplerate;
}

void BasicAudioFilePlayer::adoptPendingFile()
{
    HeldAudioFile chosen;
    if (pending_.take(chosen))
        useFile(chosen);
}

void BasicAudioFilePlayer::chooseByIndex(int32_t index)
{
    // This runs for each sample, so the pool is asked only when the index changes. indexSeen_ lets
    // a first index of 0 through, as lastIndex_ also starts at 0.
    if (indexSeen_ && index == lastIndex_)
        return;
    indexSeen_ = true;
    lastIndex_ = index;
    useFile(holdPooledAudioAt(static_cast<uint32_t>(index)));
}

void BasicAudioFilePlayer::onNonGuiIdle()
{
    // The gate is tried last, because a successful entry has to be paired with leave().
    if (player2_ || !pending_.waiting() || !gate_.enterIdle(*this))
        return;
    adoptPendingFile();
    gate_.leave();
}

void BasicAudioFilePlayer::process()
{
    const uint32_t n = blockSize();
    const uint32_t first = firstAudioInput();
    Sample* framesOut = out(static_cast<int>(channels_));
    Sample* rateOut = out(static_cast<int>(channels_ + 1));
    // The player 2 needs no gate, since the idle pass returns early for it and its files change
    // only inside process().
    const bool entered = player2_ || gate_.enterBlock(getCurrentStamp());
    if (!entered) {
        // The idle pass is taking a file over right now: one silent block.
        for (uint32_t c = 0; c < channels_; ++c)
            std::fill_n(out(static_cast<int>(c)), n, Sample(0));
        std::fill_n(framesOut, n, Sample(0));
        std::fill_n(rateOut, n, Sample(0));
        return;
    }
    if (!player2_)
        adoptPendingFile();
    const Sample* index = player2_ ? in(0) : nullptr;
    const Sample* trigger = in(static_cast<int>(first));
    const Sample* gate = in(static_cast<int>(first + 1));
    const Sample* position = in(static_cast<int>(first + 2));
    const Sample* amplitude = in(static_cast<int>(first + 3));
    const int32_t mode = param(Interpolation).integer();
    for (uint32_t j = 0; j < n; ++j) {
        if (player2_)
            chooseByIndex(truncatedInput(index[j]));
        // Evaluated per sample, because chooseByIndex() may just have replaced the file.
        const bool hasFile = frames_ > 0.0;
        // Without a file the player 2 freezes its play state, while the basic player still follows
        // gate and trigger and so can sound as soon as a file arrives.
        if (!player2_ || current_.file) {
            // A closed gate wins over a trigger in the same sample. Once triggered, playing_ holds
            // until the gate reads 0, whatever the trigger does; a trigger value of 2 starts
            // nothing.
            if (truncatedInput(gate[j]) == 0)
                playing_ = false;
            else if (truncatedInput(trigger[j]) == 1)
                playing_ = true;
        }
        if (playing_ && hasFile) {
            double p = position[j];
            // A position that is not a number reads the first frame.
            if (!(p >= 0.0))
                p = 0.0;
            // Positions at or past the end stay on the last frame: with 1000 frames, 1000 and 5000
            // both read frame 999.
            if (p >= frames_)
                p = frames_ - 1.0;
            const double a = amplitude[j];
            for (uint32_t c = 0; c < channels_; ++c) {
                const Sample* y = channelData_[c];
                out(static_cast<int>(c))[j] = y ? static_cast<Sample>(RecordBuffer::interpolate(y, p, mode) * a) : 0;
            }
        } else {
            for (uint32_t c = 0; c < channels_; ++c)
                out(static_cast<int>(c))[j] = 0;
        }
        framesOut[j] = static_cast<Sample>(frames_);
        rateOut[j] = static_cast<Sample>(fileRate_);
    }
    if (!player2_)
        gate_.leave();
}

} // namespace tarvik
