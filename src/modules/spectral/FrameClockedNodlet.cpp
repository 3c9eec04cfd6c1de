#include "modules/spectral/FrameClockedNodlet.h"

#include "engine/NodletInstance.h"
#include "engine/NodletRunState.h"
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
            .unit("")
            .onChange([this] {
                windowType_ = std::clamp(param(windowId_).choice(), 0, DSPInfo::kWindowCount - 1);
            });
    if (resetId >= 0)
        boolParam(resetId, "Reset").control(Control::Button).saveable(false).trigger(true).onChange([this](Parameter* p) {
            if (p)
                resetRequested_ = param(resetId_).flag();
        });
}

FrameClockedNodlet::~FrameClockedNodlet()
{
    joinClock(false);
}

void FrameClockedNodlet::leaveRegistries()
{
    joinClock(false);
    DeclaredNodlet::leaveRegistries();
}

void FrameClockedNodlet::joinClock(bool join)
{
    if (getDSPInfo() && dsp().clock) {
        if (join)
            dsp().clock->addPreClockListener(this);
        else
            dsp().clock->removePreClockListener(this);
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
    if (!getDSPInfo())
        return;
    const FFTReal* offered = dsp().fft;
    if (!offered)
        if (auto* instance = dynamic_cast<NodletInstance*>(getContext()))
            offered = instance->getFFT();
    if (offered && offered->length() == dsp().fftSize) {
        ownFFT_.reset();
        fft_ = offered;
        return;
    }
    if (!ownFFT_ || ownFFT_->length() != dsp().fftSize)
        ownFFT_ = std::make_unique<FFTReal>(dsp().fftSize);
    fft_ = ownFFT_.get();
}

void FrameClockedNodlet::initialize()
{
    joinClock(true);
    takeTransform();
    if (getDSPInfo())
        allocate();
    clear();
}

void FrameClockedNodlet::preDSPInfoChanged()
{
    hadOwnClock_ = getDSPInfo() && dsp().clock;
}

void FrameClockedNodlet::dspInfoChanged()
{
    NodletContext* context = getContext();
    if (getDSPInfo() && dsp().clock) {
        if (!hadOwnClock_ && context)
            context->removePreClockListener(this);
        dsp().clock->addPreClockListener(this);
    } else if (hadOwnClock_ && context) {
        context->addPreClockListener(this);
    }
    hadOwnClock_ = false;
    takeTransform();
    if (getDSPInfo())
        allocate();
    clear();
    lastStamp_ = 0;
}

void FrameClockedNodlet::clockTick(uint64_t stamp, int)
{
    if (!getDSPInfo() || !fft_)
        return;
    // A step of an edit changing the module beside the blocks (its cables,
    // its inputs, a clear of its own) holds it fenced: the blocks neither
    // process nor tick it, so its frames, its fill and its place on the hop
    // grid stand as the last block left them, and its readers, left too,
    // keep the frames they made of them. The first tick after the step
    // finds the blocks it missed and clears a running module, which starts
    // again at the next stamp divisible by the FFT size, on the same grid.
    if (NodletRunState::fencedNow(*this))
        return;
    if (resetRequested_) {
        resetRequested_ = false;
        if (const Parameter* p = param(resetId_).parameter())
            setParameterBool(const_cast<Parameter*>(p), false);
        clear();
    }
    if (stamp - lastStamp_ > dsp().bufferSize) {
        if (isRunning())
            clear();
        return;
    }
    frameTick(stamp);
}

uint32_t FrameClockedNodlet::fftSize() const
{
    return dsp().fftSize;
}

uint32_t FrameClockedNodlet::overlap() const
{
    return std::min(dsp().fftOverlap, dsp().fftSize);
}

uint32_t FrameClockedNodlet::hopSize() const
{
    return dsp().fftSize / overlap();
}

const float* FrameClockedNodlet::window() const
{
    return dsp().windowsFloat[windowType_];
}

} // namespace tarvik
