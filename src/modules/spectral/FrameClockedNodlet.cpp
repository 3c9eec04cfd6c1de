#include "modules/spectral/FrameClockedNodlet.h"

#include "engine/NodletInstance.h"
#include "model/context/DSPInfo.h"
#include "model/context/NodletContext.h"
#include "model/dsp/FFTReal.h"

#include <algorithm>

namespace tarvik {

FrameClockedNodlet::FrameClockedNodlet(const char* typeId, const char* name, int32_t windowId, int32_t resetId)
    : windowId_(windowId), resetId_(resetId)
{
    declare(typeId, name);
    if (windowId >= 0)
        param(windowId, "Window Type")
            .choices({"Rectangular", "Bartlett", "Hamming", "Hanning", "Blackman"})
            .value(3)
            .unit("");
    if (resetId >= 0)
        boolParam(resetId, "Reset").control(Control::Button).saveable(false).trigger(true);
}

FrameClockedNodlet::~FrameClockedNodlet()
{
    joinClock(false);
}

void FrameClockedNodlet::joinClock(bool join)
{
    if (dspInfo && dspInfo->clock) {
        if (join)
            dspInfo->clock->addPreClockListener(this);
        else
            dspInfo->clock->removePreClockListener(this);
    } else if (NodletContext* context = getContext()) {
        if (join)
            context->addPreClockListener(this);
        else
            context->removePreClockListener(this);
    }
}

void FrameClockedNodlet::takeTransform()
{
    fft_ = nullptr;
    if (!dspInfo)
        return;
    const FFTReal* offered = dspInfo->fft;
    if (!offered)
        if (auto* instance = dynamic_cast<NodletInstance*>(getContext()))
            offered = instance->getFFT();
    if (offered && offered->length() == dspInfo->fftSize) {
        ownFFT_.reset();
        fft_ = offered;
        return;
    }
    if (!ownFFT_ || ownFFT_->length() != dspInfo->fftSize)
        ownFFT_ = std::make_unique<FFTReal>(dspInfo->fftSize);
    fft_ = ownFFT_.get();
}

void FrameClockedNodlet::initialize()
{
    joinClock(true);
    takeTransform();
    if (dspInfo)
        allocate();
    clear();
}

void FrameClockedNodlet::preDSPInfoChanged()
{
    hadOwnClock_ = dspInfo && dspInfo->clock;
}

void FrameClockedNodlet::dspInfoChanged()
{
    NodletContext* context = getContext();
    if (dspInfo && dspInfo->clock) {
        if (!hadOwnClock_ && context)
            context->removePreClockListener(this);
        dspInfo->clock->addPreClockListener(this);
    } else if (hadOwnClock_ && context) {
        context->addPreClockListener(this);
    }
    hadOwnClock_ = false;
    takeTransform();
    if (dspInfo)
        allocate();
    clear();
    lastStamp_ = 0;
}

void FrameClockedNodlet::parameterChanged(int id, Parameter* p)
{
    DeclaredNodlet::parameterChanged(id, p);
    if (resetId_ >= 0 && id == resetId_)
        resetRequested_ = param(resetId_).flag();
    if (windowId_ >= 0 && changed(id, windowId_))
        windowType_ = std::clamp(param(windowId_).choice(), 0, DSPInfo::kWindowCount - 1);
}

void FrameClockedNodlet::clockTick(uint64_t stamp, int)
{
    if (!dspInfo || !fft_)
        return;
    if (resetRequested_) {
        resetRequested_ = false;
        if (const Parameter* p = param(resetId_).parameter())
            setParameterBool(const_cast<Parameter*>(p), false);
        clear();
    }
    if (stamp - lastStamp_ > dspInfo->bufferSize) {
        if (isRunning())
            clear();
        return;
    }
    frameTick(stamp);
}

uint32_t FrameClockedNodlet::fftSize() const
{
    return dspInfo->fftSize;
}

uint32_t FrameClockedNodlet::overlap() const
{
    return std::min(dspInfo->fftOverlap, dspInfo->fftSize);
}

uint32_t FrameClockedNodlet::hopSize() const
{
    return dspInfo->fftSize / overlap();
}

const float* FrameClockedNodlet::window() const
{
    return dspInfo->windowsFloat[windowType_];
}

} // namespace tarvik
