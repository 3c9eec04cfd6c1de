#include "document/media/MediaPool.h"
#include "files/media/PxAudioFile.h"
#include "model/parameters/Parameter.h"
#include "modules/loopers/AudioFileLooper2.h"
#include "modules/recorders/SMFWriter.h"
#include "support/ModuleBench.h"
#include "support/ParameterTestSupport.h"
#include "support/RealMediaPool.h"
#include "support/ScratchFolder.h"
#include "widgets/controls/Choice.h"
#include "widgets/controls/Slider.h"
#include "widgets/controls/text/TextBox.h"
#include "widgets/generic/ValueEntry.h"
#include "widgets/harness/GuiTest.h"
#include "widgets/loopers/AudioFileLooper2GUI.h"
#include "widgets/wave/TLLayerWave.h"
#include "widgets/wave/WaveView.h"
#include "widgets/wave/WaveViewFrame.h"
#include "widgets/windows/ModuleWindow.h"

#include <wx/dnd.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tarvik::test {
namespace looper2_gui_test {

using L2 = AudioFileLooper2;
using GUI = AudioFileLooper2GUI;

// A mono sine of the given frames at 44.1 kHz.
std::string writeTone(const std::string& path, int frames)
{
    std::vector<float> samples(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        samples[static_cast<size_t>(i)] = 0.8f * static_cast<float>(std::sin(i * 2.0 * M_PI * 3.0 / frames));
    PxAudioFile file(path);
    EXPECT_TRUE(file.openForWrite(44100, 16, 1, 0));
    EXPECT_TRUE(file.write(samples.data(), frames));
    EXPECT_TRUE(file.closeHandle());
    return path;
}

// One note in a Standard MIDI File.
std::string writeSong(const std::string& path)
{
    return writeSMF(path, {{{0, 0x90, 60, 100}, {120, 0x80, 60, 0}}}, 120);
}

class LooperWindow : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        ASSERT_TRUE(openRealMediaPool());
        pool = MediaPool::instance();
    }
    void TearDown() override
    {
        GuiTest::TearDown();
        benchHolder.reset();
        closeRealMediaPool();
    }
    GUI* open()
    {
        looper = &bench.load(new L2());
        panel = new GUI(*looper, frame);
        EXPECT_TRUE(showInFrame(panel));
        return panel;
    }
    // The text typed into a box and committed with Enter.
    void enter(GUI::Control box, const std::string& text)
    {
        auto* control = static_cast<TextBox*>(panel->control(box));
        control->ChangeValue(wxString::FromUTF8(text));
        wxCommandEvent event(wxEVT_TEXT_ENTER, panel->idOf(box));
        event.SetEventObject(control);
        control->GetEventHandler()->ProcessEvent(event);
    }
    std::string boxText(GUI::Control box) const
    {
        return static_cast<TextBox*>(panel->control(box))->GetValue().utf8_string();
    }
    int sliderAt(GUI::Control slider) const { return static_cast<Slider*>(panel->control(slider))->GetValue(); }
    Choice* files() const { return static_cast<Choice*>(panel->control(GUI::FileChoice)); }
    // The user picks a pool file in the file choice.
    void choose(const std::string& name)
    {
        ASSERT_TRUE(files()->SetStringSelection(wxString::FromUTF8(name)));
        wxCommandEvent event(wxEVT_CHOICE, panel->idOf(GUI::FileChoice));
        event.SetEventObject(files());
        files()->GetEventHandler()->ProcessEvent(event);
    }
    // The window's idle tick with the changed ids.
    void tick(std::set<int> ids) { panel->parametersChanged(ids); }
    int normalizedPosition(int id) const
    {
        return static_cast<int>(looper->getParameter(id)->getNormalizedValue() * 255.0);
    }

    ScratchFolder folder;
    MediaPool* pool = nullptr;
    std::unique_ptr<ModuleBench> benchHolder = std::make_unique<ModuleBench>(44100, 256);
    ModuleBench& bench = *benchHolder;
    L2* looper = nullptr;
    GUI* panel = nullptr;
};

// Decibel boxes take dB within the parameter's range (0 dB is 1.0, +10 dB the
// maximum) and move their slider; anything else puts the shown value back.
// Number boxes take values in range the same way.
TEST_F(LooperWindow, TypedValuesWithinRangeSetTheParameterAndMoveTheSlider)
{
    open();
    bench.setParameter(L2::MasterAmplitude, 0.25);
    tick({L2::MasterAmplitude});
    const int quiet = sliderAt(GUI::MasterSlider);
    const std::string quietText = boxText(GUI::MasterText);

    // Typed for real, then committed by the Enter key.
    auto* master = static_cast<TextBox*>(panel->control(GUI::MasterText));
    master->SelectAll();
    type(master, "0");
    key(master, WXK_RETURN);
    ASSERT_TRUE(waitUntil([&] { return bench.parameter(L2::MasterAmplitude) == 1.0; }));
    EXPECT_EQ(sliderAt(GUI::MasterSlider), normalizedPosition(L2::MasterAmplitude));
    EXPECT_NE(sliderAt(GUI::MasterSlider), quiet);

    enter(GUI::MasterText, "+10");
    EXPECT_NEAR(bench.parameter(L2::MasterAmplitude), 3.1622776601683795, 1e-12);
    EXPECT_EQ(sliderAt(GUI::MasterSlider), 255);
    const std::string loudest = "10.0";
    for (const char* refused : {"+20", "loud", ""}) {
        enter(GUI::MasterText, refused);
        // The box shows the parameter again.
        EXPECT_EQ(boxText(GUI::MasterText), loudest) << refused;
        EXPECT_NEAR(bench.parameter(L2::MasterAmplitude), 3.1622776601683795, 1e-12) << refused;
    }
    EXPECT_NE(loudest, quietText);

    bench.setParameter(L2::FileAmplitude, 0.0);
    tick({L2::FileAmplitude});
    EXPECT_EQ(boxText(GUI::FileText), "-99999.0");
    EXPECT_EQ(sliderAt(GUI::FileSlider), 0);

    EXPECT_EQ(bench.parameter(L2::NumberOfBeats), 4.0);
    const std::string fourBeats = boxText(GUI::BeatsText);
    enter(GUI::BeatsText, "300");
    EXPECT_EQ(bench.parameter(L2::NumberOfBeats), 4.0);
    EXPECT_EQ(boxText(GUI::BeatsText), fourBeats);
    const int fourAt = sliderAt(GUI::BeatsSlider);
    enter(GUI::BeatsText, "8");
    EXPECT_EQ(bench.parameter(L2::NumberOfBeats), 8.0);
    EXPECT_EQ(sliderAt(GUI::BeatsSlider), normalizedPosition(L2::NumberOfBeats));
    EXPECT_NE(sliderAt(GUI::BeatsSlider), fourAt);

    // Leaving a box commits too; "Orig.BPM" has no slider.
    auto* bpm = static_cast<TextBox*>(panel->control(GUI::BPMText));
    bpm->ChangeValue("90");
    wxCommandEvent left(EVT_TEXTBOX_FOCUS_LOST, panel->idOf(GUI::BPMText));
    left.SetEventObject(bpm);
    bpm->GetEventHandler()->ProcessEvent(left);
    EXPECT_EQ(bench.parameter(L2::OrigBPM), 90.0);
}

// Sliders set their parameter and rewrite the box beside them; the status
// line of an idle tick names the last changed slider parameter.
TEST_F(LooperWindow, SlidersChoicesAndTheIdleTick)
{
    open();
    auto* beats = static_cast<Slider*>(panel->control(GUI::BeatsSlider));
    beats->SetValue(255);
    wxCommandEvent moved(wxEVT_SLIDER, panel->idOf(GUI::BeatsSlider));
    moved.SetEventObject(beats);
    beats->GetEventHandler()->ProcessEvent(moved);
    EXPECT_EQ(bench.parameter(L2::NumberOfBeats), 256.0);
    EXPECT_EQ(boxText(GUI::BeatsText), textOf(looper->getParameter(L2::NumberOfBeats)));

    auto* stretch = static_cast<Choice*>(panel->control(GUI::StretchChoice));
    EXPECT_EQ(stretch->GetStringSelection(), "None");
    stretch->SetSelection(1);
    wxCommandEvent picked(wxEVT_CHOICE, panel->idOf(GUI::StretchChoice));
    picked.SetEventObject(stretch);
    stretch->GetEventHandler()->ProcessEvent(picked);
    EXPECT_EQ(bench.parameter(L2::StretchType), 1.0);

    // The module switches the stretch controls on and off through the
    // parameters' enabled flags; the tick follows them.
    looper->setParameterState(looper->getParameter(L2::PitchShift), false);
    bench.setParameter(L2::PitchShift, 600);
    bench.setParameter(L2::TimeSigDenom, 3);
    tick({L2::TimeSigDenom, L2::PitchShift});
    EXPECT_FALSE(panel->control(GUI::PitchSlider)->IsEnabled());
    EXPECT_FALSE(panel->control(GUI::PitchText)->IsEnabled());
    EXPECT_EQ(sliderAt(GUI::PitchSlider), normalizedPosition(L2::PitchShift));
    EXPECT_EQ(static_cast<Choice*>(panel->control(GUI::Denominator))->GetStringSelection(), "8");
    EXPECT_EQ(panel->lastStatus().rfind("Pitch Shift: ", 0), 0u) << panel->lastStatus();

    EXPECT_EQ(panel->getControlParameter(panel->idOf(GUI::BeatsSlider)), looper->getParameter(L2::NumberOfBeats));
    EXPECT_EQ(panel->getControlParameter(panel->idOf(GUI::Numerator)), looper->getParameter(L2::TimeSigNum));
    EXPECT_EQ(panel->getControlParameter(panel->idOf(GUI::BeatsText)), nullptr);
    EXPECT_EQ(panel->getControlParameter(panel->idOf(GUI::EditLoopPoints)), nullptr);
}

// Dropped files enter the pool; the first audio file loaded by the drop
// becomes the looper's file. MIDI alone, or an audio file the pool held
// already, leave the file as it was.
TEST_F(LooperWindow, DroppedFilesEnterThePoolAndTheFirstNewAudioFileIsTaken)
{
    open();
    const std::string song = writeSong(folder / "song.mid");
    const std::string tone = writeTone(folder / "tone.wav", 4410);
    EXPECT_EQ(dragFiles({song, tone}, panel), wxDragCopy);
    ASSERT_TRUE(waitUntil([&] { return textOf(looper->getParameter(L2::AudioFile)) == "tone.wav"; }));
    EXPECT_GE(pool->getRefCount(song), 0);
    EXPECT_GE(pool->getRefCount(tone), 0);
    tick({L2::AudioFile});
    EXPECT_EQ(files()->GetStringSelection(), "tone.wav");

    const std::string other = writeTone(folder / "other.wav", 4410);
    ASSERT_EQ(pool->loadFile(other), MediaPool::Loaded);
    const std::string song2 = writeSong(folder / "song2.mid");
    for (const std::vector<std::string>& dropped : {std::vector<std::string>{song2}, {other}}) {
        panel->dropFiles(dropped);
        EXPECT_EQ(textOf(looper->getParameter(L2::AudioFile)), "tone.wav") << dropped[0];
    }
    EXPECT_GE(pool->getRefCount(song2), 0);
    tick({L2::AudioFile});
    EXPECT_EQ(files()->GetStringSelection(), "tone.wav");
}

// The file choice follows the pool and the parameter's choices: a removed
// file goes even when selected, and one update drops neighbouring stale
// items together.
TEST_F(LooperWindow, FileChoiceFollowsThePoolAndTheParameter)
{
    std::vector<std::string> paths;
    for (const char* name : {"a.wav", "b.wav", "c.wav", "d.wav"})
        paths.push_back(writeTone(folder / name, 441));
    ASSERT_EQ(pool->loadFile(paths[0]), MediaPool::Loaded);
    open();
    for (size_t i = 1; i < paths.size(); ++i)
        ASSERT_EQ(pool->loadFile(paths[i]), MediaPool::Loaded);
    ASSERT_EQ(files()->GetCount(), 5u);

    files()->SetStringSelection("a.wav");
    ASSERT_TRUE(pool->removeFile(paths[0]));
    EXPECT_EQ(files()->FindString("a.wav"), wxNOT_FOUND);
    EXPECT_EQ(files()->GetCount(), 4u);

    Parameter* file = looper->getParameter(L2::AudioFile);
    file->removeChoice("b.wav");
    file->removeChoice("c.wav");
    file->setValue(std::string("d.wav"));
    tick({L2::AudioFile});
    ASSERT_EQ(files()->GetCount(), 2u);
    EXPECT_EQ(files()->GetString(1), "d.wav");
    EXPECT_EQ(files()->GetStringSelection(), "d.wav");
}

// A reported loop region: only the end moved sets Out, only the start moved
// sets In, anything else sets both.
TEST_F(LooperWindow, ReportedSelectionsSetTheLoopPoints)
{
    open();
    struct Case {
        int in, out;
        int64_t first, last;
        int wantIn, wantOut;
    };
    const Case cases[] = {
        {0, 1000, 0, 1499, 0, 1499},     // end dragged to frame 1500
        {0, 1000, 200, 1000, 200, 1000}, // start only, the end reported as Out itself
        {0, 1000, 200, 999, 200, 999},   // start dragged: the view reports the end less one
        {100, 1000, 300, 700, 300, 700}, // both
    };
    for (const Case& c : cases) {
        bench.setParameter(L2::InPoint, c.in);
        bench.setParameter(L2::OutPoint, c.out);
        panel->selectionChanged(nullptr, c.first, c.last);
        EXPECT_EQ(bench.parameterInt(L2::InPoint), c.wantIn) << c.first << ".." << c.last;
        EXPECT_EQ(bench.parameterInt(L2::OutPoint), c.wantOut) << c.first << ".." << c.last;
    }
}

// The wave window: it shows the looper's file and loop points, reports a
// dragged end marker on release or while dragging as chosen, and opens
// afresh at (200, 200) after it was closed.
TEST_F(LooperWindow, WaveWindowEditsTheLoopPoints)
{
    const std::string tone = writeTone(folder / "tone.wav", 44100);
    ASSERT_EQ(pool->loadFile(tone), MediaPool::Loaded);
    open();
    choose("tone.wav");
    EXPECT_EQ(textOf(looper->getParameter(L2::AudioFile)), "tone.wav");
    // The file's own loop description is shown at once (one second at the
    // default 120 BPM: 2 beats).
    EXPECT_EQ(textOf(looper->getParameter(L2::NumberOfBeats)), "2.0");
    EXPECT_EQ(boxText(GUI::BeatsText), "2.0");
    bench.setParameter(L2::InPoint, 4410);
    bench.setParameter(L2::OutPoint, 8820);
    auto* update = static_cast<Choice*>(panel->control(GUI::UpdateChoice));
    update->SetSelection(L2::OnRelease);
    wxCommandEvent picked(wxEVT_CHOICE, panel->idOf(GUI::UpdateChoice));
    picked.SetEventObject(update);
    update->GetEventHandler()->ProcessEvent(picked);
    EXPECT_EQ(bench.parameterInt(L2::UpdateLoopPoints), L2::OnRelease);
    pump(100);
    screenshot(frame, "looper-window");

    click(panel->control(GUI::EditLoopPoints));
    ASSERT_TRUE(waitUntil([&] { return panel->waveFrame() && panel->waveFrame()->view->IsShownOnScreen(); }));
    WaveViewFrame* wave = panel->waveFrame();
    WaveView* view = wave->view;
    TLLayerWave& layer = view->waveLayer();
    pump(200);
    ASSERT_TRUE(layer.hasData);
    EXPECT_EQ(layer.firstFrame(), 4410);
    EXPECT_EQ(layer.lastFrame(), 8819);
    EXPECT_TRUE(wave->GetTitle().EndsWith(" / tone.wav")) << wave->GetTitle();
    EXPECT_FALSE(layer.notifyWhileDragging);
    ASSERT_TRUE(waitUntil([&] { return layer.endMarkerX() > 0; }));
    screenshot(wave, "looper-wave-window");

    // On release: the drag changes nothing until the button goes up.
    const int y = view->GetClientSize().y / 3;
    int x = layer.endMarkerX();
    mouseMove(view, wxPoint(x, y));
    mouseDown(view, wxPoint(x, y));
    mouseMove(view, wxPoint(x + 20, y));
    mouseMove(view, wxPoint(x + 40, y));
    pump(100);
    EXPECT_EQ(bench.parameterInt(L2::OutPoint), 8820);
    mouseUp(view, wxPoint(x + 40, y));
    ASSERT_TRUE(waitUntil([&] { return bench.parameterInt(L2::OutPoint) != 8820; }));
    EXPECT_NEAR(bench.parameterInt(L2::OutPoint), 8820 + 40 * 32 - 1, 64);
    EXPECT_EQ(bench.parameterInt(L2::InPoint), 4410);
    // The looper rescaled its beats to the longer loop; the box shows them.
    EXPECT_NE(textOf(looper->getParameter(L2::NumberOfBeats)), "2.0");
    EXPECT_EQ(boxText(GUI::BeatsText), textOf(looper->getParameter(L2::NumberOfBeats)));

    // While dragging: every move is reported.
    update->SetSelection(L2::WhileDragging);
    update->GetEventHandler()->ProcessEvent(picked);
    EXPECT_TRUE(layer.notifyWhileDragging);
    pump(100);
    const int released = bench.parameterInt(L2::OutPoint);
    x = layer.endMarkerX();
    mouseMove(view, wxPoint(x, y));
    mouseDown(view, wxPoint(x, y));
    mouseMove(view, wxPoint(x + 30, y));
    ASSERT_TRUE(waitUntil([&] { return bench.parameterInt(L2::OutPoint) > released; }));
    const int first = bench.parameterInt(L2::OutPoint);
    mouseMove(view, wxPoint(x + 60, y));
    ASSERT_TRUE(waitUntil([&] { return bench.parameterInt(L2::OutPoint) > first; }));
    mouseUp(view, wxPoint(x + 60, y));
    pump(100);

    // Closed, then opened afresh with the loop points as they are now.
    wave->Close();
    ASSERT_TRUE(waitUntil([&] { return panel->waveFrame() == nullptr; }));
    bench.setParameter(L2::InPoint, 1000);
    bench.setParameter(L2::OutPoint, 30000);
    click(panel->control(GUI::EditLoopPoints));
    ASSERT_TRUE(waitUntil([&] { return panel->waveFrame() && panel->waveFrame()->IsShownOnScreen(); }));
    pump(100);
    EXPECT_EQ(panel->waveFrame()->GetPosition(), wxPoint(200, 200));
    TLLayerWave& fresh = panel->waveFrame()->view->waveLayer();
    EXPECT_TRUE(fresh.hasData);
    EXPECT_EQ(fresh.firstFrame(), 1000);
    EXPECT_EQ(fresh.lastFrame(), 29999);
    EXPECT_TRUE(fresh.notifyWhileDragging);
    // In and Out changed elsewhere follow on the idle tick.
    bench.setParameter(L2::OutPoint, 20000);
    tick({L2::OutPoint});
    EXPECT_EQ(fresh.lastFrame(), 19999);

    // A file dropped while the window is open: the window shows it.
    const std::string other = writeTone(folder / "other.wav", 22050);
    panel->dropFiles({other});
    tick({L2::AudioFile});
    EXPECT_TRUE(panel->waveFrame()->GetTitle().EndsWith(" / other.wav")) << panel->waveFrame()->GetTitle();
    EXPECT_TRUE(fresh.hasData);
    EXPECT_DOUBLE_EQ(fresh.contentWidth * fresh.samplesPerPixel, 22050.0);
}

// A panel that goes takes its wave window along and no longer hears the
// pool.
TEST_F(LooperWindow, ThePanelsEndClosesItsWaveWindow)
{
    open();
    panel->editLoopPoints();
    WaveViewFrame* wave = panel->waveFrame();
    ASSERT_NE(wave, nullptr);
    ASSERT_TRUE(waitUntil([&] { return wave->IsShownOnScreen(); }));
    EXPECT_FALSE(wave->view->waveLayer().hasData);  // no file chosen
    panel->editLoopPoints();
    EXPECT_EQ(panel->waveFrame(), wave);  // raised, not opened twice

    delete panel;
    panel = nullptr;
    EXPECT_EQ(wxTopLevelWindows.Find(wave), nullptr);
    EXPECT_EQ(pool->loadFile(writeTone(folder / "late.wav", 441)), MediaPool::Loaded);
    pump(50);
}

// The looper's module window hosts the panel; the window's idle tick brings
// parameters changed elsewhere into it and names the last one in the status
// line.
TEST_F(LooperWindow, TheModuleWindowHostsThePanel)
{
    ASSERT_EQ(pool->loadFile(writeTone(folder / "tone.wav", 44100)), MediaPool::Loaded);
    looper = &bench.load(new L2());
    looper->showGUI(ModuleWindow::handleOf(frame));
    auto* window = dynamic_cast<ModuleWindow*>(looper->getWindow());
    ASSERT_NE(window, nullptr);
    panel = dynamic_cast<GUI*>(window->getPanel());
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(waitUntil([&] { return panel->IsShownOnScreen(); }));

    // The file first: choosing it restores its own loop description.
    looper->setParameterString(looper->getParameter(L2::AudioFile), "tone.wav");
    looper->fireParameterUpdate(looper->getParameter(L2::AudioFile), true);
    bench.setParameter(L2::MasterAmplitude, 0.5);
    bench.setParameter(L2::StretchType, L2::StretchCheapOla);
    window->OnIdle(1000.0 / 60.0);
    EXPECT_EQ(boxText(GUI::MasterText), "-6.020600");
    // The stretch type switched grain size and pitch on: the highest id
    // among the changed slider parameters is named.
    EXPECT_EQ(window->getStatusText().rfind("Stretch Grain Size: ", 0), 0u) << window->getStatusText();
    EXPECT_EQ(files()->GetStringSelection(), "tone.wav");
    EXPECT_TRUE(panel->control(GUI::PitchSlider)->IsEnabled());
    EXPECT_EQ(boxText(GUI::BeatsText), textOf(looper->getParameter(L2::NumberOfBeats)));

    // Values the looper sets itself reach the tick: the beats it rescales
    // for a new tempo or loop length, and a file's own settings restored
    // when it is chosen again.
    struct Step {
        const char* what;
        std::function<void()> change;
        GUI::Control box;
        int id;
    };
    const Step steps[] = {
        {"tempo", [&] { bench.setParameter(L2::OrigBPM, 60); }, GUI::BeatsText, L2::NumberOfBeats},
        {"loop", [&] { bench.setParameter(L2::OutPoint, 11025); }, GUI::BeatsText, L2::NumberOfBeats},
        {"amplitude", [&] { bench.setParameter(L2::FileAmplitude, 0.5); }, GUI::FileText, L2::FileAmplitude},
    };
    for (const Step& step : steps) {
        const std::string before = boxText(step.box);
        step.change();
        window->OnIdle(1000.0 / 60.0);
        EXPECT_NE(boxText(step.box), before) << step.what;
        EXPECT_EQ(boxText(step.box), ValueEntry::shownText(*looper->getParameter(step.id))) << step.what;
    }
    ASSERT_EQ(pool->loadFile(writeTone(folder / "other.wav", 22050)), MediaPool::Loaded);
    for (const char* name : {"other.wav", "tone.wav"}) {
        looper->setParameterString(looper->getParameter(L2::AudioFile), name);
        looper->fireParameterUpdate(looper->getParameter(L2::AudioFile), true);
        window->OnIdle(1000.0 / 60.0);
        for (const auto& [box, id] : {std::pair{GUI::BeatsText, int(L2::NumberOfBeats)},
                                      std::pair{GUI::FileText, int(L2::FileAmplitude)},
                                      std::pair{GUI::BPMText, int(L2::OrigBPM)}})
            EXPECT_EQ(boxText(box), ValueEntry::shownText(*looper->getParameter(id))) << name << " " << id;
    }
    EXPECT_EQ(boxText(GUI::FileText), "-6.020600"); // tone.wav's own amplitude came back
    pump(100);
    screenshot(window, "looper-module-window");
    looper->closeGUI();
    panel = nullptr;
}

} // namespace looper2_gui_test
} // namespace tarvik::test
