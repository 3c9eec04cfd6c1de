#include "modules/audio/filters/FIRTable.h"

#include "model/context/DSPInfo.h"
#include "model/parameters/Control.h"
#include "model/parameters/Parameter.h"
#include "modules/audio/common/AudioModuleText.h"
#include "modules/audio/common/ModuleMath.h"

#include <algorithm>
#include <cstdio>

namespace tarvik {

namespace {
const char* const kNone = "        None";
} // namespace

FIRTable::FIRTable()
    : history_(new Sample[2 * kPoints]()), working_(new Sample[kPoints]()), source_(new Sample[kPoints]())
{
    typeId = "com.tarvik.FIRTable";
    displayName = "FIR Table";
    setChannels(SignalSample, 1, 2);
    char name[32];
    for (int32_t k = 0; k < kPoints; ++k) {
        std::snprintf(name, sizeof(name), "Point %u", static_cast<unsigned>(k));
        addParameter(new Parameter(this, k, name, k == 0 ? 1.0 : 0.0, -1.0, 1.0, 0.01, toGUIKind(Control::Slider),
                                   true, "", 6, Parameter::CurveLinear));
    }
    addParameter(new Parameter(this, kLengthId, "Length", kPoints, toGUIKind(Control::Slider), "", 1, kPoints,
                               Parameter::CurveIntegerSteps));
    auto* file = new Parameter(this, kAudioFileId, "Audio File", kNone, toGUIKind(Control::Choice), true);
    file->setProperty("isMediaPoolAudio", "1");
    file->addChoices({kNone});
    addParameter(file);
    // Offered to remote control only, not to the parameter lists.
    auto* shortcut = new Parameter(this, kShortcutId, "MediaPool Shortcut", 0.0, 0.0, 1.0, 0.01,
                                   toGUIKind(Control::MediaPoolShortcut), false, "", 3, Parameter::CurveLinear);
    shortcut->setRemote(true);
    addParameter(shortcut);
    addParameter(new Parameter(this, kFadeId, "Fade out impulse", false, toGUIKind(Control::Checkbox), true));
    capabilityFlags |= FlagStepByStep;
}

void FIRTable::nameConnectors()
{
    inputPins[0].name = "Audio Input";
    outputPins[0].name = "Audio Output";
    outputPins[1].name = "Latency in samples";
}

void FIRTable::applyFade()
{
    if (!fade_ || !dspInfo)
        return;
    const int32_t F = static_cast<int32_t>(dspInfo->fadeLength);
    const int32_t L = length_;
    const int32_t m = std::min(F, L);
    for (int32_t d = 1; d <= m; ++d) {
        const int32_t i = L - d;
        working_[i] = static_cast<Sample>((1.0 - dspInfo->fadeTable[F - d]) * source_[i]);
    }
}

void FIRTable::parameterChanged(int id, Parameter* p)
{
    Nodlet::parameterChanged(id, p);
    if (id >= 0 && id < kPoints) {
        float v = 0.0f;
        p->getValue(v);
        source_[id] = working_[id] = static_cast<Sample>(v);
        applyFade();
    } else if (id == kLengthId) {
        int length = kPoints;
        p->getValue(length);
        length_ = std::clamp(length, 1, static_cast<int>(kPoints));
    } else if (id == kFadeId) {
        bool on = false;
        p->getValue(on);
        fade_ = on;
        if (on)
            applyFade();
        else
            std::copy(source_.get(), source_.get() + kPoints, working_.get());
    } else if (id == kAudioFileId) {
        // Without a pooled file of that name the table stays as it is.
        appliedFileName_ = p->getStringValue();
        applyFade();
    } else if (id == AllParameters) {
        for (int32_t k = 0; k < kPoints; ++k) {
            float v = 0.0f;
            getParameter(k)->getValue(v);
            source_[k] = working_[k] = static_cast<Sample>(v);
        }
        int length = kPoints;
        getParameter(kLengthId)->getValue(length);
        length_ = std::clamp(length, 1, static_cast<int>(kPoints));
        bool on = false;
        getParameter(kFadeId)->getValue(on);
        fade_ = on;
        appliedFileName_ = getParameter(kAudioFileId)->getStringValue();
        applyFade();
    }
}

void FIRTable::applyImpulse(const float* channel0, size_t frames)
{
    const int32_t n = static_cast<int32_t>(std::min<size_t>(frames, kPoints));
    Parameter* length = getParameter(kLengthId);
    setParameterInt(length, std::max(n, 1));
    fireParameterUpdate(length, true);
    for (int32_t k = 0; k < kPoints; ++k) {
        Parameter* point = getParameter(k);
        if (k < n)
            setParameterDouble(point, channel0[k]);
        else
            setParameterFloat(point, 0.0f);
        fireParameterUpdate(point, true);
    }
}

void FIRTable::mediaFileAdded(const std::string& path, const std::string& uniqueName, int kind)
{
    (void)path;
    (void)kind;
    getParameter(kAudioFileId)->addChoice(uniqueName);
}

void FIRTable::mediaFileRemoved(const std::string& path, const std::string& uniqueName, int kind)
{
    (void)path;
    (void)kind;
    Parameter* file = getParameter(kAudioFileId);
    const bool chosen = file->getStringValue() == uniqueName;
    file->removeChoice(uniqueName);
    if (chosen) {
        setParameterInt(file, 0);
        fireParameterUpdate(file, true);
    }
}

double FIRTable::tick(Sample x)
{
    writePos_ = writePos_ == 0 ? kPoints - 1 : writePos_ - 1;
    history_[writePos_] = x;
    history_[writePos_ + kPoints] = x;
    const Sample* h = history_.get() + writePos_;
    const Sample* w = working_.get();
    const int32_t L = length_;
    double y = 0.0;
    for (int32_t k = 0; k < L; ++k)
        y += static_cast<double>(w[k]) * h[k];
    return y;
}

void FIRTable::process()
{
    const uint32_t n = dspInfo->bufferSize;
    const Sample* x = sampleInPtr[0];
    Sample* y = sampleOut[0];
    ModuleMath::writeLatency(sampleOut[1], n, length_ / 2);
    for (uint32_t i = 0; i < n; ++i)
        y[i] = static_cast<Sample>(tick(x[i]));
}

void FIRTable::processSample()
{
    sampleOutStep[0] = static_cast<Sample>(tick(sampleInStep[0]));
    sampleOutStep[1] = static_cast<Sample>(length_ / 2);
}

} // namespace tarvik
