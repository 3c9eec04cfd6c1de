#include "model/context/GUIContainer.h"
#include "model/module/Nodlet.h"
#include "model/parameters/Parameter.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

using namespace tarvik;

namespace {

// One display of 1280 x 800 at the origin.
bool onScreen(int x, int y)
{
    return x >= 0 && x < 1280 && y >= 0 && y < 800;
}

class Window : public NodletGUI {
public:
    int getWidth() override { return 300; }
    int getHeight() override { return 200; }
    int getX() override { return 40; }
    int getY() override { return 60; }
    NodletRect stored() const { return remembered; }
};

class NodletGUITest : public ::testing::Test {
protected:
    void SetUp() override { NodletGUI::setDisplayLocator(onScreen); }
    void TearDown() override { NodletGUI::setDisplayLocator(nullptr); }

    struct Placement {
        int x, y;
        bool useDefault;
        bool operator==(const Placement&) const = default;
    };
    Placement place(const NodletRect& saved)
    {
        Placement p{7, 7, false};
        window.getPlacement(saved, p.x, p.y, p.useDefault);
        return p;
    }
    Window window;
};

TEST_F(NodletGUITest, PlacementOfSavedRectangles)
{
    EXPECT_EQ(place({-1, -1, 0, 0}), (Placement{-1, -1, true}));
    EXPECT_EQ(place({0, 0, 300, 200}), (Placement{-1, -1, true}));
    EXPECT_EQ(place({0, 5, 300, 200}), (Placement{0, 25, false}));
    EXPECT_EQ(place({100, 10, 300, 200}), (Placement{100, 25, false}));
    EXPECT_EQ(place({100.7f, 300.2f, 300, 200}), (Placement{100, 300, false}));
    // Left of the display, but the top-right corner less 20 points is on it.
    EXPECT_EQ(place({-200, 100, 300, 200}), (Placement{-200, 100, false}));
    EXPECT_EQ(place({-400, 100, 300, 200}), (Placement{-1, -1, true}));
    EXPECT_EQ(place({2000, 100, 300, 200}), (Placement{-1, -1, true}));
}

TEST_F(NodletGUITest, SetGeometryRefusesUnreachableOrEmptyRectangles)
{
    EXPECT_FALSE(window.setGeometry({100, 19.5f, 300, 200}));
    EXPECT_EQ(window.stored(), (NodletRect{-1, -1, 0, 0}));
    EXPECT_TRUE(window.setGeometry({100, 20, 300, 200}));
    EXPECT_TRUE(window.setGeometry({100, 50, 0, 300}));
    EXPECT_EQ(window.stored(), (NodletRect{100, 50, 0, 300}));
    EXPECT_FALSE(window.setGeometry({100, 50, 0, 0}));
    EXPECT_FALSE(window.setGeometry({100, 50, -5, -5}));
    EXPECT_FALSE(window.setGeometry({5000, 50, 300, 200}));
    EXPECT_EQ(window.stored(), (NodletRect{100, 50, 0, 300}));

    EXPECT_EQ(window.getGeometry(), (NodletRect{40, 60, 300, 200}));
    EXPECT_FALSE(window.isShown());

    // Without a display system every query fails.
    NodletGUI::setDisplayLocator(nullptr);
    EXPECT_FALSE(window.setGeometry({100, 50, 300, 200}));
    EXPECT_EQ(place({100, 50, 300, 200}), (Placement{-1, -1, true}));
}

class PanelModule : public Nodlet {
public:
    PanelModule()
    {
        declare("com.tarvik.PanelTest", getInstanceName());
        level = new Parameter(this, 0, "Level", 0.0, 0.0, 10.0, 0.1, 1, true, "dB", 1, Parameter::CurveLinear);
        hidden = new Parameter(this, 1, "Hidden", 0.0, 0.0, 1.0, 0.1, 1, false, "", 2, Parameter::CurveLinear);
        addParameter(level);
        addParameter(hidden);
    }
    void process() override {}
    void parameterChanged(int id, Parameter* p) override
    {
        changed.push_back(id);
        Nodlet::parameterChanged(id, p);
    }
    Parameter* level;
    Parameter* hidden;
    std::vector<int> changed;
};

class Learner : public ParameterUpdateCallback {
public:
    void parameterUpdated(Parameter* p) override { learned.push_back(p); }
    std::vector<Parameter*> learned;
};

class StatusWindow : public GUIContainer {
public:
    int getWidth() override { return 0; }
    int getHeight() override { return 0; }
    int getX() override { return 0; }
    int getY() override { return 0; }
    void OnIdle(double) override {}
    void setTitle(const std::string&) override {}
    void parameterChanged(int) override {}
    void updatePresetControls() override {}
    bool executeCommand(const std::string&, void*) override { return false; }
    WindowHandle* getParentWindow() const override { return nullptr; }
    void setStatusText(const std::string& text) override { status.push_back(text); }
    std::vector<std::string> status;
};

TEST(ContainedGUI, CommitTellsTheLearnTargetOnlyForVisibleParametersAndAlwaysTheModule)
{
    PanelModule module;
    ContainedGUI panel;
    Learner learner;
    panel.commitParameter(&module, nullptr);
    EXPECT_TRUE(module.changed.empty());

    panel.setParameterUpdateCallback(&learner);
    panel.commitParameter(&module, module.level);
    panel.commitParameter(&module, module.hidden);
    EXPECT_EQ(learner.learned, std::vector<Parameter*>{module.level});
    EXPECT_EQ(module.changed, (std::vector<int>{0, 1}));

    panel.setParameterUpdateCallback(nullptr);
    panel.commitParameter(&module, module.level);
    EXPECT_EQ(learner.learned.size(), 1u);
    EXPECT_FALSE(panel.handleCommand("choice_reset", "0"));
}

TEST(ContainedGUI, ControlPositionSetsTheValueAndTheStatusLine)
{
    PanelModule module;
    ContainedGUI panel;
    StatusWindow window;
    panel.setParameterFromControl(&module, module.level, &window, 0.5);
    double value = 0.0;
    module.level->getValue(value);
    EXPECT_DOUBLE_EQ(value, 5.0);
    std::string shown;
    module.formatValue(module.level, shown);
    EXPECT_EQ(window.status, std::vector<std::string>{"Level: " + shown});
    EXPECT_EQ(module.changed, std::vector<int>{0});

    panel.setParameterFromControl(&module, module.level, nullptr, 1.0);
    module.level->getValue(value);
    EXPECT_DOUBLE_EQ(value, 10.0);
    EXPECT_EQ(window.status.size(), 1u);
    EXPECT_EQ(module.changed.size(), 2u);
}

} // namespace
