/*
 * Puts modules with bodies of known place, size or colour on the scene, submits an alignment or
 * colour command for them, and checks the result and its undo. Alignment is checked in two places
 * that have to agree, the body's position and the module's stored geometry, with one expected
 * position per body in a table. The colour tests mix modules with and without a custom colour,
 * since an undo must take the colour off the first kind and give the second kind its own back.
 * Selections also carry a pin, which the commands have to pass over.
 */
#include "editor/commands/modules/AlignCommand.h"
#include "editor/commands/modules/ChangeColourCommand.h"
#include "editor/commands/CommandTestSupport.h"
#include "editor/commands/modules/ResetColourCommand.h"

namespace tarvik::test {
namespace {

struct AlignCase {
    const char* name;
    int32_t mode;
    std::vector<std::array<float, 4>> bodies;  // x, y, w, h
    std::vector<std::pair<float, float>> expected;
};

// GoogleTest finds this by argument lookup and prints the case's name in place of its raw bytes.
void PrintTo(const AlignCase& c, std::ostream* out)
{
    *out << c.name;
}

class AlignCommandTest : public CommandFixture, public ::testing::WithParamInterface<AlignCase> {
protected:
    // Appends to modules in the order of rects, so one index serves bodies, modules and expected
    // positions. Sizes are set again after creation and the layout request is dropped, because the
    // expected positions are worked out from exactly these widths and heights.
    std::vector<GLObject*> place(const std::vector<std::array<float, 4>>& rects, std::vector<Nodlet*>& modules)
    {
        std::vector<GLObject*> selection;
        for (const auto& r : rects) {
            Nodlet* m = make("com.tarvik.Gain", root, r[0], r[1]);
            Body* body = Body::create(canvas->scene.get(), m, Vec3f{r[0], r[1], 0.0f}, r[2], r[3]);
            body->width = r[2];
            body->height = r[3];
            body->needsLayout = false;
            modules.push_back(m);
            selection.push_back(body);
        }
        return selection;
    }
};

TEST_P(AlignCommandTest, MovesBodiesPinsAndGeometryAndUndoPutsThemBack)
{
    LogCapture quiet;
    const AlignCase& c = GetParam();
    std::vector<Nodlet*> modules;
    std::vector<GLObject*> selection = place(c.bodies, modules);
    // Guards the front() below, which is undefined on an empty list.
    ASSERT_FALSE(selection.front()->getChildren().empty());
    GLObject* pin = selection.front()->getChildren().front();
    // The pin's distance from its body, to be the same after the move. In the Right case the first
    // body goes from 10 to 80, so its pin has to move by 70 too.
    const float pinDx = pin->position.x - selection.front()->position.x;
    selection.push_back(pin);  // not a body: ignored
    // Making the modules may have marked the patch; cleared here, the 1 after the submit can only
    // come from the command.
    instance->setModifiedFlag(0);
    const std::string before = patchText();
    ASSERT_TRUE(history->submit(new AlignCommand(selection, instance.get(), c.mode)));
    EXPECT_EQ(instance->getModifiedFlag(), 1);
    // Counts modules and not the selection, which has the pin as an extra last element.
    for (size_t i = 0; i < modules.size(); ++i) {
        SCOPED_TRACE(i);
        Body* body = bodyOf(modules[i]);
        EXPECT_FLOAT_EQ(body->position.x, c.expected[i].first);
        EXPECT_FLOAT_EQ(body->position.y, c.expected[i].second);
        EXPECT_FLOAT_EQ(modules[i]->getGeometry(0).x, c.expected[i].first);
        EXPECT_FLOAT_EQ(modules[i]->getGeometry(0).y, c.expected[i].second);
    }
    // The pins went with their body.
    EXPECT_FLOAT_EQ(pin->position.x - selection.front()->position.x, pinDx);
    ASSERT_TRUE(history->undo());
    EXPECT_EQ(patchText(), before);
    EXPECT_EQ(instance->getModifiedFlag(), 0);
    for (size_t i = 0; i < modules.size(); ++i)
        EXPECT_FLOAT_EQ(bodyOf(modules[i])->position.x, c.bodies[i][0]);
}

// Expected positions keep the order of the bodies given, whatever order the command works in.
// Right: the furthest right edge is 100 + 30 = 130, so the body of width 50 goes to 80.
// CenterVertically: the bodies span 0 to 130, the middle is 65, and widths 50 and 30 give 40 and
// 50. DistributeHorizontally: the leftmost, 30.2, becomes 30, the next starts at 30 + 60 + 20 =
// 110 and the last at 110 + 40 + 20 = 170, a gap of 20 after each width.
INSTANTIATE_TEST_SUITE_P(
    Modes, AlignCommandTest,
    ::testing::Values(
        AlignCase{"Left", AlignCommand::Left, {{10, 0, 50, 20}, {40, 30, 50, 20}, {70, 60, 50, 20}},
                  {{10, 0}, {10, 30}, {10, 60}}},
        AlignCase{"Right", AlignCommand::Right, {{10, 0, 50, 20}, {100, 40, 30, 20}}, {{80, 0}, {100, 40}}},
        AlignCase{"Top", AlignCommand::Top, {{0, -50, 50, 20}, {100, -10, 30, 20}}, {{0, -10}, {100, -10}}},
        AlignCase{"Bottom", AlignCommand::Bottom, {{0, 5, 50, 20}, {100, 40, 30, 20}}, {{0, 5}, {100, 5}}},
        AlignCase{"CenterHorizontally", AlignCommand::CenterHorizontally, {{0, 0, 50, 20}, {100, 40, 30, 40}},
                  {{0, 40}, {100, 40}}},
        AlignCase{"CenterVertically", AlignCommand::CenterVertically, {{0, 0, 50, 20}, {100, 40, 30, 20}},
                  {{40, 0}, {50, 40}}},
        AlignCase{"DistributeHorizontally", AlignCommand::DistributeHorizontally,
                  {{100.7f, 0, 40, 20}, {30.2f, 10, 60, 20}, {300, 20, 10, 20}}, {{110, 0}, {30, 10}, {170, 20}}},
        AlignCase{"DistributeVertically", AlignCommand::DistributeVertically, {{0, 200, 50, 30}, {40, 5, 50, 20}},
                  {{0, 75}, {40, 5}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AlignCommandMenuTest, MenuIdsGiveTheirModes)
{
    // The last two ids lie outside 60021 to 60028 and fall back to Left.
    const std::pair<int, int32_t> table[] = {{60021, AlignCommand::Left},
                                             {60022, AlignCommand::Right},
                                             {60023, AlignCommand::Top},
                                             {60024, AlignCommand::Bottom},
                                             {60025, AlignCommand::CenterHorizontally},
                                             {60026, AlignCommand::CenterVertically},
                                             {60027, AlignCommand::DistributeHorizontally},
                                             {60028, AlignCommand::DistributeVertically},
                                             {60029, AlignCommand::Left},
                                             {0, AlignCommand::Left}};
    for (const auto& [id, mode] : table)
        EXPECT_EQ(AlignCommand::modeOfMenuId(id), mode) << id;
}

// A plain TEST_F on the parameterised fixture, for the sake of place(): GetParam() must not be
// called here, as there is no parameter.
TEST_F(AlignCommandTest, EmptySelectionEntersHistoryAndADeletedModuleIsSkipped)
{
    LogCapture quiet;
    ASSERT_TRUE(history->submit(new AlignCommand({}, instance.get(), AlignCommand::Left)));
    EXPECT_TRUE(history->canUndo());

    std::vector<Nodlet*> modules;
    std::vector<GLObject*> selection = place({{10, 0, 50, 20}, {90, 0, 50, 20}}, modules);
    ASSERT_TRUE(history->submit(new AlignCommand(selection, instance.get(), AlignCommand::Right)));
    EXPECT_FLOAT_EQ(bodyOf(modules[0])->position.x, 90.0f);
    // The body goes first, since bodyOf() needs the module to find it.
    delete canvas->scene->removeChild(bodyOf(modules[1]));
    delete root->removeNodlet(modules[1]->getUID(), true, true);
    // Undoes the second command, one of whose modules is gone: it still succeeds and puts the
    // other back at 10.
    ASSERT_TRUE(history->undo());
    EXPECT_FLOAT_EQ(bodyOf(modules[0])->position.x, 10.0f);
}

class ColourCommandTest : public CommandFixture {
protected:
    Nodlet* module(float x)
    {
        Nodlet* m = make("com.tarvik.Gain", root, x, 0);
        Body::create(canvas->scene.get(), m, Vec3f{x, 0.0f, 0.0f}, 100.0, 20.0);
        return m;
    }
    // Copies the four floats out of the module, so a result can be compared by value after the
    // colour changes.
    static ColourFloats colourOf(Nodlet* m)
    {
        const float* c = m->getCustomBodyColour();
        return {c[0], c[1], c[2], c[3]};
    }
};

TEST_F(ColourCommandTest, ChangeUndoGivesBackThePreviousCustomColourAndMarksModified)
{
    LogCapture quiet;
    Nodlet* plain = module(0);
    Nodlet* custom = module(200);
    custom->setCustomBodyColour(0.1f, 0.2f, 0.3f, 1.0f);
    instance->setModifiedFlag(0);
    const std::string before = patchText();
    std::vector<GLObject*> selection{bodyOf(plain), bodyOf(custom), bodyOf(custom)->getChildren().front()};
    // Bytes become fractions of 255: 255 gives 1, 0 gives 0 and 51 gives 0.2.
    ASSERT_TRUE(history->submit(new ChangeColourCommand(selection, instance.get(), wxColour(255, 0, 51, 255))));
    EXPECT_EQ(instance->getModifiedFlag(), 1);
    for (Nodlet* m : {plain, custom}) {
        ASSERT_TRUE(m->hasCustomBodyColour());
        const ColourFloats c = colourOf(m);
        EXPECT_FLOAT_EQ(c[0], 1.0f);
        EXPECT_FLOAT_EQ(c[1], 0.0f);
        EXPECT_NEAR(c[2], 0.2f, 1e-6);
        EXPECT_FLOAT_EQ(c[3], 1.0f);
        EXPECT_TRUE(bodyOf(m)->customColour);
    }
    ASSERT_TRUE(history->undo());
    EXPECT_FALSE(plain->hasCustomBodyColour());
    EXPECT_FALSE(bodyOf(plain)->customColour);
    ASSERT_TRUE(custom->hasCustomBodyColour());
    // Compared exactly, so the old colour has to be kept as floats: 0.1 is 25.5 of 255 and would
    // not survive being stored as a byte.
    EXPECT_EQ(colourOf(custom), (ColourFloats{0.1f, 0.2f, 0.3f, 1.0f}));
    EXPECT_EQ(patchText(), before);
    EXPECT_EQ(instance->getModifiedFlag(), 0);
    // Redo and undo again: the colour recorded by the first Do comes back.
    ASSERT_TRUE(history->redo());
    ASSERT_TRUE(history->undo());
    EXPECT_EQ(colourOf(custom), (ColourFloats{0.1f, 0.2f, 0.3f, 1.0f}));
}

TEST_F(ColourCommandTest, ResetRecordsOnlyCustomColoursAndGivesThemBack)
{
    LogCapture quiet;
    Nodlet* plain = module(0);
    Nodlet* custom = module(200);
    custom->setCustomBodyColour(0.5f, 0.25f, 0.0f, 1.0f);
    ASSERT_TRUE(history->submit(new ResetColourCommand({bodyOf(plain), bodyOf(custom)}, instance.get())));
    EXPECT_FALSE(custom->hasCustomBodyColour());
    EXPECT_EQ(instance->getModifiedFlag(), 1);
    // Each round ends reset, ready for the next undo; the second round shows that a redo leaves
    // the recorded colours usable.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(history->undo());
        EXPECT_FALSE(plain->hasCustomBodyColour());
        ASSERT_TRUE(custom->hasCustomBodyColour());
        EXPECT_EQ(colourOf(custom), (ColourFloats{0.5f, 0.25f, 0.0f, 1.0f}));
        EXPECT_TRUE(bodyOf(custom)->customColour);
        ASSERT_TRUE(history->redo());
        EXPECT_FALSE(bodyOf(custom)->customColour);
    }
}

} // namespace
} // namespace tarvik::test
