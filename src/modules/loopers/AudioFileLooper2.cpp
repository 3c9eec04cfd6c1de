#include "modules/loopers/AudioFileLooper2.h"

#include "document/media/MediaPool.h"
#include "files/media/PxAudioFile.h"
#include "model/context/NodletContext.h"
#include "modules/audio/common/AudioFileChoices.h"

#include <algorithm>
#include <vector>

namespace tarvik {

AudioFileLooper2::AudioFileLooper2()
{
    declare(kTypeId, "Looper");
    pins(SignalSample, 0, 2);
    poolFileParam(AudioFile, "Audio File", "isMediaPoolAudio");
    poolShortcutParam(MediaPoolShortcut);
    param(MasterAmplitude, "Master Amplitude")
        .range(0, 3.1622776601683795)
        .value(1.0)
        .step(0.1)
        .unit("dB")
        .decimals(3)
        .curve(Parameter::CurveAmplitudeCube);
    param(FileAmplitude, "File Amplitude")
        .range(0, 3.1622776601683795)
        .value(1.0)
        .step(0.1)
        .unit("dB")
        .decimals(3)
        .curve(Parameter::CurveAmplitudeCube);
    param(Interpolation, "Interpolation")
        .choices({"Truncation", "Rounding", "2-point linear", "4-point spline4", "4-point hermite", "6-point spline"})
        .value(5);
    {
        std::vector<std::string> numerators;
        for (int i = 1; i <= 64; ++i)
            numerators.push_back(std::to_string(i));
        param(TimeSigNum, "time sig num").choices(std::move(numerators)).value(3);
    }
    param(TimeSigDenom, "time sig denom").choices({"1", "2", "4", "8", "16", "32"}).value(2);
    param(NumberOfBeats, "Number of beats").range(0, 256).value(4).step(0.01).unit("beats").decimals(6);
    param(OrigBPM, "Orig.BPM").range(1, 999).value(120).step(0.01).unit("bpm").decimals(6);
    intParam(InPoint, "In Point").range(0, 2147483646).value(0).unit("offset");
    intParam(OutPoint, "Out Point").range(1, 2147483647).value(1).unit("offset");
    param(MeterAdaptation, "Meter Adaptation").choices({"None", "Trunc-n-Mute"}).value(1);
    param(StretchType, "Stretch Type").choices({"None", "CHEAP-OLA"}).value(0);
    param(PitchShift, "Pitch Shift").range(-1200, 1200).value(0).step(0.01).unit("cents").decimals(6);
    param(StretchGrainSize, "Stretch Grain Size").range(10, 4000).value(800).step(0.01).unit("samples").decimals(6);
    param(UpdateLoopPoints, "Update loop points").choices({"While Draging", "On Release"}).value(0);
    // Follows a sync source; offers no presets.
    capabilityFlags = (DefaultFlags & ~FlagPresets) | FlagSyncable;
    choices_ = std::make_unique<AudioFileChoices>(
        *getParameter(AudioFile), [this](const std::string&, const std::string& name, int) { fileAdded(name); },
        [this](const std::string&, const std::string& name, int) { fileRemoved(name); }, MediaPool::Audio);
}

AudioFileLooper2::~AudioFileLooper2()
{
    choices_.reset();
    releasePooledAudio(current_);
}

void AudioFileLooper2::fileAdded(const std::string& name)
{
    getParameter(AudioFile)->addChoice(name);
}

void AudioFileLooper2::fileRemoved(const std::string& name)
{
    getParameter(AudioFile)->removeChoice(name);
}

void AudioFileLooper2::initialize()
{
    DeclaredNodlet::initialize();
}

void AudioFileLooper2::dspInfoChanged()
{
    DeclaredNodlet::dspInfoChanged();
}

void AudioFileLooper2::parameterChanged(int id, Parameter* p)
{
    DeclaredNodlet::parameterChanged(id, p);
}

void AudioFileLooper2::process()
{
    std::fill_n(out(0), blockSize(), Sample(0));
    std::fill_n(out(1), blockSize(), Sample(0));
}

void AudioFileLooper2::preSave() {}

void AudioFileLooper2::postLoad()
{
    DeclaredNodlet::postLoad();
}

float AudioFileLooper2::getCursorPosition(int32_t)
{
    return static_cast<float>(lastPlayPosition_.load(std::memory_order_relaxed));
}

void AudioFileLooper2::OnIdle(double) {}

void AudioFileLooper2::onNonGuiIdle() {}

PxAudioFile* AudioFileLooper2::pooledAudioFile(const std::string& name)
{
    MediaPool* pool = MediaPool::existing();
    MediaFile* file = pool ? pool->findFileByName(name) : nullptr;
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
    if (it == infos_.end())
        return false;
    out = it->second;
    return true;
}

} // namespace tarvik
