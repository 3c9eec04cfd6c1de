#include "editor/canvas/CanvasTestSupport.h"
#include "engine/DSPAdapter.h"
#include "model/module/DataRecorder.h"
#include "model/registry/UnknownNodlet.h"
#include "model/sync/SyncSource.h"

#include <gtest/gtest.h>

namespace tarvik::test {
namespace {

class BodyTest : public SceneFixture {
protected:
    std::map<std::string, std::string> skinChanges() override
    {
        return {{"connector.in.spacing", "6"}, {"connector.out.spacing", "8"}};
    }
    std::vector<std::string> badgeTexts(Body* b)
    {
        std::vector<std::string> out;
        for (const BodyBadge& badge : b->badges())
            out.push_back(badge.text + "@" + std::to_string(badge.dy));
        return out;
    }
};

class SourceModule : public CanvasModule, public SyncSource {
public:
    SourceModule() : CanvasModule("Clock", "com.tarvik.test.Clock", 0, 1) {}
    std::string getSourceUID() const override { return uidRef(); }
};

class RecordingModule : public CanvasModule, public DataRecorder {
public:
    RecordingModule() : CanvasModule("Tape", "com.tarvik.test.Tape", 1, 0) {}
    bool isRecording() const override { return recording; }
    bool recording = false;
};

TEST_F(BodyTest, DuplexDeviceWithoutGeometryIsSplitAroundTheDropPoint)
{
    auto* device = module("default", 2, 2, "com.tarvik.AudioDuplex_0");
    Body* inputs = Body::create(scene.get(), device, {200.0f, 100.0f, 0.0f}, 100.0, 20.0);

    ASSERT_EQ(scene->getChildren().size(), 2u);
    auto* outputs = dynamic_cast<Body*>(scene->getChildren()[1]);
    ASSERT_NE(outputs, nullptr);
    EXPECT_EQ(inputs->part, 0);
    EXPECT_EQ(outputs->part, 1);
    EXPECT_FLOAT_EQ(inputs->position.y, 50.0f);
    EXPECT_FLOAT_EQ(outputs->position.y, 150.0f);
    EXPECT_FLOAT_EQ(outputs->position.x, 200.0f);
    const std::vector<NodletRect>& rects = device->getGeometries();
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0], (NodletRect{200.0f, 50.0f, 100.0f, 20.0f}));
    EXPECT_EQ(rects[1], (NodletRect{200.0f, 150.0f, 100.0f, 20.0f}));
    // The inputs body carries only the inputs, the outputs body the outputs.
    EXPECT_NE(pin(inputs, 0, 1), nullptr);
    EXPECT_EQ(pin(inputs, 1, 0), nullptr);
    EXPECT_NE(pin(outputs, 1, 1), nullptr);
    EXPECT_EQ(pin(outputs, 0, 0), nullptr);
}

TEST_F(BodyTest, AnAudioDevicesTwoBodiesSayWhichWayTheSoundGoes)
{
    auto* device = module("system", 2, 2, "AudioDuplex_0");
    auto* inputs = Body::create(scene.get(), device, {0.0f, 0.0f, 0.0f}, 100.0, 20.0);
    auto* outputs = dynamic_cast<Body*>(scene->getChildren()[1]);
    ASSERT_NE(outputs, nullptr);
    EXPECT_EQ(inputs->label(), "Output: system");  // the patch plays into it
    EXPECT_EQ(outputs->label(), "Input: system");
    // A wider name makes a wider body.
    auto* plain = body(module("system", 2, 2, "com.tarvik.Gain"));
    plain->layout();
    inputs->layout();
    EXPECT_GT(inputs->width, plain->width);
    EXPECT_EQ(plain->label(), "system");

    auto* osc = Body::create(scene.get(), module("OSC", 1, 1, "com.tarvik.OSCMIDI"), {0.0f, 0.0f, 0.0f}, 100.0, 20.0);
    EXPECT_EQ(osc->label(), "OSC");
    // A device of another machine, kept as a placeholder, still says so.
    auto* kept = add<UnknownNodlet>(*root, std::string("AudioDuplex_3"));
    EXPECT_EQ(Body::create(scene.get(), kept, {0.0f, 0.0f, 0.0f}, 100.0, 20.0)->label(), "Output: AudioDuplex_3");
}

TEST_F(BodyTest, WhichModulesAreSplitAndWhereAStoredRectangleGoes)
{
    struct Case {
        const char* type;
        bool split;
    } cases[] = {{"com.tarvik.SlaveDuplex", true}, {"com.tarvik.OSCMIDI", true}, {"com.tarvik.AudioInput_0", false},
                 {"com.tarvik.Gain", false}};
    for (const Case& c : cases)
        EXPECT_EQ(Body::isSplit(module("m", 1, 1, c.type)), c.split) << c.type;

    auto* device = module("dev", 1, 1, "com.tarvik.SlaveDuplex");
    device->setGeometry({30.0f, 40.0f, 120.0f, 60.0f}, 0);
    body(device);
    ASSERT_EQ(device->getGeometries().size(), 2u);
    EXPECT_FLOAT_EQ(device->getGeometry(0).y, -10.0f);
    EXPECT_FLOAT_EQ(device->getGeometry(1).y, 40.0f);
}

TEST_F(BodyTest, PinsStandOnTheUpperEdgeAndHangBelowTheLowerEdge)
{
    auto* m = module("Mixer", 2, 1);
    Body* b = body(m, 10.0f, 20.0f);
    Connector* in1 = pin(b, 0, 1);
    Connector* out0 = pin(b, 1, 0);
    ASSERT_TRUE(in1 && out0);
    EXPECT_FLOAT_EQ(in1->position.x, 10.0f + 12.0f);  // 2 x in.spacing 6
    EXPECT_FLOAT_EQ(in1->position.y, 40.0f);
    EXPECT_DOUBLE_EQ(in1->width, 6.0);
    EXPECT_FLOAT_EQ(out0->position.y, 12.0f);
    EXPECT_DOUBLE_EQ(out0->height, 8.0);
}

TEST_F(BodyTest, WidthComesFromThePinsOrTheName)
{
    // width = max(2 n_in in.spacing s, 2 n_out out.spacing s, 5 s + advance) + 5 s; 7 units a character.
    struct Case {
        const char* name;
        uint32_t in, out;
        double scale;
        double width;
    } cases[] = {
        {"ab", 3, 0, 1.0, 36 + 5},         // inputs win: 2*3*6
        {"ab", 0, 4, 1.0, 64 + 5},         // outputs win: 2*4*8
        {"Oscillator", 1, 1, 1.0, 75 + 5},  // the name wins: 5 + 70
        {"ab", 3, 0, 2.0, 72 + 10},        // everything doubles but the name
        {"", 0, 0, 1.0, 5 + 5},            // no pins: the name alone
    };
    for (const Case& c : cases) {
        scene->setScale(c.scale);
        Body* b = body(module(c.name, c.in, c.out));
        b->layout();
        EXPECT_DOUBLE_EQ(b->width, c.width) << c.name << " " << c.in << "/" << c.out << " x" << c.scale;
    }
}

TEST_F(BodyTest, BadgesShowSyncPolyphonyAdaptersAndRecording)
{
    auto* clock = add<SourceModule>(*root);
    clock->setFlags(Nodlet::FlagSyncSource | Nodlet::FlagSyncable);
    Body* clockBody = body(clock);
    auto* follower = module("Arp", 1, 1);
    follower->setFlags(Nodlet::FlagSyncable);
    Body* followerBody = body(follower);
    EXPECT_EQ(badgeTexts(followerBody), (std::vector<std::string>{"s@10"}));
    EXPECT_EQ(followerBody->badges()[0].colour, followerBody->inactiveBadgeColour);

    follower->setSyncSource(clock);
    std::string m = "m" + std::to_string(clock->getSourceNumber());
    EXPECT_EQ(badgeTexts(clockBody), (std::vector<std::string>{m + "@0", "s@10"}));
    EXPECT_EQ(badgeTexts(followerBody), (std::vector<std::string>{"s" + std::to_string(clock->getSourceNumber()) + "@10"}));
    EXPECT_EQ(followerBody->badges()[0].colour, followerBody->activeBadgeColour);

    auto* tape = add<RecordingModule>(*root);
    Body* tapeBody = body(tape);
    EXPECT_TRUE(tapeBody->badges().empty());
    tape->recording = true;
    EXPECT_EQ(badgeTexts(tapeBody), (std::vector<std::string>{"rec@18"}));
    follower->setSyncSource(nullptr);
}

TEST_F(BodyTest, DSPAdapterBadgeShowsTheRateFactorOrTheBlockSize)
{
    struct Case {
        bool resampling;
        double factor;
        const char* text;
    } cases[] = {{true, 0.5, "dsp(0.5000x)"}, {true, 4.0, "dsp(4x)"}, {true, 1.0, "dsp(1.0000x)"},
                 {false, 1.0, "dsp(1)"}};
    for (const Case& c : cases) {
        NodletGroup* inner = makeGroup(nullptr);
        std::string why;
        auto settings = DSPAdapter::makeInnerSettings(dsp, c.resampling, c.factor, why);
        ASSERT_TRUE(settings) << why;
        auto* adapter = new DSPAdapter(&context, inner, settings.get(), c.resampling, c.factor);
        adapter->init(&context, &dsp);
        root->addNodlet(adapter);
        Body* b = body(adapter);
        ASSERT_EQ(b->badges().size(), 1u) << c.text;
        EXPECT_EQ(b->badges()[0].text, c.text);
    }
}

TEST_F(BodyTest, CustomColourDarkensTheBottomByLuminanceUnlessTheSkinIsFlat)
{
    Body* b = body(module("Tone", 0, 1));
    b->setColour({1.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_TRUE(b->customColour);
    EXPECT_EQ(b->topColour, (RGBA{1.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_FLOAT_EQ(b->bottomColour[0], 0.299f);
    EXPECT_FLOAT_EQ(b->bottomColour[1], 0.0f);
    EXPECT_FLOAT_EQ(b->bottomColour[3], 1.0f);
    b->resetColour();
    EXPECT_FALSE(b->customColour);
    EXPECT_EQ(b->bottomColour, skinColour("body.color.bottom"));

    useSkin({{"body.color.bottom", "96,103,116,255"}});  // the same as the top
    b->setColour({0.5f, 0.5f, 1.0f, 1.0f});
    EXPECT_EQ(b->bottomColour, (RGBA{0.5f, 0.5f, 1.0f, 1.0f}));
}

TEST_F(BodyTest, SyncColourFollowsTheModulesCustomColour)
{
    auto* m = module("Tone", 0, 1);
    m->setCustomBodyColour(0.0f, 1.0f, 0.0f, 1.0f);
    Body* b = body(m);
    EXPECT_TRUE(b->customColour);  // taken at construction
    m->clearCustomBodyColour();
    b->syncColour();
    EXPECT_FALSE(b->customColour);
    m->setCustomBodyColour(0.0f, 0.0f, 1.0f, 1.0f);
    scene->syncColour();
    EXPECT_EQ(b->topColour, (RGBA{0.0f, 0.0f, 1.0f, 1.0f}));
}

TEST_F(BodyTest, HoverTextNamesTheTypeUnlessTheNameHasIt)
{
    EXPECT_EQ(Body::hoverText("Echo", "Delay"), "Echo ( Delay )");
    EXPECT_EQ(Body::hoverText("Delay 1", "Delay"), "Delay 1");
    EXPECT_EQ(Body::hoverText("Echo", ""), "Echo");

    auto* m = module("Echo", 1, 1);
    m->setTypeName("Delay");
    Body* b = body(m);
    b->setHover(true);
    b->setHover(false);
    EXPECT_EQ(status, (std::vector<std::string>{"Echo ( Delay )", ""}));
}

TEST_F(BodyTest, HitsIncludeTheBoundsAndBoxesMustOverlapStrictly)
{
    Body* b = body(module("Tone", 0, 0), 10.0f, 20.0f);
    b->width = 50.0;
    std::vector<GLObject*> found;
    b->hit(60, 40, found);  // upper-right corner
    EXPECT_EQ(found, (std::vector<GLObject*>{b}));
    found.clear();
    b->hit(61, 40, found);
    EXPECT_TRUE(found.empty());
    b->hitBox(0, 0, 10, 30, found);  // touches the left edge only
    EXPECT_TRUE(found.empty());
    b->hitBox(0, 0, 11, 30, found);
    EXPECT_EQ(found, (std::vector<GLObject*>{b}));
}

TEST_F(BodyTest, HitsAndSelectionReachThePinsFirst)
{
    Body* b = body(module("Tone", 1, 0), 0.0f, 0.0f);
    Connector* in = pin(b, 0, 0);
    std::vector<GLObject*> found;
    b->hitBox(-5, -5, 200, 200, found);
    EXPECT_EQ(found, (std::vector<GLObject*>{in, b}));

    in->setSelected(true);
    EXPECT_TRUE(b->selected);
    b->setSelected(false);
    EXPECT_FALSE(in->selected);
}

TEST_F(BodyTest, MovesAreWrittenToTheGeometryOfTheBodysPart)
{
    auto* m = module("Tone", 1, 1);
    m->setGeometry({10.0f, 20.0f, 120.0f, 60.0f}, 0);
    Body* b = body(m);
    Connector* in = pin(b, 0, 0);
    b->translate(5.0, -5.0, 0.0);
    EXPECT_EQ(m->getGeometry(0), (NodletRect{15.0f, 15.0f, 120.0f, 60.0f}));  // size kept
    EXPECT_FLOAT_EQ(in->position.x, 10.0f);  // pins stay
    b->moveTo({100.0f, 100.0f, 0.0f});
    EXPECT_EQ(m->getGeometry(0), (NodletRect{100.0f, 100.0f, 0.0f, 0.0f}));
    EXPECT_FLOAT_EQ(in->position.x, 95.0f);
    b->translateBy({1.0f, 2.0f, 0.0f});
    EXPECT_EQ(m->getGeometry(0), (NodletRect{101.0f, 102.0f, 0.0f, 0.0f}));
    b->setPosition(7.0, 8.0, 0.0);
    EXPECT_EQ(m->getGeometry(0), (NodletRect{7.0f, 8.0f, 0.0f, 0.0f}));

    auto* device = module("dev", 1, 1, "com.tarvik.AudioDuplex_0");
    body(device, 0.0f, 0.0f);
    auto* outputs = dynamic_cast<Body*>(scene->getChildren().back());
    outputs->setPosition(3.0, 4.0, 0.0);
    EXPECT_EQ(device->getGeometry(1), (NodletRect{3.0f, 4.0f, 0.0f, 0.0f}));
    EXPECT_FLOAT_EQ(device->getGeometry(0).y, -50.0f);
}

} // namespace
} // namespace tarvik::test
