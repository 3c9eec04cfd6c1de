#pragma once
#include <string>

namespace tarvik {

// What a scene asks of the window that shows it. The scene is made with its
// host and keeps it for its lifetime: the patch canvas in the program, a
// canvas of their own in tests and benchmarks.
//
// GUI thread only.
class SceneHost {
public:
    virtual ~SceneHost() = default;
    // A hover text of a body, pin or cable (empty: the pointer left it),
    // for the main window's status line.
    virtual void showSceneStatus(const std::string& text) = 0;
    // The shown group's pin renaming prompt: true with the new name on OK.
    virtual bool askPinName(const std::string& current, std::string& name) = 0;
};

} // namespace tarvik
