/*
 * Drives the press and release logic of a button without a window. Each event returns an Action
 * that tells the caller what to do: capture or release the mouse, send a command, pop up a menu.
 * The state itself keeps only the face and the latch. A caller reports back through afterCommand()
 * or afterMenu() once the command handler or the menu is done.
 */
#include "widgets/buttons/PButtonState.h"

#include <gtest/gtest.h>

using namespace tarvik;

namespace {

TEST(PButtonState, PlainClickSendsOneCommandAndReturnsUp)
{
    PButtonState b(false);
    PButtonState::Action down = b.press(false);
    EXPECT_TRUE(down.captureMouse);
    EXPECT_FALSE(down.sendCommand);
    EXPECT_EQ(b.face(), PButtonState::Down);
    EXPECT_TRUE(b.toggled());
    EXPECT_TRUE(b.showsDownFace());

    // The arguments are: pointer inside the button, capture held, modifier bits. The bits come
    // back as commandExtra.
    PButtonState::Action up = b.release(true, true, 0);
    EXPECT_TRUE(up.releaseCapture);
    EXPECT_TRUE(up.sendCommand);
    EXPECT_EQ(up.commandValue, 0);
    EXPECT_EQ(up.commandExtra, 0);
    EXPECT_EQ(b.face(), PButtonState::Up);
    EXPECT_FALSE(b.toggled());
    EXPECT_FALSE(b.showsDownFace());
}

TEST(PButtonState, DragOutAndReleaseSendsNothing)
{
    PButtonState plain(false);
    plain.press(false);
    PButtonState::Action up = plain.release(false, true, 0);
    EXPECT_FALSE(up.sendCommand);
    EXPECT_TRUE(up.releaseCapture);
    EXPECT_EQ(plain.face(), PButtonState::Up);
    EXPECT_FALSE(plain.toggled());

    PButtonState latching(true);
    latching.press(false);
    latching.release(true, true, 0);
    ASSERT_TRUE(latching.toggled());
    // Pressing a latched button leaves the latch alone until the release, so dragging out has
    // nothing to undo and the face returns to Down.
    latching.press(false);
    EXPECT_FALSE(latching.release(false, true, 0).sendCommand);
    EXPECT_TRUE(latching.toggled());
    EXPECT_EQ(latching.face(), PButtonState::Down);
}

TEST(PButtonState, ToggleModeFlipsOnEachClickAndShowsDownWhileHeld)
{
    PButtonState b(true);
    for (bool expected : {true, false}) {
        b.press(false);
        EXPECT_TRUE(b.showsDownFace());
        // While held, toggled() still gives the old value; only the release inside flips it. In
        // the first round it is false here and true after release().
        EXPECT_EQ(b.toggled(), !expected);
        PButtonState::Action up = b.release(true, true, 0);
        EXPECT_TRUE(up.sendCommand);
        // The value is 0 for latching and for unlatching alike, so the new state has to be read
        // from toggled().
        EXPECT_EQ(up.commandValue, 0);
        EXPECT_EQ(b.toggled(), expected);
        EXPECT_EQ(b.face(), expected ? PButtonState::Down : PButtonState::Up);
    }
}

TEST(PButtonState, ReleaseWithoutCaptureAndDisabledButtonsAreIgnored)
{
    PButtonState b(false);
    PButtonState::Action stray = b.release(true, false, 0);
    EXPECT_FALSE(stray.sendCommand);
    EXPECT_FALSE(stray.repaint);

    b.setEnabled(false, false);
    EXPECT_EQ(b.face(), PButtonState::Disabled);
    EXPECT_TRUE(b.showsDisabledFace());
    // Disabled looks unpressed unless latched down.
    EXPECT_FALSE(b.showsDownFace());
    b.setToggled(true);
    EXPECT_TRUE(b.showsDownFace());
    b.setToggled(false);
    EXPECT_FALSE(b.press(false).captureMouse);
    EXPECT_FALSE(b.release(true, true, 0).sendCommand);
    EXPECT_FALSE(b.pressed());

    b.setToggled(true);
    // The latch set while disabled survives, and enabling derives the face from it: Down, not Up.
    b.setEnabled(true, false);
    EXPECT_EQ(b.face(), PButtonState::Down);
}

TEST(PButtonState, NotifyOnPressSendsOneOnPressAndZeroOnRelease)
{
    PButtonState b(false);
    b.setNotifyOnPress(true);
    PButtonState::Action down = b.press(false);
    EXPECT_TRUE(down.sendCommand);
    EXPECT_EQ(down.commandValue, 1);
    PButtonState::Action up = b.release(true, true, 0);
    EXPECT_EQ(up.commandValue, 0);
    // A second press while the capture is still held (a double click) does
    // not capture again.
    EXPECT_FALSE(b.press(true).captureMouse);
}

TEST(PButtonState, ModifierBitsAndHandlerThatDisablesTheButton)
{
    EXPECT_EQ(PButtonState::modifierBits(false, false, false, true), 4);
    // The third argument adds 2 and the fourth adds 4, giving 6. The first adds nothing to the 1
    // of the second.
    EXPECT_EQ(PButtonState::modifierBits(false, false, true, true), 6);
    EXPECT_EQ(PButtonState::modifierBits(false, true, false, false), 1);
    EXPECT_EQ(PButtonState::modifierBits(true, true, false, false), 1);

    PButtonState b(false);
    b.press(false);
    EXPECT_EQ(b.release(true, true, 4).commandExtra, 4);
    // Reports after the command that the button is no longer enabled, so the face ends as Disabled
    // instead of the Up that release() would leave.
    b.afterCommand(false);
    EXPECT_EQ(b.face(), PButtonState::Disabled);
}

TEST(PButtonState, ToggleFromCodeReleasesTheCaptureSoTheReleaseIsIgnored)
{
    PButtonState b(true);
    b.press(false);
    b.release(true, true, 0);
    ASSERT_TRUE(b.toggled());
    b.press(false);
    // The latch flips at once, in the middle of a press. The capture has to go with it: a release
    // that still counted would flip the latch back to true.
    PButtonState::Action toggled = b.toggle(true);
    EXPECT_TRUE(toggled.releaseCapture);
    EXPECT_FALSE(toggled.sendCommand);
    EXPECT_FALSE(b.toggled());
    EXPECT_FALSE(b.release(true, false, 0).sendCommand);
    EXPECT_FALSE(b.toggled());
}

TEST(PButtonState, PullUpPopsItsMenuOnlyWhenReleasedInsideWithAMenu)
{
    PButtonState b(false);
    b.press(false);
    EXPECT_TRUE(b.showsDownFace());
    // The arguments are: pointer inside, capture held, menu present. With no menu the button just
    // comes up again, and no command stands in for it.
    PButtonState::Action noMenu = b.releasePullUp(true, true, false);
    EXPECT_FALSE(noMenu.popUpMenu);
    EXPECT_FALSE(noMenu.sendCommand);
    EXPECT_EQ(b.face(), PButtonState::Up);

    b.press(false);
    EXPECT_FALSE(b.releasePullUp(false, true, true).popUpMenu);
    b.press(false);
    EXPECT_TRUE(b.releasePullUp(true, true, true).popUpMenu);
    b.afterMenu(true);
    EXPECT_EQ(b.face(), PButtonState::Up);
    EXPECT_FALSE(b.toggled());
}

} // namespace
