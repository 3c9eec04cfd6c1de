/*
 * Draws the particle simulation with fixed-function OpenGL and drives its clock. A tick advances
 * the simulation and, when that reports a step, only queues a repaint; the paint handler makes the
 * context on first use, runs the one-time setup, draws the frame and swaps the buffers. Mouse
 * drags change the rotation that the next frame applies. GL calls need the context current first,
 * so setup and drawing are reached only from the paint handler.
 */
#include "widgets/timedmidi/MIDIParticleArpegiatorGLCanvas.h"

#include "model/tables/SharedTables.h"
#include "modules/midi/players/MIDIParticleArpegiator.h"
#include "util/Log.h"

#include <wx/dcclient.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <chrono>

namespace tarvik {

namespace {

// A free function because it runs while the wxGLCanvas base is being constructed, before the
// members exist. A display that refuses double-buffered RGBA with 16 depth bits gets the library's
// defaults instead.
wxGLAttributes particlePixelFormat()
{
    wxGLAttributes attributes;
    attributes.PlatformDefaults().RGBA().DoubleBuffer().Depth(16).EndList();
    if (wxGLCanvas::IsDisplaySupported(attributes))
        return attributes;
    wxGLAttributes fallback;
    fallback.PlatformDefaults().Defaults().EndList();
    return fallback;
}

} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(MIDIParticleArpegiatorGLCanvas, wxGLCanvas)
    EVT_SIZE(MIDIParticleArpegiatorGLCanvas::onSize)
    EVT_PAINT(MIDIParticleArpegiatorGLCanvas::onPaint)
    EVT_ERASE_BACKGROUND(MIDIParticleArpegiatorGLCanvas::onEraseBackground)
    EVT_MOUSE_EVENTS(MIDIParticleArpegiatorGLCanvas::onMouse)
wxEND_EVENT_TABLE()
// clang-format on

MIDIParticleArpegiatorGLCanvas::MIDIParticleArpegiatorGLCanvas(wxWindow* parent, MIDIParticleArpegiator& module)
    : wxGLCanvas(parent, particlePixelFormat(), -2000, wxDefaultPosition, wxSize(300, 300), 0,
                 "MidiParticleArpegiatorGLCanvas"),
      module_(module), simulation_(module, hostSeconds())
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
}

MIDIParticleArpegiatorGLCanvas::~MIDIParticleArpegiatorGLCanvas()
{
    // The notes of particles still bouncing end with the view.
    module_.releaseAll();
    // The quadric goes while its context still exists and is current. Both pointers are null if
    // the view was never painted.
    if (context_ && quadric_) {
        SetCurrent(*context_);
        gluDeleteQuadric(quadric_);
    }
    delete context_;
}

double MIDIParticleArpegiatorGLCanvas::hostSeconds()
{
    // The steady clock never runs backwards, so a change of the system time cannot disturb the
    // steps.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void MIDIParticleArpegiatorGLCanvas::tick()
{
    tickAt(hostSeconds());
}

void MIDIParticleArpegiatorGLCanvas::tickAt(double now)
{
    if (simulation_.tick(now))
        Refresh(false);
}

void MIDIParticleArpegiatorGLCanvas::onSize(wxSizeEvent& event)
{
    const wxSize size = GetClientSize();
    if (context_ && IsShownOnScreen() && SetCurrent(*context_))
        glViewport(0, 0, size.x, size.y);
    event.Skip();
}

void MIDIParticleArpegiatorGLCanvas::setUpGL()
{
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_DITHER);
    glShadeModel(GL_SMOOTH);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_FASTEST);
    glHint(GL_POLYGON_SMOOTH_HINT, GL_FASTEST);
    // A fourth coordinate of 0 makes each light directional, here from the upper left and the
    // upper right. The positions are fixed under the modelview matrix in force at this call, still
    // the identity, so the lights stay put while the scene turns.
    const GLfloat position0[] = {-50.0f, 50.0f, 0.0f, 0.0f};
    const GLfloat diffuse0[] = {0.6f, 0.6f, 0.6f, 1.0f};
    const GLfloat position1[] = {50.0f, 50.0f, 0.0f, 0.0f};
    const GLfloat diffuse1[] = {0.4f, 0.4f, 1.0f, 1.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, position0);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse0);
    glLightfv(GL_LIGHT1, GL_POSITION, position1);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, diffuse1);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHT1);
    glEnable(GL_LIGHTING);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    quadric_ = gluNewQuadric();
    const wxSize size = GetClientSize();
    glViewport(0, 0, size.x, size.y);
    glSetUp_ = true;
}

void MIDIParticleArpegiatorGLCanvas::draw()
{
    const ParticleSimulation::Settings& settings = simulation_.settings();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(fieldOfView_, 1.0, 1.0, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    glPointSize(GLfloat(settings.pointSize > 0 ? settings.pointSize : 1));
    glEnable(GL_POINT_SMOOTH);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHT0);

    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Vertices are rotated first and then moved 7 units from the eye, so the scene turns about its
    // own origin. The reverse order would swing it around the viewer.
    glTranslatef(0.0f, 0.0f, cameraDistance_);
    GLfloat m[16];
    rotation_.matrix(m);
    glMultMatrixf(m);

    glEnable(GL_LIGHTING);
    if (settings.showBalls && quadric_) {
        const ParticleSimulation::Ball& ball = simulation_.ball();
        glPushMatrix();
        glTranslatef(ball.x, ball.y, ball.z);
        glColor3f(0.0f, 1.0f, 0.5f);
        gluQuadricDrawStyle(quadric_, GLU_FILL);
        gluQuadricNormals(quadric_, GLU_SMOOTH);
        gluSphere(quadric_, ball.radius, 16, 16);
        glPopMatrix();
    }

    // The floor and points carry no normals, so they are drawn unlit in their plain colours.
    glDisable(GL_LIGHTING);
    glColor3f(0.0f, 0.5f, 1.0f);
    glBegin(GL_QUADS);
    glVertex3f(-2.0f, 0.0f, -2.0f);
    glVertex3f(-2.0f, 0.0f, 2.0f);
    glVertex3f(2.0f, 0.0f, 2.0f);
    glVertex3f(2.0f, 0.0f, -2.0f);
    glEnd();

    glBegin(GL_POINTS);
    const auto& particles = simulation_.particles();
    for (int i = 0; i < settings.count; ++i) {
        const ParticleSimulation::Particle& p = particles[size_t(i)];
        if (!p.alive)
            continue;
        if (settings.spectrumColours) {
            const float* c = SharedTables::noteColours[i];
            glColor3f(c[0], c[1], c[2]);
        } else {
            uint8_t r = 0, g = 0, b = 0;
            ParticleSimulation::heightColour(p.y, r, g, b);
            glColor3ub(r, g, b);
        }
        glVertex3f(p.x, p.y, p.z);
    }
    glEnd();
    glFlush();
}

void MIDIParticleArpegiatorGLCanvas::onPaint(wxPaintEvent&)
{
    // Needed even when the handler returns early: without it some platforms keep sending paint
    // events for the same area.
    wxPaintDC dc(this);
    if (!contextTried_) {
        // Set before the attempt, so that a failure is logged once and not retried on every paint.
        contextTried_ = true;
        // The drawing uses glBegin and the matrix stack, which a core profile lacks, so a
        // compatibility context is asked for before the default one.
        wxGLContextAttrs compatibility;
        compatibility.PlatformDefaults().CompatibilityProfile().EndList();
        context_ = new wxGLContext(this, nullptr, &compatibility);
        if (!context_->IsOK()) {
            delete context_;
            context_ = new wxGLContext(this);
            if (!context_->IsOK()) {
                delete context_;
                context_ = nullptr;
                Log::error("particle view: no OpenGL context could be made");
            }
        }
    }
    if (!context_ || !IsShownOnScreen() || !SetCurrent(*context_))
        return;
    if (!glSetUp_)
        setUpGL();
    draw();
    SwapBuffers();
    ++frames_;
    // Several error flags can be pending, and glGetError hands them over one by one. Draining them
    // keeps this frame's errors out of the next frame's count, and a frame adds at most 1.
    if (glGetError() != GL_NO_ERROR) {
        ++glErrors_;
        while (glGetError() != GL_NO_ERROR) {
        }
    }
}

void MIDIParticleArpegiatorGLCanvas::onMouse(wxMouseEvent& event)
{
    const float x = float(event.GetX()), y = float(event.GetY());
    if (event.GetEventType() == wxEVT_MOTION && event.ButtonIsDown(wxMOUSE_BTN_ANY)) {
        const wxSize size = GetClientSize();
        rotation_.drag(float(size.x), float(size.y), lastMouseX_, lastMouseY_, x, y);
        Refresh(false);
    }
    // Updated on plain moves as well, so a drag starts from the pointer's current place and does
    // not jump.
    lastMouseX_ = x;
    lastMouseY_ = y;
    event.Skip();
}

} // namespace tarvik
