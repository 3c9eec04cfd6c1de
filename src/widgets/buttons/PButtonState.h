#pragma once

namespace tarvik {

// The state machine of the owner-drawn buttons (PButton and its subclasses):
// which face a button shows, whether it is toggled, and what each mouse event
// makes the button do. The toolkit class only carries the actions out (mouse
// capture, the click command, repaints), so the rules are tested without a
// display. GUI thread.
class PButtonState {
public:
    enum FaceState { Up = 0, Down = 2, Disabled = 3 };

    // What the button does after an event, in this order: take or release
    // the mouse capture, send its click command (value, extra), pop up its
    // menu (pull-up buttons), repaint.
    struct Action {
        bool captureMouse = false;
        bool releaseCapture = false;
        bool sendCommand = false;
        int commandValue = 0;
        long commandExtra = 0;
        bool popUpMenu = false;
        bool repaint = true;
    };

    explicit PButtonState(bool toggleMode);

    // The extra value of a click from the modifiers held at the release:
    // 1 for Alt or Ctrl (the Command key), 2 for Meta (the Control key of
    // the original platform), 4 for Shift.
    static long modifierBits(bool alt, bool ctrl, bool meta, bool shift);

    // Left press or double click. holdsCapture: the button already holds the
    // mouse capture.
    Action press(bool holdsCapture);
    // Left release at a point inside (or outside) the button.
    Action release(bool inside, bool holdsCapture, long modifiers);
    // Left release of a pull-up button: pops its menu up when released inside
    // with a menu set; never sends a command.
    Action releasePullUp(bool inside, bool holdsCapture, bool hasMenu);
    // Right button events: repaint only.
    Action other() const { return Action{}; }
    // After a click command has been handled: a button that was disabled by
    // the handler shows the disabled face.
    void afterCommand(bool enabledNow);
    // Called when the pull-up menu has closed.
    void afterMenu(bool enabledNow);
    // The toolkit took the capture away (a menu or another window grabbed
    // the mouse): the press is over without a click.
    void captureLost();

    // Shows a state change that did not come from a click; sends nothing.
    Action toggle(bool holdsCapture);
    Action setEnabled(bool on, bool holdsCapture);

    // The skin's down face is painted while the mouse is pressed and in the
    // Down state; a disabled button keeps the face of its latched state
    // (down only when toggled), so it never looks pressed.
    bool showsDownFace() const { return face_ == Down || (face_ == Disabled && toggled_) || pressed_; }
    // A disabled button draws its label greyed on that face.
    bool showsDisabledFace() const { return face_ == Disabled; }

    FaceState face() const { return face_; }
    bool toggled() const { return toggled_; }
    bool pressed() const { return pressed_; }
    bool enabled() const { return enabled_; }
    bool toggleMode() const { return toggleMode_; }
    bool notifyOnPress() const { return notifyOnPress_; }

    // Owners set these directly and repaint.
    void setFace(FaceState face) { face_ = face; }
    void setToggled(bool toggled) { toggled_ = toggled; }
    void setNotifyOnPress(bool notify) { notifyOnPress_ = notify; }

private:
    bool toggled_ = false;
    bool pressed_ = false;
    bool enabled_ = true;
    bool toggleMode_;
    bool notifyOnPress_ = false;
    FaceState face_ = Up;
};

} // namespace tarvik
