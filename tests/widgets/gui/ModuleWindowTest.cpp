#include "document/PresetFileStore.h"
#include "widgets/harness/ControlEvents.h"
#include "widgets/harness/GuiTest.h"
#include "widgets/harness/WindowManager.h"
#include "model/groups/NodletGroup.h"
#include "model/midi/MIDICCSource.h"
#include "model/parameters/ParameterPool.h"
#include "model/registry/BasicNodletsCatalogue.h"
#include "model/registry/InstantiationException.h"
#include "modules/Register.h"
#include "platform/preferences/Settings.h"
#include "support/LogCapture.h"
#include "support/ModuleBench.h"
#include "support/ScratchFolder.h"
#include "support/TestModule.h"
#include "util/StringTools.h"
#include "widgets/buttons/PButton.h"
#include "widgets/buttons/PToggleButton.h"
#include "widgets/controls/Choice.h"
#include "widgets/controls/LED2.h"
#include "widgets/controls/PKnob.h"
#include "widgets/controls/Slider.h"
#include "widgets/controls/text/TextBox.h"
#include "widgets/generic/FileSelectorPanel.h"
#include "widgets/generic/GUIGeneric.h"
#include "widgets/generic/ScrollArea.h"
#include "widgets/generic/GenericLayout.h"
#include "widgets/generic/ValueEntry.h"
#include "widgets/windows/ModuleWindow.h"

#include <wx/checkbox.h>
#include <gtk/gtk.h>
#include <wx/menu.h>
#include <wx/scrolwin.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <fstream>
#include <memory>
#include <thread>

namespace tarvik::test {
namespace {


ModuleWindow* openModuleWindow(Nodlet& module, wxWindow* parent)
{
    module.showGUI(ModuleWindow::handleOf(parent));
    return dynamic_cast<ModuleWindow*>(module.getWindow());
}

// Opens the window as a double-click on the module's box does: it sets
// "Open UI", and the instance shows the window for the event the module
// posts. Null when no window came.
ModuleWindow* openAsDoubleClicked(ModuleBench& bench, Nodlet& module, wxWindow* parent)
{
    Parameter* open = module.getParameter(Nodlet::ParamOpenUI);
    EXPECT_NE(open, nullptr) << "no Open UI: a double-click opens nothing";
    if (!open)
        return nullptr;
    module.setParameterBool(open, true);
    module.fireParameterUpdate(open, true);
    for (const InstanceEvent& event : bench.pushedEvents())
        if (event.kind == InstanceEvent::ShowWindow && module.getUID() == event.uid)
            module.showGUI(ModuleWindow::handleOf(parent));
    return dynamic_cast<ModuleWindow*>(module.getWindow());
}

// A new module of the catalogue's type; null when the catalogue has none.
Nodlet* catalogueModule(const std::string& typeId)
{
    for (const BasicNodletsCatalogue::Row& row : BasicNodletsCatalogue::rows())
        if (typeId == row.typeId)
            return BasicNodletsCatalogue::create(row);
    return nullptr;
}

GUIGeneric* genericPanel(ModuleWindow* window)
{
    return dynamic_cast<GUIGeneric*>(window->getPanel());
}

double normalized(Parameter* p)
{
    return p->getNormalizedValue();
}

std::string valueText(Parameter* p)
{
    std::string text;
    p->getValueText(text);
    return text;
}

// One tick of the window as the instance's GUI timer gives it.
void tick(ModuleWindow* window)
{
    window->OnIdle(1000.0 / 60.0);
}

// Moves every control of the generic panel and checks that its parameter
// took the value; then sets every parameter from code and checks that the
// control shows it after one tick. Buttons and file choosers are pressed
// only where no dialog opens.
void exerciseGenericPanel(Nodlet& module, ModuleWindow* window, GUIGeneric* panel)
{
    const std::string type = module.getTypeId();
    for (const auto& [id, entry] : panel->parameterTable()) {
        Parameter* p = module.getParameter(id);
        wxWindow* control = entry.control;
        ASSERT_TRUE(p && control) << type << " parameter " << id;
        if (!control->IsEnabled())
            continue;
        SCOPED_TRACE(type + " / " + p->getName() + " kind " + std::to_string(entry.kind));
        switch (static_cast<Control>(entry.kind)) {
        case Control::Slider:
        case Control::SliderNoTextBox:
        case Control::VerticalSlider: {
            auto* slider = static_cast<Slider*>(control);
            const double before = normalized(p);
            const double target = before < 0.5 ? 1.0 : 0.0;
            slider->SetValue(slider->positionOf(target));
            send(slider, wxEVT_SLIDER);
            if (p->getMax() > p->getMin() && p->getUserMax() > p->getUserMin()) {
                EXPECT_NE(normalized(p), before);
            }
            if (TextBox* box = panel->textBoxOfSlider(entry.controlId)) {
                EXPECT_FALSE(box->GetValue().empty());
            }
            module.setParameterDouble(p, p->getMin());
            tick(window);
            EXPECT_EQ(slider->GetValue(), slider->positionOf(normalized(p)));
            break;
        }
        case Control::Knob: {
            auto* knob = static_cast<PKnob*>(control);
            const double before = normalized(p);
            knob->SetValue(before < 0.5 ? 255 : 0);
            send(knob, wxEVT_SLIDER);
            if (p->getMax() > p->getMin()) {
                EXPECT_NE(normalized(p), before);
            }
            module.setParameterDouble(p, p->getMin());
            tick(window);
            EXPECT_EQ(knob->GetValue(), static_cast<int>(normalized(p) * 255.0));
            break;
        }
        case Control::Checkbox: {
            auto* box = static_cast<wxCheckBox*>(control);
            bool before = false;
            p->getValue(before);
            box->SetValue(!before);
            send(box, wxEVT_CHECKBOX);
            bool after = before;
            p->getValue(after);
            EXPECT_EQ(after, !before);
            module.setParameterBool(p, before);
            tick(window);
            EXPECT_EQ(box->GetValue(), before);
            break;
        }
        case Control::Choice: {
            auto* choice = static_cast<wxChoice*>(control);
            if (choice->GetCount() < 2 || p->getType() == Parameter::StringType)
                break;
            const int next = choice->GetSelection() == 1 ? 0 : 1;
            choice->SetSelection(next);
            send(choice, wxEVT_CHOICE);
            int value = -1;
            p->getValue(value);
            EXPECT_EQ(value, next);
            // Back as another control would set it: the module follows too
            // (a choice may change what the module's other rows accept).
            module.setParameterInt(p, 1 - next);
            module.fireParameterUpdate(p, true);
            tick(window);
            EXPECT_EQ(choice->GetSelection(), 1 - next);
            break;
        }
        case Control::TextBox: {
            auto* box = static_cast<wxTextCtrl*>(control);
            if (p->getType() == Parameter::RealType) {
                std::string text;
                PDoubleToString(text, p->getMax(), false);
                if (p->getDecimals() == 0)
                    text = std::to_string(static_cast<long long>(p->getMax()));
                box->ChangeValue(wxString::FromUTF8(text));
                send(box, wxEVT_TEXT_ENTER);
                double value = 0.0;
                p->getValue(value);
                EXPECT_DOUBLE_EQ(value, p->getMax());
            }
            module.setParameterValue(id, valueText(p));
            tick(window);
            EXPECT_EQ(box->GetValue().utf8_string(), valueText(p));
            break;
        }
        case Control::Label:
        case Control::LargeLabel:
        case Control::MediumLabel:
            module.setParameterValue(id, valueText(p));
            tick(window);
            EXPECT_EQ(static_cast<wxStaticText*>(control)->GetLabel().utf8_string(), valueText(p));
            break;
        case Control::ToggleButton: {
            auto* button = static_cast<PButton*>(control);
            bool before = false;
            p->getValue(before);
            button->setToggled(!before);
            send(button, wxEVT_MENU);
            bool after = before;
            p->getValue(after);
            EXPECT_EQ(after, !before);
            module.setParameterBool(p, before);
            tick(window);
            EXPECT_EQ(button->isToggled(), before);
            break;
        }
        case Control::GateLED: {
            module.setParameterBool(p, true);
            tick(window);
            EXPECT_TRUE(static_cast<LED2*>(control)->state.isLit());
            module.setParameterBool(p, false);
            tick(window);
            EXPECT_FALSE(static_cast<LED2*>(control)->state.isLit());
            break;
        }
        case Control::FileSelector: {
            module.setParameterString(p, "/tmp/some/take.wav");
            tick(window);
            EXPECT_EQ(static_cast<FileSelectorPanel*>(control)->labelText(), "take.wav");
            break;
        }
        default:
            // Buttons send their command and the module answers in its own
            // hook; media shortcuts open the file dialog.
            break;
        }
    }
}

class ModuleWindowTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        static bool registered = false;
        if (!registered) {
            LogCapture log;
            registerBuiltinModules();
            registered = true;
        }
    }
};

// The catalogue is walked in shards, each its own test, so that the walk
// runs in parallel and no one test grows with the catalogue.
constexpr int kCatalogueShards = 8;

class ModuleWindowCatalogueTest : public ModuleWindowTest, public ::testing::WithParamInterface<int> {};

TEST_P(ModuleWindowCatalogueTest, EveryCatalogueModuleWithAWindowOpensOnDoubleClickMovesItsParametersAndHides)
{
    int opened = 0;
    int index = -1;
    for (const BasicNodletsCatalogue::Row& row : BasicNodletsCatalogue::rows()) {
        if (!BasicNodletsCatalogue::creatorOf(row))
            continue;
        if (++index % kCatalogueShards != GetParam())
            continue;
        Nodlet* created = nullptr;
        try {
            created = BasicNodletsCatalogue::create(row);
        } catch (const InstantiationException&) {
            continue;
        }
        if (!created)
            continue;
        SCOPED_TRACE(std::string(row.typeId));
        ModuleBench bench;
        Nodlet& module = bench.load(created);
        std::vector<Parameter*> visible;
        module.getVisibleParameters(visible);
        if (module.getGUIType() == Nodlet::GUINone)
            continue;
        // Tables of a thousand entries and more (the lookup tables) take
        // tens of seconds to build as generic rows; they get panels of
        // their own.
        const bool generic = module.getGUIType() == Nodlet::GUIGeneric;
        if (generic && visible.size() > 300)
            continue;
        ModuleWindow* window = openAsDoubleClicked(bench, module, frame);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(window->IsShown());
        EXPECT_EQ(window->GetTitle().utf8_string(), module.getName());
        tick(window);
        if (GUIGeneric* panel = generic ? genericPanel(window) : nullptr)
            exerciseGenericPanel(module, window, panel);
        pump();
        EXPECT_FALSE(GuiTest::screenshot(window, "module-" + std::string(row.typeId)).empty());

        // The close box only hides the window and clears "Open UI".
        window->Close();
        pump();
        EXPECT_FALSE(window->IsShown());
        EXPECT_FALSE(window->isShown());
        EXPECT_EQ(module.getWindow(), window);
        bool open = true;
        module.getParameter(Nodlet::ParamOpenUI)->getValue(open);
        EXPECT_FALSE(open);
        module.closeGUI();
        ++opened;

        if (HasFatalFailure())
            return;
    }
    EXPECT_GT(opened, 50 / kCatalogueShards);
}

INSTANTIATE_TEST_SUITE_P(Shards, ModuleWindowCatalogueTest, ::testing::Range(0, kCatalogueShards));

// A module with a row of every kind, in id order.
class EveryKindModule : public TestModule {
public:
    EveryKindModule() : TestModule("com.tarvik.test.EveryKind", "Every Kind")
    {
        setInstanceName("Every Kind");
        flags(Nodlet::FlagPresets | Nodlet::FlagRandomize | Nodlet::FlagDefault4);
        level = addReal("Level", 0.0, 0.0, 1.0);
        level->setGUIKind(toGUIKind(Control::Slider));
        // A decibel slider at 0.
        addParameter(new Parameter(this, 1, "Volume", 0.0, 0.0, 2.0, 0.01, toGUIKind(Control::Slider), true, "dB", 2,
                                   Parameter::CurveDecibel));
        addParameter(new Parameter(this, 2, "Count", 3.0, 0.0, 100.0, 1.0, toGUIKind(Control::TextBox), true, "", 0,
                                   Parameter::CurveLinear));
        addParameter(new Parameter(this, 3, "Gate", false, toGUIKind(Control::LED), true));
        addParameter(new Parameter(this, 4, "Status", "1234567", toGUIKind(Control::Label), true));
        addParameter(new Parameter(this, 5, "Status Long", "12345678", toGUIKind(Control::Label), true));
        auto* file = new Parameter(this, 6, "Take", "", toGUIKind(Control::FileSelector), true);
        addParameter(file);
        addParameter(new Parameter(this, 7, "Hidden", 0.5, 0.0, 1.0, 0.1, 25, true, "", 1, Parameter::CurveLinear));
    }
    void setColumns(int n) { getParameter(Nodlet::ParamNumColumns)->setValue(n); }
    Parameter* level = nullptr;
};

// A value box the user left as it showed sets nothing, on Return or when
// it loses the focus: its figure is rounded ("-12.041200" dB for 0.25).
TEST_F(ModuleWindowTest, AValueBoxLeftAsShownKeepsTheValue)
{
    ModuleBench bench;
    auto& module = bench.load(new EveryKindModule);
    Parameter* volume = module.getParameter(1);
    volume->setValue(0.25);
    ModuleWindow* window = openModuleWindow(module, frame);
    GUIGeneric* panel = genericPanel(window);
    ASSERT_NE(panel, nullptr);
    TextBox* box = panel->textBoxOfSlider(panel->parameterTable().at(1).controlId);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetValue(), "-12.041200");
    for (wxEventType type : {EVT_TEXTBOX_FOCUS_LOST, wxEVT_TEXT_ENTER}) {
        send(box, type);
        double value = 0.0;
        volume->getValue(value);
        EXPECT_EQ(value, 0.25);
        EXPECT_EQ(box->GetValue(), "-12.041200");
    }
    // A changed text is still taken.
    box->ChangeValue("-6");
    send(box, EVT_TEXTBOX_FOCUS_LOST);
    double value = 0.0;
    volume->getValue(value);
    EXPECT_NEAR(value, 0.501187, 1e-6);
    module.closeGUI();
}

// A long value fits its box ("12706.670580" was cut at the right), also in
// a window opened at the rectangle a paste or a patch brings: such a window
// keeps its size, and its box kept the width measured before the window was
// up ("0600" of "-6.020600").
TEST_F(ModuleWindowTest, ALongValueFitsItsValueBox)
{
    ModuleBench bench;
    auto& module = bench.load(new TestModule("com.tarvik.test.Envelope", "Envelope"));
    Parameter* decay = module.addReal("Decay", 12706.67058, 1.0, 60000.0, 0.01, 3);
    decay->setGUIKind(toGUIKind(Control::Slider));
    NodletRect first;
    for (const char* opened : {"fresh", "at the size it had"}) {
        SCOPED_TRACE(opened);
        ModuleWindow* window = openModuleWindow(module, frame);
        pump(200);
        GUIGeneric* panel = genericPanel(window);
        ASSERT_NE(panel, nullptr);
        TextBox* box = panel->textBoxOfSlider(panel->parameterTable().at(decay->getId()).controlId);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->GetValue(), "12706.670580");
        // The field's frame and padding take more than 20 pixels besides the text.
        EXPECT_GE(box->GetSize().x, box->GetTextExtent(box->GetValue()).x + 20);
        screenshot(window, "long-value-box");
        first = window->getGeometry();
        module.closeGUI();
        module.setGUIGeometry(NodletRect{first.x + 30.0f, first.y + 30.0f, first.w, first.h});
    }
}

// A content that fits the display has no scroll bars, also while the area
// is squeezed below it: a window manager first gives a module window less
// room than its least size (room for the title bar), and bars put into the
// few pixels left made the toolkit warn (bars, a one-row panel's check box
// a pixel high). A content past the display scrolls that way.
TEST_F(ModuleWindowTest, AScrollAreaScrollsOnlyAContentPastTheDisplay)
{
    auto* holder = new wxPanel(frame);
    auto* area = new ScrollArea(holder, wxVSCROLL | wxHSCROLL);
    auto* content = new wxBoxSizer(wxVERTICAL);
    content->Add(206, 43);
    EXPECT_EQ(area->holdContent(content, 10, 10), wxSize(206, 43));
    EXPECT_EQ(area->GetVirtualSize(), wxSize(206, 43));
    area->SetSize(206, 36);
    pump(100);
    EXPECT_EQ(area->GetClientSize(), wxSize(206, 36));

    auto* wide = new ScrollArea(holder, wxVSCROLL | wxHSCROLL);
    auto* row = new wxBoxSizer(wxVERTICAL);
    row->Add(5000, 43);
    const wxSize shown = wide->holdContent(row, 10, 10);
    EXPECT_LT(shown.x, 5000);
    int stepX = 0, stepY = 0;
    wide->GetScrollPixelsPerUnit(&stepX, &stepY);
    EXPECT_EQ(stepX, 10);
    EXPECT_EQ(stepY, 0);
    holder->Destroy();
}

TEST_F(ModuleWindowTest, GenericPanelLayoutEntriesAndLights)
{
    ModuleBench bench;
    auto& module = bench.load(new EveryKindModule);
    ModuleWindow* window = openModuleWindow(module, frame);
    GUIGeneric* panel = genericPanel(window);
    ASSERT_NE(panel, nullptr);

    // Control ids start at 221; the slider's text box takes the next one; a
    // kind past 19 takes an id and a control entry but shows nothing.
    ASSERT_FALSE(panel->controlTable().empty());
    EXPECT_EQ(panel->controlTable().begin()->first, 221);
    EXPECT_EQ(panel->parameterTable().at(0).controlId, 221);
    EXPECT_NE(panel->textBoxOfSlider(221), nullptr);
    EXPECT_EQ(panel->controlTable().count(panel->parameterTable().at(1).controlId), 1u);
    EXPECT_EQ(panel->parameterTable().count(7), 0u);
    EXPECT_EQ(panel->controlTable().rbegin()->second.parameterId, 7);
    EXPECT_EQ(panel->focusControl(), panel->textBoxOfSlider(221));

    // A decibel slider at 0 shows -99999.0; typed decibels within range set
    // the value, others bring the shown text back.
    const int volumeId = panel->parameterTable().at(1).controlId;
    TextBox* volumeBox = panel->textBoxOfSlider(volumeId);
    EXPECT_EQ(volumeBox->GetValue(), "-99999.0");
    Parameter* volume = module.getParameter(1);
    volumeBox->ChangeValue("6");
    send(volumeBox, wxEVT_TEXT_ENTER);
    double value = 0.0;
    volume->getValue(value);
    EXPECT_NEAR(value, 1.995, 0.001);
    EXPECT_EQ(static_cast<Slider*>(panel->controlOf(1))->GetValue(), static_cast<int>(volume->getNormalizedValue() * 255.0));
    volumeBox->ChangeValue("7");
    send(volumeBox, EVT_TEXTBOX_FOCUS_LOST);
    volume->getValue(value);
    EXPECT_NEAR(value, 1.995, 0.001);
    EXPECT_EQ(volumeBox->GetValue().utf8_string(), ValueEntry::shownText(*volume));
    EXPECT_EQ(window->getStatusText().rfind("Volume: ", 0), 0u);

    // A whole-number text box refuses fractions and trailing letters.
    auto* count = static_cast<wxTextCtrl*>(panel->controlOf(2));
    for (const char* refused : {"1.5", "12abc", "101"}) {
        count->ChangeValue(refused);
        send(count, wxEVT_TEXT_ENTER);
        EXPECT_EQ(count->GetValue(), "3") << refused;
    }
    count->ChangeValue("12");
    send(count, wxEVT_TEXT_ENTER);
    module.getParameter(2)->getValue(value);
    EXPECT_EQ(value, 12.0);

    // Labels of up to seven characters get a minimum width of four points
    // per point of their font; longer ones none.
    wxSizerItem* shortItem = panel->scrollArea()->GetSizer()->GetItem(panel->controlOf(4), true);
    wxSizerItem* longItem = panel->scrollArea()->GetSizer()->GetItem(panel->controlOf(5), true);
    ASSERT_TRUE(shortItem && longItem);
    const int points = panel->controlOf(4)->GetFont().GetPointSize();
    EXPECT_EQ(shortItem->GetMinSize(), wxSize(4 * points, points));
    EXPECT_NE(longItem->GetMinSize(), wxSize(4 * points, points));

    // An LED flash: lit through the tick that set it and the next, dark on
    // the third.
    auto* led = static_cast<LED2*>(panel->controlOf(3));
    module.setParameterBool(module.getParameter(3), true);
    tick(window);
    EXPECT_TRUE(led->state.isLit());
    tick(window);
    EXPECT_TRUE(led->state.isLit());
    tick(window);
    EXPECT_FALSE(led->state.isLit());

    // Changes made on another thread reach the panel on the next tick.
    std::thread([&] { module.setParameterDouble(module.level, 1.0); }).join();
    tick(window);
    EXPECT_EQ(static_cast<Slider*>(panel->controlOf(0))->GetValue(), 255);
    pump();
    screenshot(window, "generic-every-kind");

    // The file selector of a save row puts the extension of the chosen
    // filter on a name typed without one: Wave first when Wave is preferred.
    writeConfigIntValue("DiskIO.preferredFormat", 1);
    auto* selector = static_cast<FileSelectorPanel*>(panel->controlOf(6));
    EXPECT_EQ(selector->labelText(), "No Selection               ");
    selector->accept("/tmp/takes/take", "/tmp/takes", 0);
    EXPECT_EQ(module.getParameter(6)->getStringValue(), "/tmp/takes/take.wav");
    EXPECT_EQ(selector->labelText(), "take.wav");
    std::string folder;
    readConfigStringValue("Application.audioDir", folder);
    EXPECT_EQ(folder, "/tmp/takes");
    selector->Enable(false);
    EXPECT_FALSE(selector->button()->IsThisEnabled());
    module.closeGUI();
}

TEST_F(ModuleWindowTest, NumColumnsLaysRowsSideBySide)
{
    ModuleBench bench;
    auto* raw = new TestModule("com.tarvik.test.Columns", "Columns");
    for (const char* name : {"A", "B", "C"})
        raw->addBool(name, false)->setGUIKind(toGUIKind(Control::Checkbox));
    raw->getParameter(Nodlet::ParamNumColumns)->setValue(2);
    auto& module = bench.load(raw);
    ModuleWindow* window = openModuleWindow(module, frame);
    GUIGeneric* panel = genericPanel(window);
    ASSERT_NE(panel, nullptr);
    auto* grid = dynamic_cast<wxFlexGridSizer*>(panel->scrollArea()->GetSizer()->GetItem(size_t{0})->GetSizer());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetCols(), 4);
    const wxPoint a = panel->controlOf(0)->GetPosition();
    const wxPoint b = panel->controlOf(1)->GetPosition();
    const wxPoint c = panel->controlOf(2)->GetPosition();
    EXPECT_EQ(a.y, b.y);
    EXPECT_GT(b.x, a.x);
    EXPECT_GT(c.y, a.y);
    module.closeGUI();
}

// A window opened at a saved rectangle reports the same rectangle at once,
// before the toolkit has it on screen, as once it is settled: a save right
// after a patch opened writes what a later save writes. A rectangle that
// holds the window's content is kept; a smaller one grows to the least size.
TEST_F(ModuleWindowTest, AWindowOpenedAtASavedRectangleReportsItAtOnceAndOnceSettled)
{
    auto text = [](const NodletRect& r) {
        return std::to_string(int(r.x)) + "," + std::to_string(int(r.y)) + " " + std::to_string(int(r.w)) + "x" +
               std::to_string(int(r.h));
    };
    ModuleBench bench;
    auto& module = bench.load(new EveryKindModule);
    ModuleWindow* window = openModuleWindow(module, frame);
    pump(300);
    const wxSize least = window->GetMinSize();
    module.closeGUI();
    ASSERT_GT(least.x, 60);
    ASSERT_GT(least.y, 60);
    for (const wxSize change : {wxSize(40, 30), wxSize(0, 0), wxSize(-50, -20)}) {
        SCOPED_TRACE(std::to_string(change.x) + ", " + std::to_string(change.y));
        const NodletRect saved{400.0f, 300.0f, float(least.x + change.x), float(least.y + change.y)};
        const NodletRect wanted{400.0f, 300.0f, float(std::max(least.x, least.x + change.x)),
                                float(std::max(least.y, least.y + change.y))};
        module.setGUIGeometry(saved);
        window = openModuleWindow(module, frame);
        ASSERT_NE(window, nullptr);
        const NodletRect atOnce = window->getGeometry();
        pump(300);
        // Below the least size the controls measured on screen may still
        // widen the window once it is up.
        if (change.x >= 0 && change.y >= 0) {
            EXPECT_EQ(text(atOnce), text(wanted));
        }
        EXPECT_EQ(text(window->getGeometry()), text(wanted));
        module.closeGUI();
    }
}

// Under a window manager a module window closed and opened again comes back
// at the size it was closed at, as it opened or as the user made it: the
// window manager tells the decorations anew at each showing, and the
// window grew by them (a Pan window 24 pixels at its first reopening). It
// opens no smaller than its content either, the decorations counted.
TEST_F(ModuleWindowTest, AWindowReopenedUnderAWindowManagerKeepsItsSize)
{
    WindowManager manager;
    ASSERT_TRUE(manager.running());
    // A question first, whose frame has other decorations: the toolkit
    // sizes the next window with those of the window placed last.
    {
        wxDialog question(nullptr, wxID_ANY, "Question");
        question.SetSize(300, 120);
        question.Show();
        pump(1000);
    }
    ModuleBench bench;
    Nodlet* pan = catalogueModule("com.tarvik.Pan");
    ASSERT_NE(pan, nullptr);
    auto& module = bench.load(pan);
    ModuleWindow* window = openModuleWindow(module, nullptr);
    pump(1500);
    for (const wxSize change : {wxSize(0, 0), wxSize(60, 40)}) {
        SCOPED_TRACE(std::to_string(change.x) + ", " + std::to_string(change.y));
        if (change != wxSize(0, 0)) {
            window->SetSize(window->GetSize() + change);
            pump(1000);
        }
        const wxSize outer = window->GetSize(), inner = window->GetClientSize();
        for (int reopening = 1; reopening <= 2; ++reopening) {
            SCOPED_TRACE(reopening);
            window->Close();
            pump(300);
            ASSERT_FALSE(window->IsShown());
            ASSERT_EQ(openModuleWindow(module, nullptr), window);
            pump(1500);
            EXPECT_EQ(window->GetSize(), outer);
            EXPECT_EQ(window->GetClientSize(), inner);
            EXPECT_GE(window->GetSize().y, window->GetMinSize().y);
        }
    }
    module.closeGUI();
}

// Under a window manager a Pan window's value box holds "0.785398", fresh
// and in the window of a module pasted with the first one's rectangle:
// laid out first in the few pixels the toolkit gives before the manager
// answers, the box measured itself from its scrolled text and stayed a
// third of it ("398").
TEST_F(ModuleWindowTest, AValueBoxHoldsItsValueUnderAWindowManagerFreshOrPasted)
{
    WindowManager manager;
    ASSERT_TRUE(manager.running());
    ModuleBench bench;
    NodletRect first;
    for (const char* opened : {"fresh", "pasted"}) {
        SCOPED_TRACE(opened);
        Nodlet* pan = catalogueModule("com.tarvik.Pan");
        ASSERT_NE(pan, nullptr);
        auto& module = bench.load(pan);
        if (first.w > 0)
            module.setGUIGeometry(NodletRect{first.x + 30.0f, first.y + 30.0f, first.w, first.h});
        ModuleWindow* window = openModuleWindow(module, first.w > 0 ? frame : nullptr);
        pump(1500);
        GUIGeneric* panel = genericPanel(window);
        ASSERT_NE(panel, nullptr);
        TextBox* box = nullptr;
        for (const auto& [id, entry] : panel->parameterTable())
            if (!box)
                box = panel->textBoxOfSlider(entry.controlId);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->GetValue(), "0.785398");
        EXPECT_GE(box->GetSize().x, box->GetTextExtent(box->GetValue()).x + 20);
        first = window->getGeometry();
    }
}

// A bar control that changes its size (the preset choice taking a name)
// refits the bar, not the frame the user enlarged.
TEST_F(ModuleWindowTest, AnEnlargedWindowKeepsItsSizeWhenABarControlChangesSize)
{
    ScratchFolder scratch;
    PresetFileStore::install();
    ModuleBench bench;
    auto& module = bench.load(new EveryKindModule);
    ModuleWindow* window = openModuleWindow(module, frame);
    pump(300);
    const wxSize enlarged = window->GetSize() + wxSize(120, 90);
    window->SetSize(enlarged);
    pump(300);
    ASSERT_EQ(window->GetSize(), enlarged);
    module.addPreset(false, true);
    module.renamePreset(0, "Soft");
    window->updatePresetControls();
    pump(300);
    EXPECT_EQ(window->GetSize(), enlarged);
    // A bar wider than the window widens it, and only that.
    module.renamePreset(0, std::string(60, 'W'));
    window->updatePresetControls();
    pump(300);
    EXPECT_GT(window->GetSize().x, enlarged.x);
    EXPECT_EQ(window->GetSize().y, enlarged.y);
    EXPECT_GE(window->GetClientSize().x, window->getPresetsBar()->GetSize().x);
    module.closeGUI();
    PresetFileStore::uninstall();
}

TEST_F(ModuleWindowTest, PresetsAddStoreRecallSaveAndLoadThroughTheWindow)
{
    ScratchFolder scratch;
    PresetFileStore::install();
    ModuleBench bench;
    auto& module = bench.load(new EveryKindModule);
    ModuleWindow* window = openModuleWindow(module, frame);
    Choice* choice = window->getPresetChoice();
    ASSERT_NE(choice, nullptr);
    EXPECT_FALSE(choice->IsEnabled());
    EXPECT_FALSE(window->getPresetsMenu()->FindItem(ModuleWindow::PresetRenameId)->IsEnabled());

    auto press = [&](int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        window->GetEventHandler()->ProcessEvent(event);
        tick(window);
    };
    // Remove and Rename with nothing selected do nothing.
    press(ModuleWindow::PresetRemoveId);
    press(ModuleWindow::PresetRenameId);
    EXPECT_TRUE(module.getPresets().empty());

    press(ModuleWindow::PresetAddId);
    EXPECT_TRUE(choice->IsEnabled());
    EXPECT_EQ(choice->GetCount(), 1u);
    EXPECT_EQ(choice->GetSelection(), 0);
    module.setParameterDouble(module.level, 0.25);
    press(ModuleWindow::PresetAddCopyId); // stores 0.25 into preset 0, copies it
    module.setParameterDouble(module.level, 0.75);
    window->addPresets(2, false);
    tick(window);
    EXPECT_EQ(choice->GetCount(), 4u);
    EXPECT_EQ(choice->GetSelection(), 2);

    // Recall preset 0 from the choice: its stored 0.25 comes back.
    choice->SetSelection(0);
    wxCommandEvent selected(wxEVT_CHOICE, ModuleWindow::PresetChoiceId);
    window->GetEventHandler()->ProcessEvent(selected);
    tick(window);
    double level = 0.0;
    module.level->getValue(level);
    EXPECT_DOUBLE_EQ(level, 0.25);
    EXPECT_EQ(static_cast<Slider*>(genericPanel(window)->controlOf(0))->GetValue(), static_cast<int>(0.25 * 255));

    const std::string path = scratch / "every.nprs";
    ASSERT_TRUE(window->savePresetsTo(path));

    // Remove two, then load the file back: four presets again.
    press(ModuleWindow::PresetRemoveId);
    choice->SetSelection(0);
    press(ModuleWindow::PresetRemoveId);
    EXPECT_EQ(module.getPresets().size(), 2u);
    ASSERT_TRUE(window->loadPresetsFrom(path));
    EXPECT_EQ(module.getPresets().size(), 4u);
    EXPECT_EQ(choice->GetCount(), 4u);
    EXPECT_EQ(choice->GetSelection(), 0);
    tick(window);
    module.level->getValue(level);
    EXPECT_DOUBLE_EQ(level, 0.25);

    // A damaged file of the right type leaves every preset as it was.
    std::string text;
    {
        std::ifstream in(path);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::string broken = scratch / "broken.nprs";
    std::ofstream(broken) << text.substr(0, text.size() / 2 + 7);
    {
        LogCapture log;
        EXPECT_FALSE(window->loadPresetsFrom(broken));
    }
    EXPECT_EQ(module.getPresets().size(), 4u);
    EXPECT_EQ(choice->GetCount(), 4u);

    // Removing down to none disables the preset commands again.
    while (!module.getPresets().empty()) {
        choice->SetSelection(0);
        press(ModuleWindow::PresetRemoveId);
    }
    EXPECT_FALSE(choice->IsEnabled());
    EXPECT_FALSE(window->getPresetsMenu()->FindItem(ModuleWindow::PresetSaveId)->IsEnabled());
    module.closeGUI();
    PresetFileStore::uninstall();
}

// What the control shows on screen now.
std::string screenPixels(wxWindow* control)
{
    GdkWindow* root = gdk_get_default_root_window();
    gdk_display_sync(gdk_window_get_display(root));
    const wxRect rect = control->GetScreenRect();
    GdkPixbuf* pixels = gdk_pixbuf_get_from_window(root, rect.x, rect.y, rect.width, rect.height);
    if (!pixels)
        return {};
    std::string bytes(reinterpret_cast<const char*>(gdk_pixbuf_get_pixels(pixels)), gdk_pixbuf_get_byte_length(pixels));
    g_object_unref(pixels);
    return bytes;
}

// Whether the slider on screen is drawn at its position: what it shows
// equals what it shows once painted anew.
bool drawnAtItsPosition(Slider* slider)
{
    GuiTest::pump(200);
    const std::string shown = screenPixels(slider);
    slider->Refresh();
    slider->Update();
    GuiTest::pump(200);
    return !shown.empty() && shown == screenPixels(slider);
}

// A value typed into a slider's box and a recalled preset move the slider
// on screen at once, not only when the pointer next passes over it.
TEST_F(ModuleWindowTest, TheSliderShowsATypedValueAndARecalledPreset)
{
    PresetFileStore::install();
    ModuleBench bench;
    auto& module = bench.load(new EveryKindModule);
    ModuleWindow* window = openModuleWindow(module, frame);
    GUIGeneric* panel = genericPanel(window);
    ASSERT_NE(panel, nullptr);
    auto* slider = static_cast<Slider*>(panel->controlOf(0));
    TextBox* box = panel->textBoxOfSlider(panel->parameterTable().at(0).controlId);
    ASSERT_TRUE(slider && box);
    ASSERT_TRUE(waitUntil([&] { return slider->IsShownOnScreen(); }));
    pump(200);

    box->SetFocus();
    box->SelectAll();
    type(box, "0.9");
    key(box, WXK_RETURN);
    double level = 0.0;
    module.level->getValue(level);
    EXPECT_DOUBLE_EQ(level, 0.9);
    EXPECT_EQ(slider->GetValue(), static_cast<int>(0.9 * 255));
    EXPECT_TRUE(drawnAtItsPosition(slider)) << "after a typed value";

    const auto press = [&](int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        window->GetEventHandler()->ProcessEvent(event);
        tick(window);
    };
    press(ModuleWindow::PresetAddId); // presets 0 and 1 hold the defaults
    press(ModuleWindow::PresetAddId);
    module.setParameterDouble(module.level, 0.5);
    tick(window);
    EXPECT_TRUE(drawnAtItsPosition(slider)) << "after a change from the module";
    wxCommandEvent recall(wxEVT_CHOICE, ModuleWindow::PresetChoiceId);
    window->getPresetChoice()->SetSelection(0);
    window->GetEventHandler()->ProcessEvent(recall);
    tick(window);
    module.level->getValue(level);
    EXPECT_DOUBLE_EQ(level, 0.0);
    EXPECT_EQ(slider->GetValue(), 0);
    EXPECT_TRUE(drawnAtItsPosition(slider)) << "after a recalled preset";
    module.closeGUI();
    PresetFileStore::uninstall();
}

class LearnSource : public MIDICCSource {
public:
    LearnSource()
    {
        changeCapabilities().flags(0);
        changeCapabilities().window(GUINone);
        setInstanceName("Keys");
        createCCParameters(0);
    }
    void process() override {}
};

TEST_F(ModuleWindowTest, MidiLearnLinksTheMovedControllerToTheTouchedParameter)
{
    NodletGroup patch(nullptr);
    auto sourceBench = std::make_unique<ModuleBench>();
    auto& source = sourceBench->load(new LearnSource);
    source.setParentGroup(&patch);
    ModuleBench bench;
    auto& module = bench.load(new EveryKindModule);
    ModuleWindow* window = openModuleWindow(module, frame);
    ASSERT_NE(window->getLearnButton(), nullptr);

    wxCommandEvent learn(wxEVT_MENU, ModuleWindow::LearnId);
    window->onBarCommand(learn);
    ASSERT_TRUE(window->isLearning());
    EXPECT_EQ(window->getLearnSource(), &source);

    // A controller moved before any parameter was touched is not learnt.
    source.handleCCEvents({controlChange(7, 64)});
    tick(window);

    GUIGeneric* panel = genericPanel(window);
    auto* slider = static_cast<Slider*>(panel->controlOf(0));
    slider->SetValue(100);
    send(slider, wxEVT_SLIDER);
    EXPECT_EQ(window->getLearnTarget(), module.level);
    EXPECT_EQ(window->getStatusText(), "Level");
    tick(window);

    source.handleCCEvents({controlChange(7, 127)});
    tick(window);
    std::vector<ParameterLink> links;
    ParameterPool::instance()->findLink(module.level, links);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(window->getStatusText(), "Level: " + source.getParameter(7)->getName());
    EXPECT_EQ(window->getLearnTarget(), nullptr);
    EXPECT_TRUE(window->isLearning());

    // The controller now drives the parameter.
    source.handleCCEvents({controlChange(7, 0)});
    double level = -1.0;
    module.level->getValue(level);
    EXPECT_DOUBLE_EQ(level, 0.0);

    // Touch again, then the source goes: learning ends, the button comes
    // up and no target is left behind.
    slider->SetValue(10);
    send(slider, wxEVT_SLIDER);
    ASSERT_NE(window->getLearnTarget(), nullptr);
    sourceBench.reset();
    EXPECT_FALSE(window->isLearning());
    EXPECT_EQ(window->getLearnTarget(), nullptr);
    EXPECT_EQ(window->getLearnSource(), nullptr);
    EXPECT_FALSE(window->getLearnButton()->isToggled());
    EXPECT_EQ(window->getStatusText(), "");
    ParameterPool::instance()->unlinkParameter(module.level);
    module.closeGUI();
}

} // namespace
} // namespace tarvik::test
