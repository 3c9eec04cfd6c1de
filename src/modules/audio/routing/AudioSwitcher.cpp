#include "modules/audio/routing/AudioSwitcher.h"

#include "model/context/DSPInfo.h"
#include "model/parameters/Parameter.h"

#include <algorithm>
#include <cstdio>

namespace tarvik {

namespace {
constexpr int kGuiNone = 0;
constexpr int kGuiCheckbox = 2;
constexpr int kGuiChoice = 3;
constexpr uint8_t kProgramChange = 0xC0;
} // namespace

AudioSwitcher::AudioSwitcher() : AudioSwitcher(16, false, 17, "com.tarvik.AudioSwitcher") {}

AudioSwitcher::AudioSwitcher(int32_t outputs, bool stereo, int32_t fadeId, const std::string& type)
    : outputs_(std::clamp(outputs, 1, OutputSwitch::kMaxOutputs)), stereo_(stereo), fadeId_(fadeId),
      switch_(outputs_)
{
    typeId = type;
    displayName = "Audio Switcher";
    const uint32_t channels = stereo_ ? 2 : 1;
    setChannels(SignalSample, channels, channels * static_cast<uint32_t>(outputs_));
    setChannels(SignalMIDI, 1, 0);

    auto* active = new Parameter(this, 0, "Active Output", 0.0, 0.0, outputs_ - 1.0, 1.0, kGuiChoice, true, "", 0,
                                 Parameter::CurveLinear);
    std::vector<std::string> choices;
    char text[64];
    for (int32_t k = 1; k <= outputs_; ++k) {
        std::snprintf(text, sizeof text, "%s %d", "Output", k);
        choices.emplace_back(text);
    }
    active->addChoices(choices);
    addParameter(active);
    for (int32_t k = 1; k <= outputs_; ++k) {
        std::snprintf(text, sizeof text, "%s %d", "Processing Mode Output", k);
        addParameter(
            new Parameter(this, k, text, 0.0, 0.0, 2.0, 1.0, kGuiNone, true, "", 0, Parameter::CurveLinear));
    }
    addParameter(new Parameter(this, fadeId_, "Use fade windows", false, kGuiCheckbox, true));
}

void AudioSwitcher::initialize()
{
    switch_.reset();
}

void AudioSwitcher::dspInfoChanged()
{
    switch_.reset();
}

void AudioSwitcher::switchTo(int32_t output)
{
    switch_.switchTo(output);
}

void AudioSwitcher::publish()
{
    const int32_t a = switch_.active();
    auto set = [this](int32_t id, int32_t value) {
        if (Parameter* p = getParameter(id)) {
            setParameterInt(p, value);
            fireParameterUpdate(p, false);
        }
    };
    set(0, a);
    for (int32_t k = 1; k <= outputs_; ++k)
        if (k != a + 1)
            set(k, 1);
    set(a + 1, 0);
}

void AudioSwitcher::parameterChanged(int32_t id, Parameter* p)
{
    Nodlet::parameterChanged(id, p);
    if (id == fadeId_) {
        bool on = false;
        if (Parameter* q = getParameter(fadeId_); q && q->getValue(on))
            switch_.setUseFades(on);
        switch_.resetFades();
        return;
    }
    if (id == 0 || id == AllParameters) {
        int value = 0;
        if (Parameter* q = getParameter(0))
            q->getValue(value);
        switchTo(value);
        if (id == AllParameters) {
            bool on = false;
            if (Parameter* q = getParameter(fadeId_); q && q->getValue(on))
                switch_.setUseFades(on);
        }
        publish();
        return;
    }
    if (id >= 1 && id <= outputs_) {
        int value = 1;
        if (Parameter* q = getParameter(id); q && q->getValue(value) && value == 0) {
            switchTo(id - 1);
            publish();
        }
    }
}

void AudioSwitcher::process()
{
    const uint32_t n = dspInfo->bufferSize;
    // After skipped blocks (muted, bypassed) the parameters may have been
    // overwritten elsewhere: say again which output is active.
    if (lastProcessedStamp_ != 0 && lastProcessedStamp_ + n < currentStamp)
        publish();
    lastProcessedStamp_ = currentStamp;

    for (const MIDIEvent& e : midiIn[0]) {
        if (e.kind() == kProgramChange) {
            switchTo(e.data1 % outputs_);
            publish();
        }
    }

    const uint32_t channels = stereo_ ? 2 : 1;
    switch_.process(sampleInPtr.data(), sampleOut.data(), channels, n, dspInfo->fadeTable, dspInfo->fadeLength);
}

} // namespace tarvik
