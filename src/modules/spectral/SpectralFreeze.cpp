/*
 * Copies spectral frames from input to output each block, or replays frames from two flat buffers
 * that a capture filled. process works out gate and trigger for the block, and passOrHold applies
 * them to magnitudes and frequencies separately, so one can be held while the other flows. A press
 * of Save only posts a command; executeCommand picks it up and runs save, which writes the same
 * buffers to disk. allocateHeld sizes the buffers from the DSP settings and must have run before a
 * capture can hold anything.
 */
#include "modules/spectral/SpectralFreeze.h"
#include "modules/common/RemoteFileName.h"

#include "files/pvoc/PVOCWriter.h"
#include "model/context/DSPInfo.h"
#include "modules/common/TakeFiles.h"
#include "model/context/InstanceEvent.h"
#include "platform/folders/Folders.h"
#include "util/Log.h"
#include "util/StringTools.h"

#include <algorithm>
#include <cstring>

namespace tarvik {

SpectralFreeze::SpectralFreeze()
{
    declare(kTypeId, "Spectral Freeze");
    remoteMethod(takes::fileNameMethod(*this, ParamFile, "PVOC"));
    pins(SignalSample, {"Gate Input", "Trigger Input"}, {});
    pins(SignalFrequency, 1, 1);
    pins(SignalMagnitude, 1, 1);
    // Switching this off drops the hold at once. Switching it on captures nothing: the stream
    // keeps passing until the next trigger or gate opening.
    boolParam(ParamFreezeFrequencies, "Freeze Frequencies").value(1).onChange([this] {
        if (!param(ParamFreezeFrequencies).flag())
            frequenciesFrozen_ = false;
    });
    boolParam(ParamFreezeMagnitudes, "Freeze Magnitudes").value(1).onChange([this] {
        if (!param(ParamFreezeMagnitudes).flag())
            magnitudesFrozen_ = false;
    });
    boolParam(ParamForceGate, "Force Gate");
    textParam(ParamFile, "PVOC File")
        .control(Control::FileSelector)
        .visible(false)
        .remote(true)
        .saveable(false)
        .property("fileOperation", "save")
        .property("fileType", "PVOC")
        .property("isFilename", "1")
        .property("isDisabled", "1");
    // Pressed only: a refresh (no parameter) saves nothing.
    boolParam(ParamSave, "Save").control(Control::Button).saveable(false).trigger(true).onChange([this](Parameter* p) {
        // save() puts the button back to false when it is done; the flag test keeps such a change
        // from posting another save.
        if (!p || !param(ParamSave).flag())
            return;
        InstanceEvent event(InstanceEvent::ModuleCommand, uidRef());
        event.setText(kSaveCommand);
        postEvent(InstanceEvent::ModuleCommand, &event);
    });
    boolParam(ParamNeverOverwrite, "Never overwrite files");
}

void SpectralFreeze::initialize()
{
    allocateHeld();
    if (Parameter* p = getParameter(ParamSave))
        setParameterState(p, false);
}

void SpectralFreeze::dspInfoChanged()
{
    allocateHeld();
}

void SpectralFreeze::allocateHeld()
{
    // Without DSP info the buffers are empty and passOrHold finds no frame to handle. With 4
    // frames of 512 bins each buffer has 2048 floats, frame i starting at i * 512.
    const size_t size = getDSPInfo() ? static_cast<size_t>(dsp().framesPerBlock) * dsp().fftBins : 0;
    heldMagnitudes_.assign(size, 0.0f);
    heldFrequencies_.assign(size, 0.0f);
    // The buffers now hold zeros, so a hold left standing would replay silence instead of a
    // captured spectrum.
    frequenciesFrozen_ = magnitudesFrozen_ = false;
}

bool SpectralFreeze::executeCommand(const std::string& command, const std::string& argument)
{
    return moduleCommand(command, argument, kSaveCommand, [this] { save(); });
}

std::string SpectralFreeze::pvocFolder()
{
    return takes::userFolder("PVOC");
}

std::string SpectralFreeze::uniquePath(const std::string& path, const std::string& stamp)
{
    // "take.pv" with the stamp "S" becomes "take_S.pv".
    const takes::SplitName name = takes::splitName(path, "pv");
    return name.base + "_" + stamp + "." + name.extension;
}

void SpectralFreeze::save()
{
    Parameter* file = getParameter(ParamFile);
    Parameter* button = getParameter(ParamSave);
    std::string text;
    if (file)
        file->getValueString(text);
    if (!text.empty() && getDSPInfo()) {
        std::string path;
        localToFileSystem(text, path);
        if (param(ParamNeverOverwrite).flag() && wrap_FileExists(path))
            path = uniquePath(path, takes::localStamp());
        const uint32_t frames = dsp().framesPerBlock, bins = dsp().fftBins;
        std::vector<const float*> magnitudes(frames), frequencies(frames);
        for (uint32_t i = 0; i < frames; ++i) {
            // The writer gets one pointer per frame into the flat buffer, so nothing is copied
            // here.
            magnitudes[i] = heldMagnitudes_.data() + static_cast<size_t>(i) * bins;
            frequencies[i] = heldFrequencies_.data() + static_cast<size_t>(i) * bins;
        }
        const float rate = static_cast<float>(dsp().intSampleRate);
        // The fourth argument is the hop between frames in samples: an FFT of 2048 with overlap 4
        // gives 512.
        if (!writePVOCAnalysis(path, rate, static_cast<int32_t>(dsp().fftSize),
                               static_cast<int32_t>(dsp().fftSize / dsp().fftOverlap), magnitudes.data(),
                               frequencies.data(), static_cast<int32_t>(frames))) {
            const std::string message = "SpectralFreeze: unable to save " + path;
            Log::error("%s", message.c_str());
            InstanceEvent event(InstanceEvent::ErrorMessage, uidRef());
            event.setLongText(message);
            postEvent(InstanceEvent::ErrorMessage, &event);
        } else {
            // A longer path leaves the file on disk but posts no LoadMedia event for it.
            if (path.size() <= 511) {
                InstanceEvent event(InstanceEvent::LoadMedia, uidRef());
                event.setLongText(path);
                postEvent(InstanceEvent::LoadMedia, &event);
            } else {
                Log::error("SpectralFreeze: filename is too long!!");
            }
            // The name is cleared only after a successful write, so another press without a new
            // name saves nothing, while a failed save keeps its name for a retry.
            setParameterString(file, "");
            fireParameterUpdate(file, true);
        }
    }
    if (button)
        setParameterBool(button, false);
}

void SpectralFreeze::passOrHold(std::vector<float*>& out, const std::vector<float*>& in, std::vector<float>& held,
                                bool freezeKind, std::atomic<bool>& frozen)
{
    const uint32_t bins = dsp().fftBins;
    // The shortest of the three limits the loop, and the lower bound of 1 keeps zero bins from
    // dividing by zero.
    const size_t frames = std::min({out.size(), in.size(), held.size() / std::max<uint32_t>(bins, 1)});
    for (size_t i = 0; i < frames; ++i) {
        float* slot = held.data() + i * bins;
        if (!out[i] || !in[i])
            continue;
        // Capture is tested before hold, so a trigger replaces frames that are already held. In
        // the capture block the output equals the input.
        if (captureNow_ && freezeKind) {
            std::memcpy(slot, in[i], sizeof(float) * bins);
            std::memcpy(out[i], slot, sizeof(float) * bins);
            frozen = true;
        } else if (frozen && gateOpen_) {
            std::memcpy(out[i], slot, sizeof(float) * bins);
        } else {
            std::memcpy(out[i], in[i], sizeof(float) * bins);
        }
    }
}

void SpectralFreeze::process()
{
    // Read before gateOpen_ is overwritten below; the opening edge is found by comparing the two.
    const bool wasOpen = gateOpen_;
    const uint32_t b = blockSize();
    const Sample* gate = in(Gate);
    const Sample* trigger = in(Trigger);
    bool gateOn = true;
    // One sample other than 1.0 closes the gate for the whole block, even 0.999.
    for (uint32_t t = 0; t < b && gateOn; ++t)
        gateOn = !(gate[t] < 1.0 || gate[t] > 1.0);
    bool triggerOn = false;
    // Here one sample of exactly 1.0 is enough. The level counts, not an edge, so a trigger kept
    // at 1.0 captures anew in every block.
    for (uint32_t t = 0; t < b && !triggerOn; ++t)
        triggerOn = !(trigger[t] < 1.0 || trigger[t] > 1.0);
    captureNow_ = triggerOn;
    gateOpen_ = gateOn || param(ParamForceGate).flag();
    if (!gateOpen_) {
        frequenciesFrozen_ = magnitudesFrozen_ = false;
    } else if (!wasOpen) {
        // Opening captures even without a trigger, so a newly opened gate never replays frames
        // from an earlier opening.
        captureNow_ = true;
        if (Parameter* p = getParameter(ParamSave))
            setParameterState(p, true);
    }
    passOrHold(magnitudePorts().out(0), magnitudePorts().in(0), heldMagnitudes_, param(ParamFreezeMagnitudes).flag(),
               magnitudesFrozen_);
    passOrHold(frequencyPorts().out(0), frequencyPorts().in(0), heldFrequencies_, param(ParamFreezeFrequencies).flag(),
               frequenciesFrozen_);
}

} // namespace tarvik
