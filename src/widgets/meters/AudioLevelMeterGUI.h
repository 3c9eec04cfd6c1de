#pragma once
#include "model/context/GuiIdleListener.h"
#include "widgets/ContainedPanel.h"

#include <memory>
#include <vector>

namespace tarvik {

class AudioLevelMeter;
class GUIContainer;
class LevelStrip;
class NodletContext;

// The level meter module's panel: one level strip per input channel
// ("Channel 1", "Channel 2"), side by side, fed on the GUI idle tick from the
// module's own level records (value text with four decimals). GUI thread
// only; it lives as long as the module window that hosts it.
class AudioLevelMeterGUI : public ContainedPanel, public GuiIdleListener {
public:
    AudioLevelMeterGUI(AudioLevelMeter& module, wxWindow* parent, GUIContainer* window = nullptr);
    ~AudioLevelMeterGUI() override;

    void OnIdle(double elapsedMs) override;

    const std::vector<std::unique_ptr<LevelStrip>>& strips() const { return strips_; }

private:
    AudioLevelMeter& module_;
    NodletContext* context_;
    std::vector<std::unique_ptr<LevelStrip>> strips_;
};

} // namespace tarvik
