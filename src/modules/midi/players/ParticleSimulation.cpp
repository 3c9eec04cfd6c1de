/*
 * Moves particles under gravity and turns their floor hits and their coming to rest into note
 * targets of the module. tick gathers clock time and, when a period is full, passes it with fresh
 * settings to step, which first emits new particles and then moves, bounces and retires the first
 * count of them. Particles are a fixed array reused through cursor_, so an emission can restart
 * one that is still moving. TrackballRotation is independent of the scene and keeps the view's
 * quaternion, which drag updates and matrix converts.
 */
#include "modules/midi/players/ParticleSimulation.h"

#include "modules/common/RealtimeRandom.h"
#include "model/parameters/Parameter.h"
#include "modules/midi/players/MIDIParticleArpegiator.h"

#include <algorithm>
#include <cmath>

namespace tarvik {

namespace {

float unitDraw()
{
    return float(double(RealtimeRandom::next()) / double(RealtimeRandom::kMax));
}

} // namespace

ParticleSimulation::ParticleSimulation(MIDIParticleArpegiator& module, double lastTime)
    : module_(module), lastTime_(lastTime)
{
    for (int i = 0; i < kParticles; ++i)
        particles_[size_t(i)].note = i;
    settings_ = readSettings();
}

ParticleSimulation::Settings ParticleSimulation::readSettings() const
{
    // A parameter that is not found reads as 0.
    const auto value = [&](int id) {
        double v = 0.0;
        if (Parameter* p = module_.getParameter(id))
            p->getValue(v);
        return v;
    };
    Settings s;
    s.count = std::clamp(int32_t(std::lround(value(MIDIParticleArpegiator::NumParticles))), 0, kParticles);
    s.flow = value(MIDIParticleArpegiator::Flow);
    s.gravity = value(MIDIParticleArpegiator::Gravity);
    s.showBalls = value(MIDIParticleArpegiator::ShowBalls) != 0.0;
    s.spectrumColours = value(MIDIParticleArpegiator::SpectrumColours) != 0.0;
    s.emitter = value(MIDIParticleArpegiator::Emitter) != 0.0 ? 1 : 0;
    s.pointSize = int32_t(std::lround(value(MIDIParticleArpegiator::PointSize)));
    return s;
}

bool ParticleSimulation::tick(double now)
{
    // A clock that steps back counts as no time passed, so delta is never negative.
    now = std::max(now, lastTime_);
    // One tick adds at most one period, so after a pause of 2 s the scene moves on by 1/24 s only.
    // Since less than a period was left over before, the step length stays below 2/24 s. Ticks
    // 1/60 s apart run a step about every third time, with h near 0.05.
    const double delta = std::min(now - lastTime_, kPeriod);
    lastTime_ = now;
    accumulated_ += delta;
    if (accumulated_ < kPeriod)
        return false;
    const double h = accumulated_;
    accumulated_ = 0.0;
    step(h, readSettings());
    return true;
}

void ParticleSimulation::emit(Particle& p, double h)
{
    if (settings_.emitter == 0) {
        p.x = p.px = 0.0f;
        p.y = p.py = 2.0f;
        p.z = p.pz = 0.0f;
        p.vx = -2.0f * unitDraw();
        p.vy = 0.0f;
        p.vz = 0.5f * unitDraw();
        p.damping = 0.45f * unitDraw();
    } else {
        p.x = p.px = -0.1f;
        p.y = p.py = 0.9f;
        p.z = p.pz = 0.0f;
        p.vx = 2.0f * unitDraw() - 1.0f;
        p.vy = 5.0f;
        p.vz = 2.0f * unitDraw() - 1.0f;
        p.damping = 0.35f * unitDraw();
    }
    p.alive = true;
    // Emissions spread over the step rather than all starting together.
    const double t = double(unitDraw()) * 2.0 * h;
    p.vy += float(t * settings_.gravity);
    p.px = p.x;
    p.py = p.y;
    p.pz = p.z;
    p.x += float(t) * p.vx;
    p.y += float(t) * p.vy;
    p.z += float(t) * p.vz;
}

void ParticleSimulation::step(double h, const Settings& settings)
{
    settings_ = settings;
    settings_.count = std::clamp(settings_.count, 0, kParticles);
    const int count = settings_.count;
    // The fraction is dropped, not carried to the next step: h = 0.05 with a flow of 50 gives 2.5
    // and emits 2.
    const double emitted = std::floor(h * settings_.flow);
    const int k = count > 0 && emitted >= 1.0 ? int(std::min(emitted, double(kParticles))) : 0;
    for (int e = 0; e < k; ++e) {
        // The count may have been lowered since the last step, which can leave the cursor past the
        // particles in use.
        if (cursor_ >= count)
            cursor_ = 0;
        emit(particles_[size_t(cursor_)], h);
        cursor_ = cursor_ + 1 < count ? cursor_ + 1 : 0;
    }
    const float hf = float(h);
    for (int i = 0; i < count; ++i) {
        Particle& p = particles_[size_t(i)];
        if (p.alive) {
            p.vy += float(h * settings_.gravity);
            p.px = p.x;
            p.py = p.y;
            p.pz = p.z;
            p.x += hf * p.vx;
            p.y += hf * p.vy;
            p.z += hf * p.vz;
            if (settings_.showBalls) {
                // A particle inside the ball is put on its surface along the line from the centre
                // and leaves with speed 1 in that direction. At the exact centre there is no
                // direction, so d = 0 is left out. The ball's lowest point is y = 0.6 - 0.4 = 0.2,
                // above the floor, so a particle pushed out here does not bounce in the same step.
                const float dx = p.x - ball_.x, dy = p.y - ball_.y, dz = p.z - ball_.z;
                const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
                if (d < ball_.radius && d > 0.0f) {
                    const float nx = dx / d, ny = dy / d, nz = dz / d;
                    p.x = ball_.x + nx * ball_.radius;
                    p.y = ball_.y + ny * ball_.radius;
                    p.z = ball_.z + nz * ball_.radius;
                    p.px = p.x;
                    p.py = p.y;
                    p.pz = p.z;
                    p.vx = nx;
                    p.vy = ny;
                    p.vz = nz;
                }
            }
            if (p.y <= 0.0f) {
                // A particle that sits on the floor without falling has no
                // crossing time: it bounces from where it is.
                const float t0 = p.vy != 0.0f ? -p.py / p.vy : 0.0f;
                const float u = hf - t0;
                const float damping = p.damping;
                const float s = damping * u + t0;
                p.x = p.px + s * p.vx;
                p.y = -(p.vy * u * damping);
                p.z = p.pz + s * p.vz;
                p.vx = damping * p.vx;
                p.vy = -p.vy * damping;
                p.vz = damping * p.vz;
                // Later bounces store 127 again, which the module does not see as a change, so the
                // note sounds on from its first bounce until the particle rests.
                module_.setTarget(p.note, 127);
            }
        }
        // This comes after the bounce, so when a last weak bounce ends within these limits the 0
        // replaces the 127 just stored. It also runs for particles already at rest or never
        // emitted, where it merely stores 0 again.
        if (p.y < 0.1f && p.vy > -0.1f && p.vy < 0.1f) {
            p.alive = false;
            module_.setTarget(i, 0);
        }
    }
}

void ParticleSimulation::heightColour(float y, uint8_t& red, uint8_t& green, uint8_t& blue)
{
    // At y = 2 red is 243 and green 249; at y = 3 they are 364 and 310 before the mask, which
    // leaves 108 and 54.
    const float c = float(double(y) * 121.42857142857142);
    red = uint8_t(std::lrintf(c) & 0xFF);
    green = uint8_t(std::lrint(double(c) * 0.5 + 128.0) & 0xFF);
    blue = 255;
}

float TrackballRotation::sphereZ(float px, float py)
{
    const float d = std::sqrt(px * px + py * py);
    // Near the centre the point lies on the sphere of radius 0.8 (0.64 is its square), further out
    // on a hyperbola. The two meet at 0.8 / sqrt(2), where both give about 0.566, so z does not
    // jump there and the root never gets a negative argument.
    return d < 0.5656854510307312f ? std::sqrt(0.64f - d * d) : 0.32f / d;
}

void TrackballRotation::drag(float width, float height, float lastX, float lastY, float toX, float toY)
{
    if (width <= 0.0f || height <= 0.0f)
        return;
    // Pixels become -1..1 across the area, with y turned to point upwards.
    const float p1x = (2.0f * lastX - width) / width, p1y = (height - 2.0f * lastY) / height;
    const float p2x = (2.0f * toX - width) / width, p2y = (height - 2.0f * toY) / height;
    float cx = 0, cy = 0, cz = 0, cw = 1;
    if (p1x != p2x || p1y != p2y) {
        const float p1z = sphereZ(p1x, p1y), p2z = sphereZ(p2x, p2y);
        // axis = P2 x P1
        const float ax = p2y * p1z - p2z * p1y;
        const float ay = p2z * p1x - p2x * p1z;
        const float az = p2x * p1y - p2y * p1x;
        const float dx = p1x - p2x, dy = p1y - p2y, dz = p1z - p2z;
        // The chord divided by the diameter 1.6 is the sine of half the angle turned, and half the
        // angle is what a quaternion needs: a chord of 0.8 gives 0.5, so phi is 30 degrees for a
        // turn of 60. Points off the sphere can be further apart than the diameter, and the limit
        // keeps asin within its domain.
        const float t = std::clamp(std::sqrt(dx * dx + dy * dy + dz * dz) * 0.625f, -1.0f, 1.0f);
        const float phi = std::asin(t);
        const float length = std::sqrt(ax * ax + ay * ay + az * az);
        // Parallel vectors have no axis; the change then stays the identity and nothing is divided
        // by 0.
        if (length > 0.0f) {
            const float s = std::sin(phi) / length;
            cx = ax * s;
            cy = ay * s;
            cz = az * s;
            cw = std::cos(phi);
        }
    }
    // q = change (x) q
    const float nx = cx * w + x * cw + (y * cz - z * cy);
    const float ny = cy * w + y * cw + (z * cx - x * cz);
    const float nz = cz * w + z * cw + (x * cy - y * cx);
    const float nw = cw * w - (cx * x + cy * y + cz * z);
    x = nx;
    y = ny;
    z = nz;
    w = nw;
    // Every 97 combinations the drift in length is taken out again.
    static int combinations = 0;
    if (++combinations >= 97) {
        combinations = 0;
        const float squares = x * x + y * y + z * z + w * w;
        if (squares > 0.0f) {
            x /= squares;
            y /= squares;
            z /= squares;
            w /= squares;
        }
    }
}

// These formulas give a pure rotation only for a quaternion of length 1; the starting value (0, 0,
// 0, 1) gives the identity.
void TrackballRotation::matrix(float m[16]) const
{
    m[0] = 1.0f - 2.0f * (y * y + z * z);
    m[1] = 2.0f * (x * y - z * w);
    m[2] = 2.0f * (z * x + y * w);
    m[3] = 0.0f;
    m[4] = 2.0f * (x * y + z * w);
    m[5] = 1.0f - 2.0f * (z * z + x * x);
    m[6] = 2.0f * (y * z - x * w);
    m[7] = 0.0f;
    m[8] = 2.0f * (z * x - y * w);
    m[9] = 2.0f * (y * z + x * w);
    m[10] = 1.0f - 2.0f * (y * y + x * x);
    m[11] = 0.0f;
    m[12] = 0.0f;
    m[13] = 0.0f;
    m[14] = 0.0f;
    m[15] = 1.0f;
}

} // namespace tarvik
