#include "editor/commands/CommandRoundTripCases.h"

namespace tarvik::test {
namespace {

// Every command: the patch saved before Do equals the patch after Undo, and
// Redo gives again the patch of the first Do, byte for byte.
class CommandRoundTripTest : public CommandFixture, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(CommandRoundTripTest, UndoRestoresAndRedoRepeatsThePatch)
{
    LogCapture quiet;
    wxCommand* command = GetParam().make(*this);
    ASSERT_NE(command, nullptr);
    const std::string before = patchText();
    ASSERT_TRUE(history->submit(command));
    const std::string done = patchText();
    if (GetParam().changes) {
        EXPECT_NE(done, before);
    }
    ASSERT_TRUE(history->undo());
    EXPECT_EQ(patchText(), before);
    ASSERT_TRUE(history->redo());
    EXPECT_EQ(patchText(), done);
    ASSERT_TRUE(history->undo());
    EXPECT_EQ(patchText(), before);
}

// A command whose group was deleted after it was made does nothing.
TEST_P(CommandRoundTripTest, StaleGroupMakesDoAndUndoFail)
{
    if (!GetParam().inGroup)
        GTEST_SKIP() << "not made for a group";
    LogCapture quiet;
    NodletGroup* inner = makeInner();
    canvas->showGroup(inner);
    wxCommand* command = GetParam().make(*this, inner);
    ASSERT_NE(command, nullptr);
    std::unique_ptr<wxCommand> owned(command);
    delete root->removeNodlet(inner->getUID(), true, true);
    canvas->showGroup(root);
    const std::string before = patchText();
    EXPECT_FALSE(command->Do());
    EXPECT_FALSE(command->Undo());
    EXPECT_EQ(patchText(), before);
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandRoundTripTest, ::testing::ValuesIn(roundTripCases()),
                         [](const auto& info) { return info.param.name; });

} // namespace
} // namespace tarvik::test
