#include "devices/audio/AudioDevice.h"

#include "devices/manager/DeviceManager.h"
#include "model/context/DSPInfo.h"
#include "engine/workers/DSPWorkerThreadPool.h"
#include "engine/NodletInstance.h"
#include "model/module/NodletStepClaim.h"
#include "platform/hosttime/PHostTime.h"
#include "util/threads/Semaphore.h"

#include <portaudio.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>

namespace tarvik {

void AudioDevice::zeroOutput(float* output, unsigned long frames) const
{
    if (output && numOuts_ > 0)
        std::memset(output, 0, sizeof(float) * frames * numOuts_);
}

int AudioDevice::audioCallback(const float* input, float* output, unsigned long frames)
{
    NodletInstance* instance = instance_;
    lastCallbackNs_.store(PHostTimeNanos(), std::memory_order_relaxed);
    if (firstCallback_.load(std::memory_order_acquire)) {
        std::srand(unsigned(std::time(nullptr)));
        if (DSPWorkerThreadPool* pool = DSPWorkerThreadPool::existing()) {
            pool->copyAudioThreadPolicy();
            if (instance) {
                const DSPInfo* dsp = instance->getDSPInfo();
                pool->prepare(dsp->framesPerBlock, dsp->sampleRate, double(dsp->bufferSize));
            }
        }
        firstCallback_.store(false, std::memory_order_release);
        if (startSemaphore_)
            startSemaphore_->release();
    }
    DeviceManager* devices = DeviceManager::existing();
    if (crashed_.load(std::memory_order_acquire) || !instance || !devices
        || frames != instance->getDSPInfo()->bufferSize) {
        zeroOutput(output, frames);
        return 0;
    }

    const uint64_t t0 = PHostTimeNanos();
    callbackInput_ = input;
    callbackOutput_ = output;
    inCallback_ = true;
    static constexpr BlockLines kLines{
        "AudioDevice GraphTryLock() FAILED!! BIG graph operation taking place",
        "AudioDevice std::exception in audio thread setting crashed flag",
        "AudioDevice std::exception in audio thread:",
        "AudioDevice unknown exception in audio thread setting crashed flag",
        "AudioDevice Unknown exception in audio thread!!!",
    };
    const bool completed = runReportingBlock(*instance, this, kLines, crashed_, busyReported_, busyBlocks_,
                                             [this](const char* text, const char* detail) { postErrorLine(text, detail); });
    callbackInput_ = nullptr;
    callbackOutput_ = nullptr;
    inCallback_ = false;
    if (!completed) {
        zeroOutput(output, frames);
        return 0;
    }

    const double load = double(PHostTimeNanos() - t0) * 1e-9 * loadFactor_;
    bool overloaded = load >= overloadThreshold_;
    loads_.clear();
    loads_.push_back(stream_ ? float(Pa_GetStreamCpuLoad(static_cast<PaStream*>(stream_))) : float(load));
    if (DSPWorkerThreadPool::appendExistingLoads(loads_))
        overloaded = true;
    if (overloaded)
        devices->setOverloadFlag(instance);
    devices->storeWorkerLoads(instance, loads_);
    return 0;
}

void AudioDevice::blockInput(uint64_t stamp)
{
    // The outputs are the interface's input for this block. They are marked
    // done before any worker wakes, so a reader on any thread hands them out
    // as they are instead of evaluating the module (which would pull the
    // whole patch on that reader's thread).
    // A cable out of the device changing beside the block: its readers
    // keep the block before (endLeftForStep).
    if (endLeftForStep(*this, stamp) || !claimStep(*this, stamp))
        return;
    const uint32_t frames = getDSPInfo() ? dsp().bufferSize : 0;
    const float* input = callbackInput_;
    for (uint32_t c = 0; c < numIns_ && c < samplePorts().outputs().size(); ++c) {
        Sample* channel = samplePorts().out(c);
        if (!input) {
            std::memset(channel, 0, sizeof(Sample) * frames);
            continue;
        }
        for (uint32_t i = 0; i < frames; ++i)
            channel[i] = Sample(input[size_t(i) * numIns_ + c]);
    }
    finishStep(*this, stamp);
}

void AudioDevice::blockOutput(uint64_t stamp)
{
    const uint32_t frames = getDSPInfo() ? dsp().bufferSize : 0;
    // Muted or bypassed, process() does not run and the output stays silent.
    zeroOutput(callbackOutput_, frames);
    // Also silent while a step changes a cable into or out of the device.
    if (!isEnabled() || endLeftForStep(*this, stamp))
        return;
    // The engine's evaluation for the block: it claims the module whether or
    // not blockInput marked it done, pulls and sums every input (cables from
    // worker-processed producers after the others), runs the processing mode
    // and updates the meters while monitored. A cable back from a reader of
    // the outputs reads this block's interface input.
    evaluateForStamp(stamp);
}

void AudioDevice::fadeOutput(bool in)
{
    fadeFrames(callbackOutput_, getDSPInfo() ? dsp().bufferSize : 0, numOuts_, in);
}

void AudioDevice::process()
{
    const uint32_t frames = getDSPInfo() ? dsp().bufferSize : 0;
    if (!inCallback_) {
        // Not the driver of this block: no stale interface input repeats.
        clearTypedBuffers(Outputs, SignalSample);
        return;
    }
    float* output = callbackOutput_;
    if (numOuts_ == 0 || !output)
        return;
    for (uint32_t c = 0; c < numOuts_; ++c) {
        const Sample* channel = c < samplePorts().inputs().size() ? samplePorts().in(c) : nullptr;
        if (!channel)
            continue;  // zeroed by blockOutput
        for (uint32_t i = 0; i < frames; ++i)
            output[size_t(i) * numOuts_ + c] = float(channel[i]);
    }
}

} // namespace tarvik
