/*
 * Writes spectral frames stored in a pool file to the outputs, on the hop grid where an analyser
 * would make them. chooseFile() posts a choice in pending_, and adopt() makes it current_, called
 * from process() or, when no recent block was processed, from onNonGuiIdle(). busy_ lets one of
 * these two in at a time, and neither waits for the other. The pool reference travels with the
 * pointer: whoever takes a file out of pending_ or current_ has to pass it on or give it back.
 */
#include "modules/spectral/SpectralFileLooper.h"

#include "devices/manager/DeviceManager.h"
#include "document/media/MediaPool.h"
#include "engine/NodletInstance.h"
#include "files/pvoc/PVOCFile.h"
#include "model/context/DSPInfo.h"
#include "model/context/NodletContext.h"
#include "modules/audio/common/AudioFileChoices.h"

#include <algorithm>
#include <cstring>

namespace tarvik {

namespace {

// The pending slot's mark for a choice of no file.
PVOCFile* noneChosen()
{
    // Recognised by its address and never counted in the pool. A null slot already means that no
    // new choice waits, so choosing no file needs a mark of its own.
    static PVOCFile none("");
    return &none;
}

void giveBack(PVOCFile* file)
{
    if (!file || file == noneChosen())
        return;
    if (MediaPool* pool = MediaPool::existing())
        pool->removeRef(file->path);
}

} // namespace

// The two -1 ids leave out the base's Window Type and Reset parameters.
SpectralFileLooper::SpectralFileLooper() : FrameClockedNodlet(kTypeId, "Spectral File Looper", -1, -1)
{
    pins(SignalFrequency, 0, 1);
    pins(SignalMagnitude, 0, 1);
    poolFileParam(ParamFile, "PVOC File", "isMediaPoolPVOC");
    onChange({ParamFile}, [this] { chooseFile(); });
    poolShortcutParam(ParamShortcut);
    choices_ = std::make_unique<AudioFileChoices>(
        *getParameter(ParamFile),
        [this](const std::string& path, const std::string& name, int kind) { mediaFileAdded(path, name, kind); },
        [this](const std::string& path, const std::string& name, int kind) { mediaFileRemoved(path, name, kind); },
        MediaPool::PVOC);
}

SpectralFileLooper::~SpectralFileLooper()
{
    // The listener is removed before the references are given back, since an idle call could still
    // adopt a file.
    if (idleRegistered_ && getContext())
        getContext()->removeNonGuiIdleListener(this);
    giveBack(pending_.exchange(nullptr));
    giveBack(current_);
}

void SpectralFileLooper::initialize()
{
    FrameClockedNodlet::initialize();
    if (!idleRegistered_ && getContext()) {
        getContext()->addNonGuiIdleListener(this);
        idleRegistered_ = true;
    }
}

void SpectralFileLooper::dspInfoChanged()
{
    FrameClockedNodlet::dspInfoChanged();
    chooseFile();
}

void SpectralFileLooper::mediaFileAdded(const std::string&, const std::string& name, int)
{
    getParameter(ParamFile)->addChoice(name);
}

void SpectralFileLooper::mediaFileRemoved(const std::string&, const std::string& name, int)
{
    getParameter(ParamFile)->removeChoice(name);
}

void SpectralFileLooper::chooseFile()
{
    const Parameter* parameter = getParameter(ParamFile);
    PVOCFile* chosen = noneChosen();
    MediaPool* pool = MediaPool::existing();
    if (parameter && pool) {
        const std::string name = parameter->getStringValue();
        // The reader stays in scope until addRef() has run, so the record is still pinned when its
        // path is used.
        MediaPool::Reader pin(*pool);
        const MediaPoolRecord* record = pin->findName(name);
        // A file leaving the pool cannot be held any more: no file then.
        if (PVOCFile* file = record ? record->pvoc() : nullptr; file && pool->addRef(record->path))
            chosen = file;
    }
    // Whatever was still waiting comes back here: choosing A and then B before any adopt()
    // releases A and leaves B in the slot.
    giveBack(pending_.exchange(chosen, std::memory_order_acq_rel));
}

void SpectralFileLooper::adopt()
{
    PVOCFile* chosen = pending_.exchange(nullptr, std::memory_order_acq_rel);
    if (!chosen)
        return;
    giveBack(current_);
    current_ = chosen == noneChosen() ? nullptr : chosen;
    filePosition_ = 0;
    sampleCounter_ = 0;
    // Unless a tick has armed the module, a new file stays silent until the next stamp divisible
    // by the FFT size.
    if (running_ && !armed_)
        running_ = false;
    // An analysis without frames plays as no file.
    const bool playable = current_ && current_->frameCount > 0 && current_->fftSize >= 2;
    fileFrames_ = playable ? current_->frameCount : 0;
    fileBins_ = playable ? static_cast<uint32_t>(current_->binCount()) : 0;
}

void SpectralFileLooper::onNonGuiIdle()
{
    if (!pending_.load(std::memory_order_acquire) || !getDSPInfo())
        return;
    if (auto* instance = dynamic_cast<NodletInstance*>(getContext())) {
        const DeviceManager* devices = DeviceManager::existing();
        const uint64_t now = devices ? devices->getProcessCount(instance) : 0;
        // After a recent process() the choice is left to the next block. With a bufferSize of 512
        // and a count of 10240, a stamp of 9728 returns here, while 9216 goes on to adopt.
        if (now - processedStamp_.load(std::memory_order_relaxed) <= dsp().bufferSize)
            return;
    }
    if (busy_.exchange(true, std::memory_order_acquire))
        return;
    adopt();
    busy_.store(false, std::memory_order_release);
}

void SpectralFileLooper::clear()
{
    armed_ = running_ = false;
    filePosition_ = 0;
    framesSinceArm_ = sampleCounter_ = 0;
}

void SpectralFileLooper::frameTick(uint64_t stamp)
{
    if (armed_ || stamp % fftSize() != 0)
        return;
    armed_ = running_ = true;
    filePosition_ = 0;
    framesSinceArm_ = sampleCounter_ = 0;
}

void SpectralFileLooper::connectionStateChanged(int32_t direction, int32_t, bool disconnected)
{
    if (!disconnected || direction == 0)
        return;
    for (const PinInfo& pin : outputPins())
        if (pin.connections > 0)
            return;
    clear();
}

void SpectralFileLooper::zeroOutputs()
{
    const size_t bytes = sizeof(float) * dsp().fftBins;
    for (float* frame : magnitudePorts().out(0))
        std::memset(frame, 0, bytes);
    for (float* frame : frequencyPorts().out(0))
        std::memset(frame, 0, bytes);
}

void SpectralFileLooper::process()
{
    lastStamp_ = getCurrentStamp();
    // Stored before the try at busy_, so a block that gives way with zeros still counts as
    // processed for onNonGuiIdle().
    processedStamp_.store(lastStamp_, std::memory_order_relaxed);
    if (busy_.exchange(true, std::memory_order_acquire)) {
        zeroOutputs();
        return;
    }
    adopt();
    if (fileFrames_ == 0 || (!armed_ && !running_)) {
        zeroOutputs();
        busy_.store(false, std::memory_order_release);
        return;
    }
    const uint32_t n = fftSize();
    const uint32_t hop = hopSize();
    const uint32_t o = overlap();
    // The smaller bin count keeps the copy inside both the file's frame and the output's.
    const size_t copyBytes = sizeof(float) * std::min(fileBins_, dsp().fftBins);
    auto& magnitudes = magnitudePorts().out(0);
    auto& frequencies = frequencyPorts().out(0);
    // Counts as if N - hop samples were already in: with N = 1024 and a hop of 256, a 512-sample
    // block completes frames at samples 255 and 511 and fills slots 0 and 1.
    if (sampleCounter_ == 0)
        sampleCounter_ = n - hop;
    size_t slot = 0;
    const uint32_t b = blockSize();
    for (uint32_t t = 0; t < b; ++t) {
        if (++sampleCounter_ < n)
            continue;
        sampleCounter_ = n - hop;
        if (slot < magnitudes.size() && slot < frequencies.size()) {
            std::memcpy(magnitudes[slot], current_->magnitudeFrame(filePosition_), copyBytes);
            std::memcpy(frequencies[slot], current_->frequencyFrame(filePosition_), copyBytes);
        }
        // A file of 3 frames with an overlap of 4 yields frames 0, 1, 2, 0.
        if (++filePosition_ >= fileFrames_)
            filePosition_ = 0;
        ++slot;
        if (++framesSinceArm_ == o)
            running_ = false;
    }
    armed_ = false;
    // Released last: the store pairs with the acquire in onNonGuiIdle(), which then sees the
    // playback fields as this block left them.
    busy_.store(false, std::memory_order_release);
}

} // namespace tarvik
