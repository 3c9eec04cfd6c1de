#pragma once
#include <array>
#include <cstdint>

namespace tarvik {

class MIDIParticleArpegiator;

// The particle arpeggiator's scene: up to 128 particles, particle i playing
// note i, fall from a ledge (at (0, 2, 0)) or shoot from a fountain under
// gravity, bounce off the floor y = 0 (and a ball when shown) and rest when
// slow and low. A particle's note starts (velocity 127) when it crosses the
// floor and ends when it comes to rest. The scene advances in steps of at
// least 1/24 s; a step emits floor(step x flow) particles, reusing them in
// turn from an emission cursor. Random draws come from the real-time random
// source (RealtimeRandom, injectable). No allocation.
//
// Threads: one thread (the window's GUI thread); the notes it sets are the
// module's atomic targets.
class ParticleSimulation {
public:
    static constexpr int kParticles = 128;
    static constexpr double kPeriod = 1.0 / 24.0;

    struct Particle {
        int32_t note = 0;
        float x = 0, y = 0, z = 0;
        float px = 0, py = 0, pz = 0;
        float vx = 0, vy = 0, vz = 0;
        float damping = 0;
        bool alive = false;
    };
    struct Ball {
        float x, y, z, radius;
    };
    // The module's parameters as one step reads them.
    struct Settings {
        int32_t count = 64;
        double flow = 50;
        double gravity = -5;
        bool showBalls = true;
        bool spectrumColours = true;
        int32_t emitter = 0; // 0 ledge, 1 fountain
        int32_t pointSize = 5;
    };

    // lastTime: the clock (seconds) the first tick counts from.
    ParticleSimulation(MIDIParticleArpegiator& module, double lastTime);

    // One clock tick at now (seconds, monotonic): reads the settings and
    // runs a step once at least one period has gathered (longer gaps are
    // not caught up). True when a step ran.
    bool tick(double now);
    // One step of h seconds with the settings given.
    void step(double h, const Settings& settings);
    // The module's parameters now.
    Settings readSettings() const;

    const std::array<Particle, kParticles>& particles() const { return particles_; }
    Particle& particle(int i) { return particles_[size_t(i & 0x7F)]; }
    const Settings& settings() const { return settings_; }
    const Ball& ball() const { return ball_; }
    int emissionCursor() const { return cursor_; }

    // A point's colour by its height when spectrum colours are off: red and
    // green wrap round modulo 256.
    static void heightColour(float y, uint8_t& red, uint8_t& green, uint8_t& blue);

private:
    void emit(Particle& p, double h);

    MIDIParticleArpegiator& module_;
    std::array<Particle, kParticles> particles_;
    Settings settings_;
    Ball ball_{-0.1f, 0.6f, 0.0f, 0.4f};
    int32_t cursor_ = 0;
    double lastTime_;
    double accumulated_ = 0.0;
};

// The view's rotation: a quaternion (x, y, z, w) turned by mouse drags as a
// virtual trackball of radius 0.8. Headless; GUI thread.
class TrackballRotation {
public:
    float x = 0, y = 0, z = 0, w = 1;

    // A drag from (lastX, lastY) to (toX, toY) in a client area of
    // width x height pixels.
    void drag(float width, float height, float lastX, float lastY, float toX, float toY);
    // The rotation matrix (column-major, as the GL multiplication takes it).
    void matrix(float out[16]) const;

private:
    static float sphereZ(float px, float py);
};

} // namespace tarvik
