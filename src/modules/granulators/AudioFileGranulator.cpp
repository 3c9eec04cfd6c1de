/*
 * Plays grains of a chosen pool audio file to two outputs. Choosing a file only leaves it in
 * pending_; process or the idle listener, whichever enters the gate first, adopts it and points
 * the engine at its samples. Both touch the engine and the current file only between entering and
 * leaving the gate.
 */
#include "modules/granulators/AudioFileGranulator.h"

#include "document/media/MediaPool.h"
#include "files/media/PxAudioFile.h"
#include "model/context/NodletContext.h"
#include "modules/audio/common/AudioFileChoices.h"

#include <algorithm>

namespace tarvik {

SEGranYouL8::SEGranYouL8()
{
    declare(kTypeId, "Granulator");
    pins(SignalSample, 0, 2);
    poolFileParam(AudioFile, "Audio File", "isMediaPoolAudio");
    onChange({AudioFile}, [this] { chooseFile(); });
    poolShortcutParam(Shortcut);
    declareGrainParams(MinStatic, {4000, 2000, kMaxFade, 1, "", 0, ""});
    // Clamped to 0 or more because applyWindow uses -1 for "nothing new".
    onChange({Fade}, [this] { windowWanted_.store(std::max(param(Fade).integer(), 0), std::memory_order_release); });
    choices_ = std::make_unique<AudioFileChoices>(
        *getParameter(AudioFile),
        [this](const std::string&, const std::string& name, int) { getParameter(AudioFile)->addChoice(name); },
        [this](const std::string&, const std::string& name, int) { getParameter(AudioFile)->removeChoice(name); },
        MediaPool::Audio);
}

SEGranYouL8::~SEGranYouL8()
{
    // Unregistered before the file is released, because the idle callback also replaces current_.
    if (idleRegistered_ && getContext())
        getContext()->removeNonGuiIdleListener(this);
    releasePooledAudio(current_);
}

void SEGranYouL8::initialize()
{
    DeclaredNodlet::initialize();
    if (!idleRegistered_ && getContext()) {
        getContext()->addNonGuiIdleListener(this);
        idleRegistered_ = true;
    }
}

void SEGranYouL8::chooseFile()
{
    const Parameter* p = getParameter(AudioFile);
    pending_.offer(p ? holdPooledAudio(p->getStringValue()) : HeldAudioFile{});
}

void SEGranYouL8::adoptPending()
{
    HeldAudioFile chosen;
    if (!pending_.take(chosen))
        return;
    // The engine keeps its old sample pointers until setFile below, so it must not run in between;
    // the callers hold the gate for this.
    releasePooledAudio(current_);
    current_ = chosen;
    PxAudioFile* file = chosen.file;
    const uint32_t channels = file ? file->getNumChannels() : 0;
    if (channels == 0) {
        engine_.setFile(nullptr, nullptr, 0);
    } else {
        const Sample* left = file->getChannelData(0);
        // A mono file feeds both sides from its one channel.
        const Sample* right = channels > 1 ? file->getChannelData(1) : left;
        // The limit is applied in 64 bits, before the count is narrowed.
        const int64_t frames = std::min<int64_t>(file->getNumFrames(), PxAudioFile::kMaxFrames);
        engine_.setFile(left, right, static_cast<int32_t>(frames));
    }
    engine_.restart();
}

void SEGranYouL8::applyWindow()
{
    // Takes the value and clears it in one step. If 100 and then 200 arrive between blocks, only
    // 200 is applied.
    const int32_t wanted = windowWanted_.exchange(-1, std::memory_order_acq_rel);
    if (wanted >= 0)
        engine_.setWindow(wanted);
}

void SEGranYouL8::onNonGuiIdle()
{
    // Checks for a waiting file first, so an idle call without work never occupies the gate.
    if (!pending_.waiting() || !gate_.enterIdle(*this))
        return;
    adoptPending();
    gate_.leave();
}

void SEGranYouL8::process()
{
    const uint32_t n = blockSize();
    Sample* o1 = out(0);
    Sample* o2 = out(1);
    // When the gate is refused the block is silent, and a pending file or window stays for a later
    // block.
    if (!gate_.enterBlock(getCurrentStamp())) {
        std::fill_n(o1, n, Sample(0));
        std::fill_n(o2, n, Sample(0));
        return;
    }
    // Adopted before the settings are passed on, so this block already plays the new file.
    adoptPending();
    applyWindow();
    if (engine_.hasFile()) {
        GrainSettings s;
        s.minStatic = param(MinStatic).integer();
        s.maxStatic = param(MaxStatic).integer();
        s.zeroPercent = param(ZeroPercent).value();
        s.minPitch = param(MinPitch).value();
        s.maxPitch = param(MaxPitch).value();
        s.changePitch = param(ChangePitch).value();
        s.stretch1 = param(Stretch1).value();
        s.stretch2 = param(Stretch2).value();
        engine_.beginBlock(s);
    }
    engine_.run(o1, o2, n);
    gate_.leave();
}

} // namespace tarvik
