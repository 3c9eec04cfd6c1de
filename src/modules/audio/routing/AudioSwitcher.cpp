/*
 * Routes an input to the active output by handing each block to the output switch, and keeps the
 * parameters in step with the choice. Parameter changes leave a request in atomics, which the next
 * block takes before it routes any audio. Program changes arrive inside the block and act on the
 * switch directly, and their publishing goes through a queued command. Every route to a new
 * selection ends in publish, which writes back the value last stored in selected_.
 */
#include "modules/audio/routing/AudioSwitcher.h"

#include "model/context/DSPInfo.h"
#include "modules/common/SwitcherSelection.h"

#include <algorithm>
#include <cstdio>

namespace tarvik {

namespace {
constexpr uint8_t kProgramChange = 0xC0;
constexpr const char* kPublish = "AUDIOSWITCHER_publish";

// Numbers from 1, while selections count from 0: "Output 1" is selection 0.
std::vector<std::string> numberedNames(const char* prefix, int32_t n)
{
    std::vector<std::string> texts;
    char text[64];
    for (int32_t k = 1; k <= n; ++k) {
        std::snprintf(text, sizeof text, "%s %d", prefix, k);
        texts.emplace_back(text);
    }
    return texts;
}
} // namespace

AudioSwitcher::AudioSwitcher() : AudioSwitcher(16, false, 17, kTypeId) {}

// outputs_ is declared before switch_, so the switch is built with the clamped count. fadeId must
// lie above the mode ids 1 to outputs; 16 outputs use 17.
AudioSwitcher::AudioSwitcher(int32_t outputs, bool stereo, int32_t fadeId, const std::string& type)
    : outputs_(std::clamp(outputs, 1, OutputSwitch::kMaxOutputs)), stereo_(stereo), fadeId_(fadeId),
      switch_(outputs_)
{
    declare(type, "Audio Switcher");
    const uint32_t channels = stereo_ ? 2 : 1;
    pins(SignalSample, channels, channels * static_cast<uint32_t>(outputs_));
    pins(SignalMIDI, 1, 0);

    param(ActiveOutput, "Active Output").choices(numberedNames("Output", outputs_));
    const std::vector<std::string> modes = numberedNames("Processing Mode Output", outputs_);
    for (int32_t k = 1; k <= outputs_; ++k)
        param(k, modes[static_cast<size_t>(k - 1)]).range(0, 2).step(1).decimals(0).control(Control::None);
    boolParam(fadeId_, "Use fade windows");
}

void AudioSwitcher::initialize()
{
    switch_.reset();
}

void AudioSwitcher::dspInfoChanged()
{
    switch_.reset();
}

void AudioSwitcher::select(int32_t output)
{
    // The selection is stored before the flag is released, so a block that sees the flag also sees
    // this selection or a later one. Several calls between two blocks collapse into the last.
    selected_.store(std::clamp(output, 0, outputs_ - 1), std::memory_order_relaxed);
    switchPending_.store(true, std::memory_order_release);
}

void AudioSwitcher::publish()
{
    publishSwitcherSelection(*this, outputs_, getActiveOutput());
}

void AudioSwitcher::queuePublish()
{
    queueModuleCommand(*this, kPublish);
}

bool AudioSwitcher::executeCommand(const std::string& command, const std::string& argument)
{
    return moduleCommand(command, argument, kPublish, [this] { publish(); });
}

// The selection and the per-output modes are one choice seen from both
// sides; the fade switch goes with the selection on a refresh.
void AudioSwitcher::parameterChanged(int32_t id, Parameter* p)
{
    DeclaredNodlet::parameterChanged(id, p);
    if (id == fadeId_) {
        // Bit 1 is set only when the fade switch itself changes: on sends 3 and off sends 2, while
        // a refresh of all parameters sends 1 or 0 and lets running fades go on.
        fadeRequest_.store((param(fadeId_).flag() ? 1 : 0) | 2, std::memory_order_release);
        return;
    }
    if (changed(id, ActiveOutput)) {
        select(param(ActiveOutput).integer());
        if (id == AllParameters)
            fadeRequest_.store(param(fadeId_).flag() ? 1 : 0, std::memory_order_release);
        publish();
        return;
    }
    // Mode ids count from 1: setting mode 5 to 0 selects output index 4.
    if (id >= 1 && id <= outputs_) {
        // Any other value is put back to what the selection says, as
        // reading a patch does, so a saved mode always reads back the same.
        if (param(id).integer() == 0)
            select(id - 1);
        publish();
    }
}

void AudioSwitcher::process()
{
    const uint32_t n = blockSize();
    // The exchange takes each request once. Fades come before the pending switch, so a switch
    // noted together with a new fade setting already follows that setting.
    if (const int32_t fades = fadeRequest_.exchange(-1, std::memory_order_acquire); fades >= 0) {
        switch_.setUseFades((fades & 1) != 0);
        if (fades & 2)
            switch_.resetFades();
    }
    if (switchPending_.exchange(false, std::memory_order_acquire))
        switch_.switchTo(selected_.load(std::memory_order_relaxed));

    // After skipped blocks (muted, bypassed) the parameters may have been
    // overwritten elsewhere: say again which output is active.
    bool announce = lastProcessedStamp_ != 0 && lastProcessedStamp_ + n < getCurrentStamp();
    // Stored only after the compare above. With n = 256 and a last stamp of 1024, a stamp of 1280
    // follows on directly, while 1536 reveals a gap and announces.
    lastProcessedStamp_ = getCurrentStamp();

    for (const MIDIEvent& e : midiInput(ProgramChanges)) {
        if (e.kind() == kProgramChange) {
            // The remainder keeps every program in range: with 16 outputs, program 20 selects
            // index 4. The event's position within the block is not used, so the switch is
            // requested before any of the block is routed.
            const int32_t output = e.data1 % outputs_;
            switch_.switchTo(output);
            selected_.store(output, std::memory_order_relaxed);
            announce = true;
        }
    }
    if (announce)
        queuePublish();

    const uint32_t channels = stereo_ ? 2 : 1;
    switch_.process(samplePorts().inputs().data(), samplePorts().outputs().data(), channels, n, dsp().fadeTable,
                    dsp().fadeLength);
}

} // namespace tarvik
