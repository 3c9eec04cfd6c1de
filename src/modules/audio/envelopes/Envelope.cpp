/*
 * Plays a curve of (time, value) points, either as a triggered run or as a lookup at four position
 * inputs. Edits change points_ and publish a copy, and processing works on the newest copy, so the
 * two sides do not share a map. A triggered run is carried from block to block by running_,
 * runPosition_ and runValue_; the four-channel form carries heldValues_. For patches and presets
 * the points pass through a text property, which preSave writes from points_ and postLoad reads
 * back.
 */
#include "modules/audio/envelopes/Envelope.h"

#include "model/context/DSPInfo.h"
#include "model/context/NodletContext.h"
#include "model/parameters/Control.h"
#include "model/parameters/Parameter.h"
#include "modules/audio/common/AudioModuleText.h"
#include "util/Log.h"
#include "util/StringTools.h"

#include <sstream>

namespace tarvik {

namespace {
constexpr const char* kMapContents = "mapContents";
// Stands in when no curve could be acquired: a run then ends at once and a lookup finds nothing.
const std::map<double, double> kNoCurve;
} // namespace

Envelope::Envelope(int32_t variant) : curve_(std::make_unique<Curve>()), fourChannel_(variant == 1)
{
    // Starts on for the four-channel form only, in line with the default of its switch below.
    zeroFlag_.store(fourChannel_, std::memory_order_relaxed);
    if (fourChannel_) {
        declare(typeIdFor(kTypeIds, true), "Graphical Envelope");
        pins(SignalSample, 4, 4);
        boolParam(PassLastPoint, "Output 0 pass last point").value(true);
    } else {
        declare(typeIdFor(kTypeIds, false), "Graphical Envelope");
        pins(SignalSample, {"Trigger Input"}, {"Envelope Output", "Activity gate"});
        param(Speed, "Speed").range(0.01, 4).value(1).unit("x").decimals(3);
        boolParam(ForceZero, "Force back to zero on retrigger");
    }
}

Envelope::~Envelope()
{
    // The context would otherwise go on holding a pointer to a destroyed listener.
    if (registeredIdle_ && getContext())
        getContext()->removeNonGuiIdleListener(this);
}

void Envelope::initialize()
{
    // The flag keeps a repeated call from registering twice and tells the destructor whether there
    // is anything to remove.
    if (!registeredIdle_ && getContext()) {
        getContext()->addNonGuiIdleListener(this);
        registeredIdle_ = true;
    }
}

void Envelope::start()
{
    // channelPositions_ needs no clearing, since getPositions reports 0 while running_ is false.
    running_.store(false, std::memory_order_relaxed);
    runPosition_.store(0.0, std::memory_order_relaxed);
    runValue_ = 0.0;
    for (double& h : heldValues_)
        h = 0.0;
}

void Envelope::nameConnectors()
{
    DeclaredNodlet::nameConnectors();
    if (fourChannel_) {
        for (int c = 0; c < 4; ++c) {
            inputPins()[c].name = "Envelope position #" + std::to_string(c + 1);
            outputPins()[c].name = "Envelope Output #" + std::to_string(c + 1);
        }
    }
}

// The two variants share one zero flag from different switches, and a
// refresh reads the points back too.
void Envelope::parameterChanged(int32_t id, Parameter* p)
{
    DeclaredNodlet::parameterChanged(id, p);
    if (id == AllParameters)
        postLoad();
    // Speed and PassLastPoint share id 0, so the variant must be settled first; without the
    // return, a change of PassLastPoint would be taken for one of Speed.
    if (fourChannel_) {
        if (changed(id, PassLastPoint))
            zeroFlag_.store(param(PassLastPoint).flag(), std::memory_order_relaxed);
        return;
    }
    if (changed(id, Speed))
        speed_.store(param(Speed).value(), std::memory_order_relaxed);
    if (changed(id, ForceZero))
        zeroFlag_.store(param(ForceZero).flag(), std::memory_order_relaxed);
}

void Envelope::publishPoints()
{
    curve_.publish(std::make_unique<Curve>(points_));
}

bool Envelope::findSegment(const Curve& curve, double p, double& value)
{
    if (curve.empty())
        return false;
    // The first point at or after p. An exact hit is returned directly, which covers the first
    // point too; otherwise p needs a neighbour on both sides. With points (0, 0) and (2, 1), p =
    // 0.5 gives 0 + 0.5 * 1 / 2 = 0.25, while -1 and 3 return false.
    auto b = curve.lower_bound(p);
    if (b != curve.end() && b->first == p) {
        value = b->second;
        return true;
    }
    if (b == curve.end() || b == curve.begin())
        return false;
    auto a = std::prev(b);
    const double span = b->first - a->first;
    value = span == 0.0 ? b->second : a->second + (p - a->first) * (b->second - a->second) / span;
    return true;
}

void Envelope::process()
{
    if (fourChannel_)
        processFourChannel(curve_.acquire() ? *curve_.current() : kNoCurve);
    else
        processTrigger(speed());
}

void Envelope::processTrigger(double s)
{
    const uint32_t n = blockSize();
    if (n == 0)
        return;
    const double sr = dsp().sampleRate;
    const Sample* trigger = in(Trigger);
    Sample* out = DeclaredNodlet::out(Level);
    Sample* gate = DeclaredNodlet::out(Gate);

    for (uint32_t k = 0; k < n; ++k) {
        if (trigger[k] == 1.0) {
            // The position starts below 0 so that curve time 0 falls on sample k: at speed 1 and
            // 48000 Hz, a trigger at k = 48 stores -0.001. A later trigger in the block overwrites
            // an earlier one.
            runPosition_.store(-(k * s / sr), std::memory_order_relaxed);
            running_.store(true, std::memory_order_relaxed);
            // With the flag off, the run ramps to its first point from the value last reached.
            if (zeroFlag_.load(std::memory_order_relaxed))
                runValue_ = 0.0;
        }
    }

    double v = runValue_;
    if (!running_.load(std::memory_order_relaxed)) {
        for (uint32_t i = 0; i < n; ++i) {
            out[i] = static_cast<Sample>(v);
            gate[i] = 0;
        }
        return;
    }

    // The newest curve the GUI thread handed over; edits after it wait for
    // the next block.
    const Curve& curve = curve_.acquire() ? *curve_.current() : kNoCurve;
    double x = runPosition_.load(std::memory_order_relaxed);
    uint32_t r = n;
    uint32_t w = 0;
    while (r > 0) {
        // Strictly after x, so a point just landed on is not found again and the loop moves on.
        const auto next = curve.upper_bound(x);
        if (next == curve.end())
            break;
        const double x1 = next->first;
        const double y1 = next->second;

        // Samples to the next point: 0.01 s ahead at speed 2 and 48000 Hz gives 240.
        const double g = (x1 - x) / s * sr;
        // Under one sample ahead (or no usable distance): land on the point.
        if (!(g >= 1.0)) {
            out[w] = static_cast<Sample>(y1);
            gate[w] = 1;
            ++w;
            --r;
            x = x1;
            v = y1;
        } else {
            // Comparing before the cast keeps it in range when g is huge or infinite.
            const uint32_t h = g >= r ? r : static_cast<uint32_t>(g);
            // The slope starts from the value actually reached, so the fraction of a step left
            // over at one point is absorbed by the next segment.
            const double slope = (y1 - v) / g;
            for (uint32_t i = 0; i < h; ++i, ++w) {
                out[w] = static_cast<Sample>(v);
                gate[w] = 1;
                v += slope;
            }
            // Needs r before h is taken off. A segment that ends inside the block snaps to the
            // point's own time; otherwise the position advances by the r samples just written.
            x = g < r ? x1 : x + r * s / sr;
            r -= h;
        }
        // Returning here leaves running_ set, so the run continues in the next block.
        if (r == 0) {
            runPosition_.store(x, std::memory_order_relaxed);
            runValue_ = v;
            return;
        }
    }
    // The run ends: past the last point.
    for (; w < n; ++w) {
        out[w] = static_cast<Sample>(v);
        gate[w] = 0;
    }
    running_.store(false, std::memory_order_relaxed);
    runPosition_.store(x, std::memory_order_relaxed);
    runValue_ = v;
}

void Envelope::processFourChannel(const Curve& curve)
{
    const uint32_t n = dsp().bufferSize;
    const double inverseRate = 1.0 / dsp().sampleRate;
    const bool zero = zeroFlag_.load(std::memory_order_relaxed);
    double h[4];
    for (int c = 0; c < 4; ++c)
        h[c] = zero ? 0.0 : heldValues_[c];

    for (uint32_t k = 0; k < n; ++k) {
        bool found = false;
        double positions[4] = {};
        for (int c = 0; c < 4; ++c) {
            const double p = in(c)[k] * inverseRate;
            double y = 0.0;
            if (findSegment(curve, p, y)) {
                found = true;
                positions[c] = p;
                h[c] = y;
                out(c)[k] = static_cast<Sample>(y);
            } else {
                out(c)[k] = static_cast<Sample>(zero ? 0.0 : h[c]);
            }
        }
        // Overwritten at every sample, so the state of the last one remains after the block. One
        // channel on the curve is enough to count as running; channels off it report position 0.
        running_.store(found, std::memory_order_relaxed);
        for (int c = 0; c < 4; ++c)
            channelPositions_[c].store(positions[c], std::memory_order_relaxed);
    }
    for (int c = 0; c < 4; ++c)
        heldValues_[c] = h[c];
}

std::map<double, double> Envelope::getPoints()
{
    return points_;
}

bool Envelope::isMultiChannel()
{
    return fourChannel_ && getNumInputs(SignalSample) > 1;
}

double Envelope::getPosition()
{
    // runPosition_ keeps its last value after a run ends, so running_ decides.
    return running_.load(std::memory_order_relaxed) ? runPosition_.load(std::memory_order_relaxed) : 0.0;
}

void Envelope::getPositions(std::vector<double>& out)
{
    if (!fourChannel_)
        return;
    const bool running = running_.load(std::memory_order_relaxed);
    for (uint32_t c = 0; c < getNumInputs(SignalSample) && c < 4; ++c)
        out.push_back(running ? channelPositions_[c].load(std::memory_order_relaxed) : 0.0);
}

void Envelope::addPoint(double time, double value)
{
    std::ostringstream line;
    line << "Envelope::addPoint(" << time << "," << value << ")";
    // Times are unique keys: an existing point keeps its value and nothing is published.
    if (points_.count(time)) {
        line << " point already exist!";
        Log::error("%s", line.str().c_str());
    } else {
        // The negated test also catches a value that is not a number. This check only logs; the
        // point is stored either way.
        if (value > 1.0 || !(value >= 0.0)) {
            line << " OUT OF BOUNDS!";
            Log::error("%s", line.str().c_str());
        }
        points_[time] = value;
        publishPoints();
    }
}

void Envelope::deletePoint(double time)
{
    // The time must equal the stored double exactly.
    if (points_.erase(time) == 0) {
        std::ostringstream line;
        line << "Envelope::deletePoint(" << time << ") point DOESNT exist!";
        Log::error("%s", line.str().c_str());
        return;
    }
    publishPoints();
}

std::string Envelope::mapContents() const
{
    std::string text;
    std::string number;
    for (const auto& [time, value] : points_) {
        PDoubleToString(number, time, true);
        text += number;
        text += ';';
        PDoubleToString(number, value, true);
        text += number;
        text += ';';
    }
    return text;
}

void Envelope::preSave()
{
    setProperty(kMapContents, mapContents());
}

void Envelope::postLoad()
{
    DeclaredNodlet::postLoad();
    const bool has = hasProperty(kMapContents);
    const std::string text = has ? getProperty(kMapContents) : std::string();
    std::vector<std::string> pieces;
    if (has)
        PSimpleStringTokenizer(text, ";", pieces);
    // The property replaces the points as a whole, so a missing one leaves an empty curve.
    points_.clear();
    // Pieces are read in pairs: of five, the fifth is ignored. A pair that does not parse is
    // skipped, and a repeated time keeps its last value.
    for (size_t i = 0; i + 1 < pieces.size(); i += 2) {
        double time = 0.0;
        double value = 0.0;
        if (PStrtod(pieces[i], time) && PStrtod(pieces[i + 1], value))
            points_[time] = value;
    }
    publishPoints();
}

void Envelope::storeCurrentPreset()
{
    // Brings the property up to date before the base class stores the preset.
    preSave();
    DeclaredNodlet::storeCurrentPreset();
}

void Envelope::recallPreset(int32_t index)
{
    DeclaredNodlet::recallPreset(index);
    // Must follow the base call, so that the points are read from the property as the recall left
    // it.
    postLoad();
    curveChanged_ = true;
}

int32_t Envelope::addPreset(bool readOnly, bool captureState)
{
    preSave();
    const int32_t count = DeclaredNodlet::addPreset(readOnly, captureState);
    const std::string text = getProperty(kMapContents);
    // Preset 0 gets the text without a read-only check; the current preset below gets it only if
    // its index is valid and it is writable.
    if (count == 1)
        setPresetProperty(0, kMapContents, text);
    const int32_t current = getCurrentPresetIndex();
    if (current >= 0 && static_cast<size_t>(current) < getPresets().size() && !getPresets()[current]->isReadOnly())
        setPresetProperty(static_cast<uint32_t>(current), kMapContents, text);
    return count;
}

void Envelope::copyPreset(uint32_t source, uint32_t target)
{
    preSave();
    DeclaredNodlet::copyPreset(source, target);
}

void Envelope::onNonGuiIdle()
{
    // The editor (when open) reloads its points from the store here.
    curveChanged_ = false;
    curve_.collect();
}

} // namespace tarvik
