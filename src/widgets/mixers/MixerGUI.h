#pragma once
#include "widgets/ContainedPanel.h"
#include "widgets/controls/text/ChangeableStaticTextListener.h"
#include "widgets/controls/ControlListener.h"

#include <map>
#include <string>
#include <vector>

class ChangeableStaticText;
class CheckBox;
class LED2;
class Slider;
class StaticText;
class wxScrolledWindow;

namespace tarvik {

class GUIContainer;
class Mixer;
class PeakMeter;

// The channel-strip mixers' panel, laid out like a mixing desk: per strip a
// pan slider, "Mute" and "Solo", the strip's name (renamed by a double
// click) and a vertical volume fader (top = the maximum); a master section
// with the master fader; a meter box (peak text, clip LED, peak meter) per
// output, in the master section or under each strip for mixers with an
// output per strip. The faders share one row, so their tracks have one
// height. Nine strips or more sit in a horizontally scrolling area as wide
// as the display allows.
//
// Control ids (P the window's next id before the panel): pan P+1..P+N, mute
// P+N+1..P+2N, solo P+2N+1..P+3N, volume P+3N+1..P+4N, master P+4N+1, names
// P+4N+2..P+5N+1, reserved also where a control is missing.
//
// The meters follow the mixer's output meter records on the GUI tick; the
// clip LEDs keep their 500 ms countdown even when no block arrives, so a lit
// LED goes dark after processing stops. window (the module window, or null)
// gives the ids and the status line. GUI thread only.
class MixerGUI : public ContainedPanel, public ChangeableStaticTextListener, public ControlListener {
public:
    MixerGUI(Mixer& module, wxWindow* parent, GUIContainer* window = nullptr);

    void parametersChanged(const std::set<int>& ids) override;
    // "MIXERGUI_StripNames_Refresh_All" and "MIXERGUI_StripNames_Refresh_<k>".
    bool handleCommand(const std::string& command, const std::string& argument) override;
    void guiIdle(double elapsedMs) override;
    void textChanged(int id, const std::string& text) override;
    Parameter* getControlParameter(int controlId) override;

    struct MeterBox {
        StaticText* peakText = nullptr;
        LED2* led = nullptr;
        PeakMeter* meter = nullptr;
    };

    int firstId() const { return idBase + 1; }
    Slider* panSlider(int strip) const { return at(pans, strip); }
    CheckBox* muteBox(int strip) const { return at(mutes, strip); }
    CheckBox* soloBox(int strip) const { return at(solos, strip); }
    Slider* volumeSlider(int strip) const { return at(volumes, strip); }
    Slider* masterSlider() const { return master; }
    ChangeableStaticText* nameLabel(int strip) const { return at(names, strip); }
    const std::vector<MeterBox>& meterBoxes() const { return meters; }
    wxScrolledWindow* scrollArea() const { return scroll; }
    int border() const { return borderWidth; }

private:
    template <class T> static T* at(const std::vector<T*>& v, int i)
    {
        return i >= 0 && static_cast<size_t>(i) < v.size() ? v[static_cast<size_t>(i)] : nullptr;
    }
    // Lays the strips out again after names changed, so each stays centred.
    void recentreNames();
    // The constructor's steps: the strips (heads into the grid, feet returned
    // for the second row), the master section, then the grid into the panel.
    std::vector<wxSizer*> buildStrips(wxWindow* host, wxSizer* grid);
    wxSizer* buildStripHead(wxWindow* host, int strip, bool hasPan, bool hasSolo);
    wxSizer* buildMaster(wxWindow* host, wxSizer* grid);
    void placeGrid(wxSizer* grid, wxWindow* parent);
    MeterBox makeMeterBox(wxWindow* parent);
    wxSizer* meterSizer(const MeterBox& box);
    Slider* makeFader(wxWindow* parent, int id, int parameterId);
    void bind(wxWindow* control, int parameterId);
    void onSlider(wxCommandEvent& event);
    void onCheckBox(wxCommandEvent& event);
    void showStatus(Parameter* parameter);

    Mixer& module;
    GUIContainer* window;
    int strips;
    int outputs;
    int idBase;
    int borderWidth;
    std::map<int, int> parameterOf;       // control id -> parameter id
    std::map<int, wxWindow*> controlOf;   // parameter id -> control
    std::vector<Slider*> pans;
    std::vector<CheckBox*> mutes;
    std::vector<CheckBox*> solos;
    std::vector<Slider*> volumes;
    std::vector<ChangeableStaticText*> names;
    Slider* master = nullptr;
    std::vector<MeterBox> meters;
    wxScrolledWindow* scroll = nullptr;
};

} // namespace tarvik
