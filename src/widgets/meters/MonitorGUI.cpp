/*
 * Shows a module's audio levels and MIDI activity in a frame of its own, driven by the GUI idle
 * tick. The constructor builds the strips in connector order, switches the module's monitoring on
 * and joins the idle listeners. Each tick first confirms that the module is still the one the
 * window was built for, then passes each strip the record of the same index. The close button, the
 * window's close event and a failed check all end in close(), which undoes the registration before
 * the window is destroyed.
 */
#include "widgets/meters/MonitorGUI.h"

#include "model/context/GroupAccess.h"
#include "model/context/MonitorWindow.h"
#include "model/context/NodletContext.h"
#include "model/events/MIDIActivityFlags.h"
#include "model/module/Nodlet.h"
#include "platform/preferences/Settings.h"
#include "widgets/windows/FloatingFrames.h"
#include "widgets/WindowHelpers.h"
#include "widgets/buttons/PButton.h"
#include "widgets/controls/LED2.h"
#include "widgets/controls/text/StaticText.h"
#include "widgets/meters/LevelStrip.h"

#include <wx/intl.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>

#include <cstdio>

namespace tarvik {

namespace {

// The temporary UTF-8 buffer lives until snprintf returns, and text too long for the array is cut.
// "Chn" and 1 give "Chn 1".
std::string numbered(const wxString& text, unsigned n)
{
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%s %u", text.utf8_str().data(), n);
    return buffer;
}

} // namespace

void MonitorGUI::registerOpener()
{
    MonitorWindow::setOpener([](Nodlet* module, uint32_t ai, uint32_t ao, uint32_t mi, uint32_t mo) {
        // Shared by all windows opened this way, and passed by reference so that the first,
        // centred window reports its place. If that is (300, 200), the next one opens at (325,
        // 225).
        static int x = -1;
        static int y = -1;
        auto* window = new MonitorGUI(nullptr, module, ai, ao, mi, mo, x, y);
        window->Show();
        window->Raise();
        window->SetFocus();
        x += 25;
        y += 25;
    });
}

MonitorGUI::MonitorGUI(wxWindow* parent, Nodlet* monitored, uint32_t audioIns, uint32_t audioOuts, uint32_t midiIns,
                       uint32_t midiOuts, int& x, int& y)
    : module(monitored)
    , context(monitored->getContext())
    , uid(monitored->getUID())
    , group(GroupAccess::parentOf(monitored))
    , counts{audioIns, audioOuts, midiIns, midiOuts}
{
    int32_t floatOnParent = 0;
    readConfigIntValue("Application.floatOnparent", floatOnParent);
    long style = wxCAPTION | wxCLIP_CHILDREN | wxCLOSE_BOX | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxRESIZE_BORDER |
                 wxFRAME_NO_TASKBAR;
    // wxWidgets requires a parent for this style, so the setting has no effect on windows made by
    // the opener, which passes none.
    if (floatOnParent == 1 && parent)
        style |= wxFRAME_FLOAT_ON_PARENT;
    Create(parent, wxID_ANY, wxString::FromUTF8(module->getName()), wxDefaultPosition, wxDefaultSize, style,
           "frame");
    FloatingFrames::add(this);

    auto* panel = new wxScrolledWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL,
                                       "panel");
    applySkinBackground(panel);
    auto* inputs = new wxBoxSizer(wxHORIZONTAL);
    auto* outputs = new wxBoxSizer(wxHORIZONTAL);
    // Strips are appended in connector order, since OnIdle() uses a strip's position as its
    // connector index. In both rows the audio strips come before the MIDI ones.
    auto addLevel = [&](std::vector<std::unique_ptr<LevelStrip>>& strips, wxBoxSizer* box, unsigned n) {
        strips.push_back(std::make_unique<LevelStrip>(panel, numbered(_("Chn"), n)));
        box->Add(strips.back()->sizer(), 1, wxLEFT | wxALIGN_BOTTOM, 8);
    };
    for (uint32_t i = 0; i < audioIns; ++i)
        addLevel(audioIn, inputs, i + 1);
    for (uint32_t i = 0; i < midiIns; ++i)
        midiIn.push_back(makeMidiStrip(panel, inputs, numbered(_("MIDI"), i + 1)));
    for (uint32_t i = 0; i < audioOuts; ++i)
        addLevel(audioOut, outputs, i + 1);
    for (uint32_t i = 0; i < midiOuts; ++i)
        midiOut.push_back(makeMidiStrip(panel, outputs, numbered(_("MIDI"), i + 1)));

    auto* rows = new wxBoxSizer(wxVERTICAL);
    // Exactly two geometries put the outputs row on top; with any other number the inputs come
    // first.
    const bool outputsFirst = module->getGeometries().size() == 2;
    rows->Add(outputsFirst ? outputs : inputs, 0, 0);
    rows->Add(outputsFirst ? inputs : outputs, 0, 0);
    auto* grid = new wxFlexGridSizer(1, 0, 0);
    grid->AddGrowableCol(0);
    grid->AddGrowableRow(0);
    grid->Add(rows, 1, wxALL | wxEXPAND, 5);
    grid->Add(new PButton(panel, CloseId, _("Close")), 0, wxALIGN_CENTER | wxBOTTOM, 5);
    // The vertical rate of 0 turns vertical scrolling off; a wide row of strips scrolls sideways
    // in steps of 10 pixels.
    panel->SetScrollRate(10, 0);
    panel->SetSizer(grid);
    grid->Fit(panel);
    // A scrolled window asks for no size of its own: it takes its content's.
    panel->SetMinSize(grid->GetMinSize());
    auto* frameSizer = new wxFlexGridSizer(1, 0, 0);
    frameSizer->AddGrowableCol(0);
    frameSizer->AddGrowableRow(0);
    frameSizer->Add(panel, 1, wxEXPAND);
    SetSizer(frameSizer);
    frameSizer->SetSizeHints(this);
    Fit();
    // The fitted client area becomes the smallest size the user can drag the frame to.
    SetMinClientSize(GetClientSize());

    if (x == -1 && y == -1) {
        CentreOnParent();
        wxPoint at = GetPosition();
        if (at.y < 50)
            Move(at.x, 50);
        // Read again because the move may have changed it: a window centred at y 20 reports 50.
        at = GetPosition();
        x = at.x;
        y = at.y;
    } else {
        Move(x, y);
    }

    Bind(wxEVT_MENU, [this](wxCommandEvent&) { close(); }, CloseId);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { close(); }, CloseId);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { close(); });

    // Comes last, so that a tick finds all strips in place.
    module->setMonitoring(true);
    if (context)
        context->addGuiIdleListener(this);
}

// The LEDs are children of the parent window, which deletes them; the returned strip holds plain
// pointers. Index 0, the first channel, is at the top of the column.
MonitorGUI::MidiStrip MonitorGUI::makeMidiStrip(wxWindow* parent, wxSizer* box, const std::string& label)
{
    MidiStrip strip;
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new StaticText(parent, wxID_ANY, wxString::FromUTF8(label)), 0, wxEXPAND);
    for (auto& led : strip.leds) {
        led = new LED2(parent, wxID_ANY, wxSize(12, 12), *wxRED);
        column->Add(led, 0, wxTOP, 2);
    }
    box->Add(column, 1, wxLEFT | wxALIGN_BOTTOM, 8);
    return strip;
}

MonitorGUI::~MonitorGUI()
{
    // Destroyed without a close (the toolkit tearing windows down): the
    // instance is only known to live while the module does.
    if (Nodlet* m = liveModule()) {
        m->setMonitoring(false);
        if (context)
            context->removeGuiIdleListener(this);
    }
}

Nodlet* MonitorGUI::liveModule() const
{
    // Looks the module up by UID and compares addresses only, without touching the stored pointer,
    // which may dangle. Another instance found under the same UID gives null as well.
    Nodlet* found = findNodletByUID(uid);
    return found == module ? found : nullptr;
}

void MonitorGUI::close()
{
    // Destroy() deletes a frame later, not at once, so a further close request or tick can still
    // arrive here.
    if (closed)
        return;
    closed = true;
    // The flag drops now so that a new monitor may open at once. The idle
    // list runs by index, so leaving it from inside its run is safe; the
    // instance outlives its modules, so its list is still there.
    if (Nodlet* m = liveModule())
        m->setMonitoring(false);
    if (context)
        context->removeGuiIdleListener(this);
    // Tells the destructor that the idle list has already been left.
    context = nullptr;
    Hide();
    Destroy();
}

// Lights the LED of each channel reported since the last fetch. With no flags, or none to report,
// the flashes are skipped but the countdown still runs, so lit LEDs go dark on time.
void MonitorGUI::tickMidi(MidiStrip& strip, bool input, size_t index, double elapsedMs)
{
    bool channels[16] = {};
    MIDIActivityFlags* flags = module->run().midiActivity(input, index);
    if (flags && flags->fetchAndClear(channels)) {
        for (size_t c = 0; c < 16; ++c)
            if (channels[c])
                strip.leds[c]->state.flashFor(500.0);
    }
    for (LED2* led : strip.leds)
        led->tick(elapsedMs);
}

// The module check heads the condition below, and its short circuit keeps the other tests from
// reading a deleted module. A window built for two audio inputs closes on the first tick that
// finds three.
void MonitorGUI::OnIdle(double elapsedMs)
{
    if (closed)
        return;
    // The module deleted, moved out of its group or given other connectors
    // (a group whose pins change): this window no longer shows it.
    if (!liveModule() || GroupAccess::parentOf(module) != group ||
        module->getNumInputs(0) != counts[0] || module->getNumOutputs(0) != counts[1] ||
        module->getNumInputs(1) != counts[2] || module->getNumOutputs(1) != counts[3]) {
        close();
        return;
    }
    // The counts have just been matched, so each strip index names an existing connector.
    NodletRun& run = module->run();
    for (size_t i = 0; i < audioIn.size(); ++i)
        audioIn[i]->tick(run.meterToRead(true, i), elapsedMs);
    for (size_t i = 0; i < midiIn.size(); ++i)
        tickMidi(midiIn[i], true, i, elapsedMs);
    for (size_t i = 0; i < audioOut.size(); ++i)
        audioOut[i]->tick(run.meterToRead(false, i), elapsedMs);
    for (size_t i = 0; i < midiOut.size(); ++i)
        tickMidi(midiOut[i], false, i, elapsedMs);
}

} // namespace tarvik
