#pragma once
#include "model/context/GuiIdleListener.h"

#include <wx/frame.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class LED2;

namespace tarvik {

class GroupAccess;
class LevelStrip;
class Nodlet;
class NodletContext;

// The tool window that shows a module's live levels: a level strip per audio
// input and output and a column of 16 channel LEDs per MIDI input and
// output, inputs in one row and outputs in the other, over a "Close" button.
// While it is open the module's monitored flag is set (the engine fills the
// level records then), which also keeps a second monitor from opening.
//
// It closes itself on its GUI tick when the module is gone, has left the
// group it sat in, or its connector counts changed; the destructor touches
// the module only while its UID still names it. GUI thread only.
class MonitorGUI : public wxFrame, public GuiIdleListener {
public:
    enum { CloseId = 5101 };

    // x and y: the position, or both -1 to centre on the parent (the screen
    // without one), then moved below y 50; the position taken is written back
    // so that openers can cascade the next window.
    MonitorGUI(wxWindow* parent, Nodlet* module, uint32_t audioIns, uint32_t audioOuts, uint32_t midiIns,
               uint32_t midiOuts, int& x, int& y);
    ~MonitorGUI() override;

    // Installs the opener of the module command "monitor": a window without
    // parent, cascading 25 pixels from the last one. GUI start-up.
    static void registerOpener();

    void OnIdle(double elapsedMs) override;

    struct MidiStrip {
        std::array<LED2*, 16> leds{};
    };
    const std::vector<std::unique_ptr<LevelStrip>>& inputStrips() const { return audioIn; }
    const std::vector<std::unique_ptr<LevelStrip>>& outputStrips() const { return audioOut; }
    const std::vector<MidiStrip>& midiInputStrips() const { return midiIn; }
    const std::vector<MidiStrip>& midiOutputStrips() const { return midiOut; }
    bool isClosed() const { return closed; }

private:
    Nodlet* liveModule() const;
    void close();
    MidiStrip makeMidiStrip(wxWindow* parent, wxSizer* box, const std::string& label);
    void tickMidi(MidiStrip& strip, bool input, size_t index, double elapsedMs);

    Nodlet* module;
    NodletContext* context;
    std::string uid;
    GroupAccess* group;
    uint32_t counts[4];
    std::vector<std::unique_ptr<LevelStrip>> audioIn;
    std::vector<std::unique_ptr<LevelStrip>> audioOut;
    std::vector<MidiStrip> midiIn;
    std::vector<MidiStrip> midiOut;
    bool closed = false;
};

} // namespace tarvik
