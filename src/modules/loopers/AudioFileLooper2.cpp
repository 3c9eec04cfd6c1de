/*
 * Keeps a loop description for each pooled audio file in step with the parameters. A parameter
 * change goes into the working copy editWork_, which editChanged publishes and stores under the
 * current file's name. Choosing a file runs the other way: holdSelected takes the file,
 * requestFile finds its description and loadParametersFrom announces the values as parameter
 * changes. infoMutex_ guards the map, the current name, the working copy and the loading flags; it
 * must be free before an announcement, because the reactions lock it again.
 */
#include "modules/loopers/AudioFileLooper2.h"

#include "document/media/MediaPool.h"
#include "document/media/MediaPoolRecord.h"
#include "files/media/PxAudioFile.h"
#include "model/context/NodletContext.h"
#include "modules/audio/common/AudioFileChoices.h"
#include "modules/audio/common/InterpolationChoices.h"
#include "modules/loopers/AudioRegionStreamer.h"
#include "util/ConvertClamped.h"
#include "util/Log.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace tarvik {

namespace audio_file_looper2 {

// A new file's description: its loop record as the pool read it, the
// defaults for the rest. A file that tells no beats gets those its loop
// lasts at its tempo, so that it plays at its own speed.
FileLoopInfo infoFromFile(PxAudioFile& file)
{
    const PxAudioFile::LoopInfo& loop = file.loopInfo;
    FileLoopInfo info;
    info.timeSigNumerator = std::clamp(loop.timeSigNumerator, 1, 64);
    info.timeSigDenominator = loop.timeSigDenominator;
    // A power of two has no bit in common with the number below it: 8 & 7 is 0 and passes, 6 & 5
    // is 4 and falls back to 4. loadParametersFrom relies on this when it turns the denominator
    // into a choice index with log2.
    if (info.timeSigDenominator < 1 || info.timeSigDenominator > 32 ||
        (info.timeSigDenominator & (info.timeSigDenominator - 1)) != 0)
        info.timeSigDenominator = 4;
    info.origBPM = std::clamp(loop.bpm, 1.0, 999.0);
    info.rootKey = loop.rootKey;
    info.loopFlag = loop.loops ? 1 : 0;
    // The file's value is unsigned, so it is limited before the cast, which could otherwise give a
    // negative point.
    info.inPoint = static_cast<int32_t>(std::min<uint32_t>(loop.loopStart, INT32_MAX));
    info.outPoint = loop.loopEnd;
    // Before the beats, since their count may be worked out from the corrected points.
    clampLoopPoints(info, file.getNumFrames());
    const double rate = file.format.samplerate > 0 ? file.format.samplerate : 44100.0;
    // Loop length in seconds times beats per second: 88200 frames at 44100 Hz and 120 bpm give 4
    // beats.
    info.numBeats = loop.numBeats > 0.0
                        ? loop.numBeats
                        : (info.outPoint - info.inPoint) * info.origBPM / 60.0 / rate;
    // The lower limit keeps the count above 0 even for a loop without length.
    info.numBeats = std::clamp(info.numBeats, 1e-6, 256.0);
    return info;
}

uint32_t framesOfPooled(const std::string& name, void*)
{
    // Answers 0 for a name the pool does not hold as audio. postLoad passes this to the reader of
    // the stored descriptions.
    PxAudioFile* file = AudioFileLooper2::pooledAudioFile(name);
    return file ? file->getNumFrames() : 0;
}

} // namespace audio_file_looper2

AudioFileLooper2::AudioFileLooper2()
{
    declare(kTypeId, "Looper").flags((DefaultFlags & ~FlagPresets) | FlagSyncable);
    pins(SignalSample, 0, 2);
    poolFileParam(AudioFile, "Audio File", "isMediaPoolAudio");
    onChange({AudioFile}, [this] { selectFile(); });
    poolShortcutParam(MediaPoolShortcut);
    for (auto [id, name] : {std::pair{MasterAmplitude, "Master Amplitude"}, std::pair{FileAmplitude, "File Amplitude"}})
        param(id, name)
            .range(0, 3.1622776601683795)
            .value(1.0)
            .step(0.1)
            .unit("dB")
            .decimals(3)
            .curve(Parameter::CurveAmplitudeCube);
    // The master amplitude belongs to the looper and not to a file, so unlike the file amplitude
    // below it changes no description.
    onChange({MasterAmplitude}, [this] { rampGains(static_cast<float>(param(MasterAmplitude).value()), fileGain_.target()); });
    onChange({FileAmplitude}, [this] {
        const auto gain = static_cast<float>(param(FileAmplitude).value());
        edit([&](FileLoopInfo& e) { e.fileAmplitude = gain; });
        rampGains(masterGain_.target(), gain);
        editChanged();
    });
    param(Interpolation, "Interpolation")
        .choices(interpolationChoices())
        .value(5)
        .onChange([this] {
            edit([&](FileLoopInfo& e) { e.interpolation = param(Interpolation).integer(); });
            // The streamer may not exist; the description has the value in either case.
            if (streamer_)
                streamer_->setInterpolation(param(Interpolation).integer());
            editChanged();
        });
    {
        std::vector<std::string> numerators;
        for (int i = 1; i <= 64; ++i)
            numerators.push_back(std::to_string(i));
        param(TimeSigNum, "time sig num").choices(std::move(numerators)).value(3).onChange([this] {
            // The choice index starts at 0, so index 3 means a numerator of 4. Adding in 64 bits
            // keeps the largest index from overflowing before the result is limited.
            edit([&](FileLoopInfo& e) { e.timeSigNumerator = saturated<int32_t>(int64_t(param(TimeSigNum).integer()) + 1); });
            editChanged();
        });
    }
    param(TimeSigDenom, "time sig denom").choices({"1", "2", "4", "8", "16", "32"}).value(2).onChange([this] {
        edit([&](FileLoopInfo& e) {
            // The choice index is the exponent: 2 gives 4 and 5 gives 32.
            e.timeSigDenominator = saturated<int32_t>(std::pow(2.0f, static_cast<float>(param(TimeSigDenom).value())));
        });
        editChanged();
    });
    param(NumberOfBeats, "Number of beats").range(0, 256).value(4).step(0.01).unit("beats").decimals(6).onChange([this] {
        edit([&](FileLoopInfo& e) { e.numBeats = param(NumberOfBeats).value(); });
        editChanged();
    });
    param(OrigBPM, "Orig.BPM").range(1, 999).value(120).step(0.01).unit("bpm").decimals(6).onChange([this] {
        origBPMChanged();
    });
    intParam(InPoint, "In Point").range(0, 2147483646).value(0).unit("offset").onChange([this] {
        // While a description is being loaded its beat count comes with it, so the points must not
        // rescale it.
        setLoopPoints(InPoint, !loadingNow());
    });
    intParam(OutPoint, "Out Point").range(1, 2147483647).value(1).unit("offset").onChange([this] {
        setLoopPoints(OutPoint, !loadingNow());
    });
    param(MeterAdaptation, "Meter Adaptation").choices({"None", "Trunc-n-Mute"}).value(1).onChange([this] {
        edit([&](FileLoopInfo& e) { e.meterAdaptation = param(MeterAdaptation).integer(); });
        editChanged();
    });
    param(StretchType, "Stretch Type").choices({"None", "CHEAP-OLA"}).value(0).onChange([this] {
        const int type = param(StretchType).integer();
        edit([&](FileLoopInfo& e) { e.stretchType = type; });
        if (streamer_)
            streamer_->setMode(type);
        // Pitch and grain size are enabled only while a stretch type is chosen.
        applyStretchState(type != StretchNone);
        editChanged();
    });
    param(PitchShift, "Pitch Shift").range(-1200, 1200).value(0).step(0.01).unit("cents").decimals(6).onChange([this] {
        edit([&](FileLoopInfo& e) { e.pitchShift = static_cast<float>(param(PitchShift).value()); });
        if (streamer_)
            streamer_->setPitch(static_cast<float>(param(PitchShift).value()));
        editChanged();
    });
    param(StretchGrainSize, "Stretch Grain Size")
        .range(10, 4000)
        .value(800)
        .step(0.01)
        .unit("samples")
        .decimals(6)
        .onChange([this] {
            edit([&](FileLoopInfo& e) { e.grainSize = static_cast<float>(param(StretchGrainSize).value()); });
            if (streamer_)
                streamer_->setGrainLength(saturated<int32_t>(param(StretchGrainSize).value()));
            editChanged();
        });
    param(UpdateLoopPoints, "Update loop points").choices({"While Draging", "On Release"}).value(0);
    // Follows a sync source; offers no presets.
    choices_ = std::make_unique<AudioFileChoices>(
        *getParameter(AudioFile), [this](const std::string&, const std::string& name, int) { fileAdded(name); },
        [this](const std::string&, const std::string& name, int) { fileRemoved(name); }, MediaPool::Audio);
    // The files already pooled get their descriptions as new ones do.
    if (MediaPool* pool = MediaPool::existing())
        for (const MediaPoolRecord* record : pool->snapshot().list(MediaPool::Audio))
            if (PxAudioFile* file = record->audio())
                infos_[record->name] = audio_file_looper2::infoFromFile(*file);
}

AudioFileLooper2::~AudioFileLooper2()
{
    if (idleRegistered_ && getContext()) {
        getContext()->removeGuiIdleListener(this);
        getContext()->removeNonGuiIdleListener(this);
    }
    choices_.reset();
    // The streamer goes before the file's reference is given back, so it does not outlive the hold
    // on the samples.
    streamer_.reset();
    releasePooledAudio(current_);
}


void AudioFileLooper2::fileAdded(const std::string& name)
{
    getParameter(AudioFile)->addChoice(name);
    PxAudioFile* file = pooledAudioFile(name);
    if (!file)
        return;
    // Worked out before locking, so the mutex is held only for the entry in the map. An entry of
    // the same name is replaced.
    const FileLoopInfo info = audio_file_looper2::infoFromFile(*file);
    std::lock_guard<std::mutex> lock(infoMutex_);
    infos_[name] = info;
}

void AudioFileLooper2::fileRemoved(const std::string& name)
{
    getParameter(AudioFile)->removeChoice(name);
    std::lock_guard<std::mutex> lock(infoMutex_);
    infos_.erase(name);
}

PxAudioFile* AudioFileLooper2::pooledAudioFile(const std::string& name)
{
    MediaPool* pool = MediaPool::existing();
    MediaFile* file = pool ? pool->findFileByName(name) : nullptr;
    // The type is tested first because static_cast checks nothing. No reference is taken here,
    // unlike in holdSelected, so the pointer is meant for immediate use and not for keeping.
    return file && file->getType() == MediaFile::Audio ? static_cast<PxAudioFile*>(file) : nullptr;
}

std::string AudioFileLooper2::currentFileName() const
{
    std::lock_guard<std::mutex> lock(infoMutex_);
    return currentName_;
}

bool AudioFileLooper2::fileLoopInfo(const std::string& name, FileLoopInfo& out) const
{
    std::lock_guard<std::mutex> lock(infoMutex_);
    auto it = infos_.find(name);
    // An unknown name leaves the caller's record untouched.
    if (it == infos_.end())
        return false;
    out = it->second;
    return true;
}

// A value the looper sets itself: reacted to like any change, and shown by
// the open window at its next idle tick.
void AudioFileLooper2::announce(int id, double value)
{
    Parameter* p = getParameter(id);
    p->setValue(value);
    fireParameterUpdate(p, true);
    refreshWindow(id);
}

void AudioFileLooper2::rampGains(float master, float file)
{
    masterGain_.setTarget(master);
    fileGain_.setTarget(file);
}

void AudioFileLooper2::applyStretchState(bool enabled)
{
    for (int id : {PitchShift, StretchGrainSize}) {
        Parameter* p = getParameter(id);
        if (p->getState() != enabled)
            setParameterState(p, enabled);
    }
}

void AudioFileLooper2::editChanged()
{
    // Takes the mutex itself, so no caller may hold it.
    std::lock_guard<std::mutex> lock(infoMutex_);
    edit_.store(editWork_);
    // Without a file currentName_ may still be that of an earlier one, and during a full refresh
    // the values must not replace a stored description; in both cases the copy is published but
    // not put into the map.
    if (hasFile_.load(std::memory_order_relaxed) && !reloading_)
        infos_[currentName_] = editWork_;
}

HeldAudioFile AudioFileLooper2::holdSelected()
{
    const std::string name = getParameter(AudioFile)->getStringValue();
    HeldAudioFile held = holdPooledAudio(name);
    if (held.file && (held.file->getNumFrames() == 0 || held.file->getNumChannels() == 0)) {
        // A file without frames is no file.
        releasePooledAudio(held);
        held = {};
    }
    std::lock_guard<std::mutex> lock(infoMutex_);
    // The name changes only when a file is really held. After a failed choice the old name stays,
    // and hasFile_ tells that it no longer counts.
    if (held.file)
        currentName_ = name;
    chosenFrames_ = held.file ? held.file->getNumFrames() : 0;
    // 0 stands for no usable rate; origBPMChanged then leaves the beats alone instead of dividing
    // by it.
    chosenRate_ = held.file && held.file->format.samplerate > 0 ? held.file->format.samplerate : 0.0;
    hasFile_.store(held.file != nullptr, std::memory_order_release);
    return held;
}

void AudioFileLooper2::selectFile()
{
    requestFile(holdSelected());
}

void AudioFileLooper2::requestFile(const HeldAudioFile& held)
{
    FileLoopInfo record;
    uint32_t frames = 0;
    if (held.file) {
        std::lock_guard<std::mutex> lock(infoMutex_);
        auto it = infos_.find(currentName_);
        // A held file may have no entry in the map yet; it gets one here, under the same lock as
        // the lookup.
        if (it == infos_.end())
            it = infos_.emplace(currentName_, audio_file_looper2::infoFromFile(*held.file)).first;
        record = it->second;
        // Read before the offer, because afterwards the file may be released by whoever takes it
        // over.
        frames = held.file->getNumFrames();
    }
    // From here the block that takes the file over owns the hold.
    pending_.offer(held);
    // An empty hold leaves frames at 0, and the parameters then keep their values.
    if (frames > 0)
        loadParametersFrom(record, true, frames);
}

void AudioFileLooper2::setLoopPointMaxima(uint32_t frames)
{
    // For 1000 frames "In Point" ends at 998 and "Out Point" at 999, the last index. Subtracting
    // as doubles keeps 0 or 1 frames from wrapping around, and the lower limits then apply.
    getParameter(InPoint)->setUserMax(std::max<double>(0.0, static_cast<double>(frames) - 2.0));
    getParameter(OutPoint)->setUserMax(std::max<double>(1.0, static_cast<double>(frames) - 1.0));
}

void AudioFileLooper2::loadParametersFrom(const FileLoopInfo& info, bool withUserMaxima, uint32_t frames)
{
    {
        std::lock_guard<std::mutex> lock(infoMutex_);
        // While this is set the reactions to points and tempo do not work out the beats again,
        // which would replace the count announced below.
        loading_ = true;
        // Filled before the first announcement: each reaction stores the whole working copy under
        // the current name, which by now may be the new file's, so leftovers of the previous file
        // would end up in its description.
        editWork_ = info;
    }
    announce(FileAmplitude, info.fileAmplitude);
    announce(Interpolation, info.interpolation);
    announce(TimeSigNum, info.timeSigNumerator - 1);
    announce(TimeSigDenom, static_cast<double>(std::log2(static_cast<float>(info.timeSigDenominator))));
    announce(NumberOfBeats, info.numBeats);
    announce(OrigBPM, info.origBPM);
    // The maxima come before the points because setLoopPoints clamps against the maximum of "Out
    // Point"; a shorter previous file would otherwise cut the new loop.
    if (withUserMaxima && frames > 0)
        setLoopPointMaxima(frames);
    // Out first when it grows, so the pair is never read crossed over.
    if (info.inPoint >= param(OutPoint).integer()) {
        announce(OutPoint, info.outPoint);
        announce(InPoint, info.inPoint);
    } else {
        announce(InPoint, info.inPoint);
        announce(OutPoint, info.outPoint);
    }
    announce(MeterAdaptation, info.meterAdaptation);
    announce(StretchType, info.stretchType);
    announce(StretchGrainSize, info.grainSize);
    announce(PitchShift, info.pitchShift);
    {
        std::lock_guard<std::mutex> lock(infoMutex_);
        loading_ = false;
        // The reactions have rewritten the fields from the parameters, with their own conversions
        // and limits, so the exact record is put back before it is published.
        editWork_ = info;
    }
    editChanged();
}

void AudioFileLooper2::setLoopPoints(int id, bool rescaleBeats)
{
    Parameter* in = getParameter(InPoint);
    Parameter* out = getParameter(OutPoint);
    // Both points are read whichever one changed, and a crossed pair is put in order here. The id
    // serves only the log message.
    int64_t lo = std::min(param(InPoint).integer(), param(OutPoint).integer());
    int64_t hi = std::max(param(InPoint).integer(), param(OutPoint).integer());
    const auto maximum = saturated<int64_t>(out->getUserMax());
    if (lo < 0 || hi > maximum) {
        Log::error("%d out of bound [%lld;%lld] :%lld", id, static_cast<long long>(lo), static_cast<long long>(hi),
                   static_cast<long long>(maximum));
        // Points outside the file would be read from outside its samples:
        // they are kept inside it.
        lo = std::clamp<int64_t>(lo, 0, maximum);
        hi = std::clamp<int64_t>(hi, 0, maximum);
        in->setValue(static_cast<int>(lo));
        // "Out Point" starts at 1, so a clamped 0 is raised to fit its range.
        out->setValue(static_cast<int>(std::max<int64_t>(hi, 1)));
    }
    double beats = 0.0;
    {
        std::lock_guard<std::mutex> lock(infoMutex_);
        // Taken before the points are overwritten, and as a double, so the difference cannot
        // overflow.
        const double oldLength = static_cast<double>(editWork_.outPoint) - editWork_.inPoint;
        // A loop of at least one frame, inside 32 bits whatever the range.
        editWork_.outPoint = saturated<int32_t>(std::max(hi, lo + 1), 1);
        editWork_.inPoint = saturated<int32_t>(lo, 0, editWork_.outPoint - 1);
        rescaleBeats = rescaleBeats && !loading_ && oldLength > 0.0;
        // The beats go out with the points, so no block plays one without
        // the other.
        if (rescaleBeats) {
            const double length = static_cast<double>(editWork_.outPoint) - editWork_.inPoint;
            // The beats follow the length, so the loop keeps its tempo: 8 beats over 1000 frames
            // become 4 when it is cut to 500.
            editWork_.numBeats = beats = length * editWork_.numBeats / oldLength;
        }
    }
    // Outside the block above on purpose: editChanged, and the reaction to the announced beats,
    // lock the same mutex, which cannot be locked twice by one thread.
    editChanged();
    if (rescaleBeats)
        announce(NumberOfBeats, beats);
}

bool AudioFileLooper2::loadingNow()
{
    std::lock_guard<std::mutex> lock(infoMutex_);
    return loading_;
}

void AudioFileLooper2::origBPMChanged()
{
    const bool loading = loadingNow();
    // Stays negative when no new count is worked out, and then nothing is announced.
    double beats = -1.0;
    edit([&](FileLoopInfo& e) {
        e.origBPM = param(OrigBPM).value();
        // The loop's length is fixed, so its beats follow the tempo: 88200 frames at 44100 Hz are
        // 4 beats at 120 bpm and 2 at 60.
        if (hasFile_.load(std::memory_order_relaxed) && !loading && chosenRate_ > 0.0)
            e.numBeats = beats = (e.outPoint - e.inPoint) * e.origBPM / 60.0 / chosenRate_;
    });
    editChanged();
    if (beats >= 0.0)
        announce(NumberOfBeats, beats);
}

void AudioFileLooper2::parameterChanged(int id, Parameter* p)
{
    // A refresh of its own, not the reactions one by one: every setting
    // again, the file's loop points without rescaling the beats.
    if (id != AllParameters) {
        DeclaredNodlet::parameterChanged(id, p);
        return;
    }
    Nodlet::parameterChanged(id, p);
    auto value = [this](int which) { return param(which).value(); };
    // Everything again from the parameters; nothing goes into the file map.
    {
        std::lock_guard<std::mutex> lock(infoMutex_);
        FileLoopInfo& e = editWork_;
        e.interpolation = param(Interpolation).integer();
        e.fileAmplitude = static_cast<float>(value(FileAmplitude));
        e.timeSigNumerator = saturated<int32_t>(int64_t(param(TimeSigNum).integer()) + 1);
        e.timeSigDenominator = saturated<int32_t>(std::pow(2.0f, static_cast<float>(param(TimeSigDenom).integer())));
        e.numBeats = value(NumberOfBeats);
        e.origBPM = value(OrigBPM);
        e.meterAdaptation = param(MeterAdaptation).integer();
        e.stretchType = param(StretchType).integer();
        e.grainSize = static_cast<float>(value(StretchGrainSize));
        e.pitchShift = static_cast<float>(value(PitchShift));
        loading_ = true; // loop points without rescaling the beats
        // holdSelected changes currentName_ further down; until the refresh is over this keeps
        // editChanged from writing into the map.
        reloading_ = true;
    }
    // Both gains start again from 0 and move to the values of the parameters.
    masterGain_.setTargetFrom(0.0f, static_cast<float>(value(MasterAmplitude)));
    fileGain_.setTargetFrom(0.0f, static_cast<float>(value(FileAmplitude)));
    {
        // The file, without taking its stored record over the parameters
        // just read.
        const HeldAudioFile held = holdSelected();
        // Needed before setLoopPoints below, which clamps to this file's last index.
        if (held.file)
            setLoopPointMaxima(held.file->getNumFrames());
        pending_.offer(held);
    }
    // Ends in editChanged, so this call also publishes all the fields gathered above. It has to
    // run while both flags are still set.
    setLoopPoints(InPoint, false);
    {
        std::lock_guard<std::mutex> lock(infoMutex_);
        loading_ = false;
        reloading_ = false;
    }
    const int type = param(StretchType).integer();
    applyStretchState(type != StretchNone);
    if (streamer_) {
        streamer_->setInterpolation(param(Interpolation).integer());
        streamer_->setMode(type);
        streamer_->setGrainLength(saturated<int32_t>(value(StretchGrainSize)));
        streamer_->setPitch(static_cast<float>(value(PitchShift)));
    }
}

void AudioFileLooper2::preSave()
{
    std::string text;
    {
        std::lock_guard<std::mutex> lock(infoMutex_);
        // With no descriptions at all the property is left as it is.
        if (infos_.empty())
            return;
        text = writeFileLoopInfos(infos_);
    }
    setProperty(kLoopInfosKey, text);
}

void AudioFileLooper2::postLoad()
{
    DeclaredNodlet::postLoad();
    if (!hasProperty(kLoopInfosKey))
        return;
    std::vector<std::string> problems;
    FileLoopInfo record;
    bool known = false;
    {
        std::lock_guard<std::mutex> lock(infoMutex_);
        // The reader gets framesOfPooled while infoMutex_ is held, so that function must not use
        // the mutex; it asks only the pool.
        readFileLoopInfos(getProperty(kLoopInfosKey), infos_, problems, {audio_file_looper2::framesOfPooled, nullptr});
        auto it = infos_.find(currentName_);
        // The record is copied out under the lock, so that it can be announced after the lock is
        // gone.
        if ((known = it != infos_.end() && hasFile_.load(std::memory_order_relaxed)))
            record = it->second;
    }
    for (const std::string& problem : problems)
        Log::error("%s", problem.c_str());
    if (!known)
        return;
    // The chosen file itself does not change here, so the maxima of the loop points stay as they
    // are.
    loadParametersFrom(record, false, 0);
}

} // namespace tarvik
