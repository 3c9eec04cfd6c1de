#pragma once
#include "modules/midi/players/ParticleSimulation.h"

#include <wx/glcanvas.h>

#include <cstdint>

typedef struct GLUquadric GLUquadric;

namespace tarvik {

class MIDIParticleArpegiator;

// The particle arpeggiator's scene in OpenGL: the ball, the floor and one
// point per living particle, coloured by its note's colour or by its
// height; a drag with any mouse button turns the scene (TrackballRotation).
// Each tick runs the simulation clock, which sets the module's notes.
// Closing the view releases every note it started. GUI thread only.
class MIDIParticleArpegiatorGLCanvas : public wxGLCanvas {
public:
    MIDIParticleArpegiatorGLCanvas(wxWindow* parent, MIDIParticleArpegiator& module);
    ~MIDIParticleArpegiatorGLCanvas() override;

    // One simulation tick at the host clock; repaints after a step.
    void tick();
    // The same at a given time in seconds (tests).
    void tickAt(double now);

    ParticleSimulation& simulation() { return simulation_; }
    const TrackballRotation& rotation() const { return rotation_; }
    // Frames drawn, and frames after which OpenGL reported an error.
    int framesDrawn() const { return frames_; }
    int glErrorFrames() const { return glErrors_; }
    bool hasContext() const { return context_ != nullptr; }

    static double hostSeconds();

private:
    void onSize(wxSizeEvent& event);
    void onPaint(wxPaintEvent& event);
    // Nothing: the frame covers it, and erasing first would flicker.
    void onEraseBackground(wxEraseEvent&) {}
    void onMouse(wxMouseEvent& event);
    void setUpGL();
    void draw();

    MIDIParticleArpegiator& module_;
    ParticleSimulation simulation_;
    TrackballRotation rotation_;
    wxGLContext* context_ = nullptr;
    bool contextTried_ = false;
    bool glSetUp_ = false;
    GLUquadric* quadric_ = nullptr;
    float fieldOfView_ = 45.0f;
    float cameraDistance_ = -7.0f;
    float lastMouseX_ = 0.0f, lastMouseY_ = 0.0f;
    int frames_ = 0;
    int glErrors_ = 0;

    wxDECLARE_EVENT_TABLE();
};

} // namespace tarvik
