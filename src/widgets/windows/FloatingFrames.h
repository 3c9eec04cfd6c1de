#pragma once
#include <functional>
#include <set>

class wxApp;
class wxFrame;

namespace tarvik {

// The tool frames that follow the application's activation: with
// "Application.floatOnparent" at 1 they stay above other windows while the
// application is active and drop back to the normal level (raised above
// the application's other windows when visible, without taking the
// activation from the program the user switched to) when it is not. Each tool
// window adds itself when built and leaves when destroyed. The set
// lives in the application object; until one is attached a set of this
// class's own is used.
//
// GUI thread only.
class FloatingFrames {
public:
    // Uses the set and follows the application's activation.
    static void attach(wxApp& app, std::set<wxFrame*>& frames);
    // Back to this class's own set; no activation is followed.
    static void detach();

    // A frame already present is not added again; a frame leaves by
    // itself when it is destroyed. Removing one never added changes
    // nothing.
    static void add(wxFrame* frame);
    static void remove(wxFrame* frame);
    static const std::set<wxFrame*>& frames();

    // active: the application became active (true) or resigned (false).
    static void setFloatingLevel(bool active);
    // After "Application.floatOnparent" changed: every frame of the set
    // that has a parent floats over it (the float-on-parent style) or no
    // longer does, at once, and takes the level the setting now asks for.
    static void followSetting();

    // What puts one frame above other windows (floating) or back, and
    // raises it among the normal windows (raise). Tests watch it; empty
    // restores the toolkit's.
    using LevelSetter = std::function<void(wxFrame* frame, bool floating, bool raise)>;
    static void setLevelSetter(LevelSetter setter);
};

} // namespace tarvik
