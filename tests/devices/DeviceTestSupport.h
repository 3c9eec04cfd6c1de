#pragma once
#include "devices/manager/AudioDeviceRecord.h"
#include "devices/manager/DeviceManager.h"
#include "devices/manager/DrivingDevice.h"
#include "model/context/UserMessenger.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace tarvik::test {

// A device that drives nothing: it counts its starts and stops and answers
// as told.
class FakeDrivingDevice : public DrivingDevice {
public:
    bool onPlay() override
    {
        ++plays;
        driving = playResult;
        return playResult;
    }
    bool onStop() override
    {
        ++stops;
        const bool was = driving;
        driving = false;
        return was;
    }
    bool isDriving() const override { return driving; }

    bool playResult = true;
    bool driving = false;
    int plays = 0;
    int stops = 0;
};

// An audio device record as the enumeration makes it.
inline std::unique_ptr<AudioDeviceRecord> makeAudioRecord(const std::string& name, int32_t ins, int32_t outs,
                                                          std::vector<double> rates, bool range = false)
{
    auto r = std::make_unique<AudioDeviceRecord>();
    r->kind = ins > 0 && outs > 0 ? AudioDeviceRecord::Duplex
            : outs > 0            ? AudioDeviceRecord::OutputOnly
                                  : AudioDeviceRecord::InputOnly;
    r->uniqueName = name;
    r->displayName = name + "(duplex)";
    r->maxInputs = ins;
    r->maxOutputs = outs;
    r->inputDevice = 0;
    r->outputDevice = 0;
    r->numSampleRates = range ? -1 : int32_t(rates.size());
    for (size_t i = 0; i < rates.size() && i < size_t(AudioDeviceRecord::kMaxSampleRates); ++i)
        r->sampleRates[i] = rates[i];
    r->available = r->valid = r->listed = true;
    return r;
}

// Records every message shown to the user; installed while alive.
class RecordingMessenger : public UserMessenger {
public:
    RecordingMessenger() { UserMessenger::install(this); }
    ~RecordingMessenger() override { UserMessenger::install(nullptr); }
    bool showMessage(const std::string& text, Kind, int, bool) override
    {
        messages.push_back(text);
        return true;
    }
    void showAlert(const std::string& message, const std::string&, Kind) override { alerts.push_back(message); }

    std::vector<std::string> messages;
    std::vector<std::string> alerts;
};

// Blocks of one channel as a host heard them around a patch-wide silence
// that fades: full (level), one block ramping down to silence, silence for
// at least three blocks, one block ramping up, full again.
inline void expectFadeOutAndIn(const std::vector<std::vector<float>>& heard, float level)
{
    size_t at = 0;
    while (at < heard.size() && !heard[at].empty() && heard[at].back() == level)
        ++at;
    ASSERT_LT(at + 2, heard.size());
    const size_t frames = heard[at].size();
    for (size_t i = 0; i < frames; ++i)
        ASSERT_FLOAT_EQ(heard[at][i], level * (1.0f - float(i + 1) / float(frames))) << i;
    ++at;
    size_t silent = 0;
    for (; at < heard.size() && heard[at].front() == 0.0f && heard[at].back() == 0.0f; ++at)
        ++silent;
    EXPECT_GE(silent, 3u);
    ASSERT_LT(at + 1, heard.size());
    for (size_t i = 0; i < frames; ++i)
        ASSERT_FLOAT_EQ(heard[at][i], level * float(i + 1) / float(frames)) << i;
    for (++at; at < heard.size(); ++at)
        ASSERT_EQ(heard[at].front(), level) << "block " << at;
}

} // namespace tarvik::test
