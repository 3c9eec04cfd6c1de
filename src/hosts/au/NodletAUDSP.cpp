// New DSP settings, offline switching, pin names, cable counts and renaming
// of the unit module: the unit is kept in step outside processing.
#include "hosts/au/NodletAU.h"
#include "model/context/DSPInfo.h"
#include "util/Log.h"

namespace tarvik {

using namespace au;

// Keeps the unit in step with the module when settings, offline mode, name or window change
// outside processing. New DSP settings take the unit down, rewrite its stream formats and block
// size, and bring it up again; if that fails the module is disabled, and the check at the top then
// turns later calls away. The offline flag is shared with the processing side, so whoever sees a
// change first passes it on. The window functions all turn on window_: while it is null, the base
// module's generic window answers instead.
void NodletAU::dspInfoChanged()
{
    // A unit that did not come up (or failed a later re-initialisation)
    // stays out of processing.
    if (!isEnabled() || !unit || !getDSPInfo())
        return;
    const DSPInfo& dsp = *getDSPInfo();
    unit->uninitialize();
    // Each format is read back first so that only the sample rate changes and the channel layout
    // already negotiated stays. A bus that fails is logged and the remaining buses are still
    // updated.
    auto refresh = [this, &dsp](uint32_t scope, uint32_t buses, const char* side, const char* kind) {
        for (uint32_t j = 0; j < buses; ++j) {
            PAUStreamFormat f;
            uint32_t size = sizeof f;
            const int32_t read = unit->getProperty(kPropertyStreamFormat, scope, j, &f, &size);
            if (read != kNoErr) {
                Log::error("dspInfoChanged-%s bus fail case failed! for %u : %d", side, j, read);
                continue;
            }
            f.sampleRate = dsp.sampleRate;
            const int32_t written = unit->setProperty(kPropertyStreamFormat, scope, j, &f, sizeof f);
            if (written != kNoErr)
                Log::error("%s dspInfoChanged Bus:%u fallback case Error setting %s stream format: %d",
                           getInstanceName().c_str(), j, kind, written);
        }
    };
    refresh(kScopeInput, inputBusCount, "in", "input");
    refresh(kScopeOutput, outputBusCount, "out", "output");
    const uint32_t block = dsp.bufferSize;
    // Formats and block size are written between uninitialize and initialize, so the unit comes up
    // again with the new values already in place.
    unit->setProperty(kPropertyMaximumFramesPerSlice, kScopeGlobal, 0, &block, sizeof block);
    if (unit->initialize() != kNoErr) {
        Log::error("%s AudioUnitInitialize failed on dspInfoChanged", getInstanceName().c_str());
        switchEnabled(false);
        return;
    }
    switchEnabled(true);
    if (dsp.offline) {
        const uint32_t value = static_cast<uint32_t>(dsp.offline);
        if (unit->setProperty(kPropertyOfflineRender, kScopeGlobal, 0, &value, sizeof value) == kErrInitialized)
            Log::error("kAudioUnitProperty_OfflineRender failed for: %s", getInstanceName().c_str());
        // Recording the flag here makes a following offlineChanged with the same setting find
        // nothing to do.
        offlineRender.store(true, std::memory_order_relaxed);
    }
    readLatency(true);
    // The bus lists point into blocks of the old size: both builds render
    // into blocks of their own, so these are rebuilt as at init.
    buildBufferLists();
}

void NodletAU::offlineChanged()
{
    if (!unit || !getDSPInfo())
        return;
    const int32_t setting = getDSPInfo()->offline;
    // The exchange lets just one caller act on a change. With the flag false and a setting of 1 it
    // returns false, which differs from true, so the unit is told; a second call gets true back
    // and skips the property.
    if (offlineRender.exchange(setting != 0, std::memory_order_relaxed) != (setting != 0)) {
        const uint32_t value = static_cast<uint32_t>(setting);
        if (unit->setProperty(kPropertyOfflineRender, kScopeGlobal, 0, &value, sizeof value) == kErrInitialized)
            Log::error("kAudioUnitProperty_OfflineRender failed for: %s", getInstanceName().c_str());
    }
}

void NodletAU::nameConnectors()
{
    // The base names come first because the lines below overwrite some of them. With 2 unit
    // channels and 3 sample outputs, pin 2 is the latency pin and the first MIDI name goes to pin
    // 3; an empty MIDI name keeps the base name.
    Nodlet::nameConnectors();
    const uint32_t sampleOuts = getNumOutputs(SignalSample);
    if (unitOutputChannels < sampleOuts && unitOutputChannels < outputPins().size())
        outputPins()[unitOutputChannels].name = "Latency in samples";
    for (size_t j = 0; j < midiOutputNames.size(); ++j) {
        const size_t pin = sampleOuts + j;
        if (pin < outputPins().size() && j < getNumOutputs(SignalMIDI) && !midiOutputNames[j].empty())
            outputPins()[pin].name = midiOutputNames[j];
    }
}

void NodletAU::connectionStateChanged(int32_t direction, int32_t channel, bool disconnected)
{
    Nodlet::connectionStateChanged(direction, channel, disconnected);
    // Only sample inputs are counted: with 2 of them, channels 0 and 1 pass and channel 2 is
    // ignored.
    if (direction != Inputs || channel < 0 || static_cast<uint32_t>(channel) >= getNumInputs(SignalSample))
        return;
    if (!disconnected) {
        connectedSampleInputs.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    // Written on the GUI thread only: the load and store need no exchange.
    const int32_t count = connectedSampleInputs.load(std::memory_order_relaxed);
    // The count stops at 0, so a surplus disconnect cannot make it negative.
    if (count > 0)
        connectedSampleInputs.store(count - 1, std::memory_order_relaxed);
}

void NodletAU::rename(const std::string& name)
{
    Nodlet::rename(name);
    if (window_)
        window_->setTitle(name);
    if (unit)
        unit->setProperty(kPropertyContextName, kScopeGlobal, 0, name.data(), static_cast<uint32_t>(name.size()));
}

AUWindowMaker NodletAU::windowMaker_ = nullptr;

void NodletAU::setWindowMaker(AUWindowMaker maker)
{
    windowMaker_ = maker;
}

void NodletAU::showGUI(WindowHandle* parent)
{
    if (window_)
        window_->show(true);
    else
        openWindow(parent);
}

void NodletAU::hideGUI()
{
    if (window_)
        window_->show(false);
    else
        Nodlet::hideGUI();
}

NodletGUI* NodletAU::getGUI()
{
    // An open window may still have no saved window to offer; the module's own is returned then
    // too.
    if (window_)
        if (NodletGUI* saved = window_->savedWindow())
            return saved;
    return Nodlet::getGUI();
}

void NodletAU::openWindow(WindowHandle* parent)
{
    if (windowMaker_ && unit)
        window_ = windowMaker_(*this, parent);
    if (!window_) {
        Nodlet::showGUI(parent);
        return;
    }
    // The window gets the preset list before it is shown.
    window_->presetsChanged(presetMenuPaths);
    window_->show(true);
}

void NodletAU::windowClosed()
{
    Parameter* p = getParameter(ParamOpenUI);
    if (p) {
        setParameterBool(p, false);
        refreshWindow(ParamOpenUI);
        if (window_)
            window_->queueParameterChange(ParamOpenUI);
        fireParameterUpdate(p, true);
    }
    // Cleared last, so the parameter change above can still be queued to the window. From here on
    // showGUI opens a new window; nothing is deleted, as the module does not own it.
    window_ = nullptr;
}

} // namespace tarvik
