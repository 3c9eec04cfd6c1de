/*
 * Outputs a single number that is typed in, fixed, derived from the engine settings or counted
 * from the media pool. Whatever changes it (a parameter, new engine settings, a pool file) ends in
 * value_, which is then copied to outputValue_. Audio blocks read outputValue_, while single steps
 * and the discrete form read value_. For computed types the result is also written back to the
 * Value parameter, so the window shows what is sent.
 */
#include "modules/math/Constant.h"

#include "document/media/MediaPool.h"
#include "model/context/DSPInfo.h"
#include "util/StringTools.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace tarvik {

namespace {

// Marks "nothing sent yet" for the discrete variant.
constexpr double kNothingSent = DBL_MAX;

// The position in this table is the type number that valueOf switches on, and kModuleNames is
// indexed by the same number, so entries must stay in step.
constexpr const char* kTypeNames[Constant::kTypeCount] = {
    "Value", "Sample Rate", "1/Sample Rate", "Nyquist", "Buffer Size", "1/Buffer Size", "Pi", "Pi/2", "Pi/4",
    "2*Pi", "12th root of 2", "1/12th root of 2", "e", "FFT Delay", "Mediapool number of audio files",
    "Mediapool number of MIDI files", "Mediapool number of PVOC files", "FFT Size", "FFT Overlap",
};

// The name the module takes for each type; type 0 takes its value instead.
constexpr const char* kModuleNames[Constant::kTypeCount] = {
    "", "Sample Rate", "1/Sample Rate", "Nyquist", "Buffer Size", "1/Buffer Size", "Pi", "Pi/2", "Pi/4",
    "2Pi", "12th root of 2", "1/12th root of 2", "e", "FFT Delay", "Mediapool audio files",
    "Mediapool MIDI files", "Mediapool PVOC files", "FFT Size", "FFT Overlap",
};

// The order matches the slots of fileCounts_ that valueOf reads. fileCountChanged uses the kind
// itself as the slot, so the pool's constants have to be 0, 1 and 2 in this order.
constexpr int32_t kKinds[3] = {MediaPool::Audio, MediaPool::MIDI, MediaPool::PVOC};

} // namespace

Constant::Constant(int discrete) : lastSentValue_(kNothingSent), discrete_(discrete)
{
#ifdef NODLET_DISCRETE
    if (discrete_) {
        declare(typeIdFor(kTypeIds, true), "Constant").addFlags(FlagStepByStep);
        pins(SignalDiscrete, 0, 1);
    } else
#endif
    {
        // Without discrete support in the build this branch also runs for a discrete request, and
        // clearing the member makes the other methods take the audio path.
        discrete_ = 0;
        declare(typeIdFor(kTypeIds, false), "Constant").addFlags(FlagStepByStep);
        pins(SignalSample, 0, 1);
    }
    param(ValueType, "Value Type")
        .choices(std::vector<std::string>(std::begin(kTypeNames), std::end(kTypeNames)));
    param(Value, "Value")
        .range(-3.4028234663852886e38, 3.4028234663852886e38)
        .userRange(-100000000, 100000000)
        .defaultUserRange(-100000000, 100000000)
        .step(0.01)
        .decimals(9)
        .control(Control::TextBox);
    // If no pool exists yet, none is created here and this object is not registered for file
    // changes.
    if (MediaPool* pool = MediaPool::existing()) {
        const MediaPoolSnapshot& files = pool->snapshot();
        for (int k = 0; k < 3; ++k) {
            fileCounts_[k] = int(files.list(kKinds[k]).size());
            // Removing first means a registration already present is replaced, not doubled.
            pool->removeUser(kKinds[k], this);
            pool->addUser(kKinds[k], this);
        }
    }
}

Constant::~Constant()
{
    // Without this the pool would keep a pointer to a destroyed object.
    if (MediaPool* pool = MediaPool::existing())
        for (int32_t kind : kKinds)
            pool->removeUser(kind, this);
}

double Constant::fftDelay(uint32_t size, uint32_t overlap)
{
    static constexpr uint32_t kSizes[] = {512, 1024, 2048, 4096, 8192, 16384};
    static constexpr uint32_t kOverlaps[] = {1, 2, 4, 8, 16};
    static constexpr double kDelays[6][5] = {
        {512, 256, 384, 448, 480},           {1024, 512, 768, 896, 960},
        {2048, 2048, 1536, 1792, 1920},      {4096, 4096, 4096, 3584, 3850},
        {8192, 8192, 8192, 8192, 7680},      {16384, 16384, 16384, 16384, 16384},
    };
    // Both arguments must match a listed value exactly. Size 1024 with overlap 4 picks row 1,
    // column 2 and gives 768; an unlisted size such as 1000 gives 0.
    const auto s = std::find(std::begin(kSizes), std::end(kSizes), size);
    const auto o = std::find(std::begin(kOverlaps), std::end(kOverlaps), overlap);
    if (s == std::end(kSizes) || o == std::end(kOverlaps))
        return 0.0;
    return kDelays[s - std::begin(kSizes)][o - std::begin(kOverlaps)];
}

double Constant::valueOf(int type) const
{
    // There may be no engine settings yet. Types that need them then read 0, as do the two
    // reciprocals when their divisor is 0.
    const DSPInfo* d = getDSPInfo();
    switch (type) {
    case Typed: return param(Value).value();
    case SampleRate: return d ? d->sampleRate : 0.0;
    case SamplePeriod: return d && d->sampleRate > 0 ? 1.0 / d->sampleRate : 0.0;
    case Nyquist: return d ? d->sampleRate / 2.0 : 0.0;
    case BufferSize: return d ? double(d->bufferSize) : 0.0;
    case InverseBufferSize: return d && d->bufferSize ? 1.0 / double(d->bufferSize) : 0.0;
    case Pi: return 3.141592653589793;
    case HalfPi: return 1.5707963267948966;
    case QuarterPi: return 0.7853981633974483;
    case TwoPi: return 6.283185307179586;
    case SemitoneUp: return 1.0594630943592953;
    case SemitoneDown: return 0.9438743126816934;
    case E: return 2.718281828459045;
    case FFTDelay: return d ? fftDelay(d->fftSize, d->fftOverlap) : 0.0;
    case AudioFiles: return fileCounts_[0];
    case MIDIFiles: return fileCounts_[1];
    case PVOCFiles: return fileCounts_[2];
    case FFTSize: return d ? double(d->fftSize) : 0.0;
    case FFTOverlap: return d ? double(d->fftOverlap) : 0.0;
    default: return 0.0;
    }
}

std::string Constant::nameOf(int type) const
{
    // Typed and out-of-range types fall through to the formatted value_, so callers must store the
    // new value before asking for the name.
    if (type > Typed && type < kTypeCount)
        return kModuleNames[type];
    std::string text;
    PDoubleToString(text, value_, false);
    return text;
}

void Constant::dspInfoChanged()
{
    // Just the types derived from engine settings are recomputed; typed values, fixed numbers and
    // file counts do not depend on them.
    switch (valueType_) {
    case SampleRate: case SamplePeriod: case Nyquist: case BufferSize: case InverseBufferSize: case FFTDelay:
    case FFTSize: case FFTOverlap:
        value_ = valueOf(valueType_);
        if (Parameter* p = getParameter(Value)) {
            setParameterDouble(p, value_);
            fireParameterUpdate(p, true);
        }
        break;
    default:
        break;
    }
    outputValue_.store(value_.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

// The type decides what the value is: a computed one overwrites the value
// parameter, a typed one follows it; both end in the output.
void Constant::parameterChanged(int32_t id, Parameter* p)
{
    MathNodlet::parameterChanged(id, p);
    Parameter* valueParameter = getParameter(Value);
    if (changed(id, ValueType)) {
        // The type must be stored before valueOf and nameOf are called with it, and value_ before
        // the parameter and the name are brought up to date.
        valueType_ = param(ValueType).integer();
        value_ = valueOf(valueType_);
        if (valueParameter)
            setParameterDouble(valueParameter, value_);
        // A change addressed to ValueType itself also announces the value and renames the module;
        // other ids accepted by the outer test just refresh the value.
        if (id == ValueType) {
            if (valueParameter)
                fireParameterUpdate(valueParameter, true);
            requestRename(nameOf(valueType_));
        }
    } else if (id == Value) {
        if (valueType_ != Typed) {
            // A computed constant cannot be overwritten from the window, a
            // link or OSC.
            if (valueParameter)
                setParameterDouble(valueParameter, value_);
        } else {
            const double typed = param(Value).value();
            // Compared before value_ is overwritten, so setting the same number again does not
            // request another rename.
            const bool changed = typed != value_;
            value_ = typed;
            if (changed)
                requestRename(nameOf(Typed));
        }
    }
    outputValue_.store(value_.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

void Constant::process()
{
#ifdef NODLET_DISCRETE
    if (discrete_) {
        const double value = value_.load(std::memory_order_relaxed);
        // A value goes out once and then not again until it changes or the marker is reset. The
        // Value parameter's range ends near 3.4e38, far below DBL_MAX, so a value within it cannot
        // be mistaken for the marker.
        if (value != lastSentValue_) {
            DiscreteEvent e;
            e.value = value;
            discreteOutput(Output).push_back(e);
            lastSentValue_ = value;
        }
        return;
    }
#endif
    Sample* y = out(Output);
    // Narrowed to Sample before the comparison below: if Sample is narrower than double, a value
    // it cannot hold exactly would otherwise look different on each block and force a refill.
    const Sample v = static_cast<Sample>(outputValue_.load(std::memory_order_relaxed));
    // A block that still holds the value is left alone; a comparison with a
    // value that is not a number counts as equal.
    if (y[0] < v || y[0] > v)
        std::fill(y, y + blockSize(), v);
}

void Constant::processSample()
{
    if (!discrete_)
        stepOut(Output) = static_cast<Sample>(value_.load(std::memory_order_relaxed));
}

void Constant::stop()
{
    MathNodlet::stop();
    // After a stop the next discrete block sends the value again, even if it is unchanged.
    lastSentValue_ = kNothingSent;
}

void Constant::connectionStateChanged(int32_t direction, int32_t, bool disconnected)
{
    // Something connected later would otherwise wait for the next change before it received a
    // value.
    if (direction == 1 && disconnected)
        lastSentValue_ = kNothingSent;
}

void Constant::getOSCMethods(std::vector<std::string>& methods)
{
    MathNodlet::getOSCMethods(methods);
    // These names must match the strings tested in getOSCMethodHelp and oscMessage.
    methods.push_back("constant_value_set");
    methods.push_back("constant_type_set");
}

bool Constant::getOSCMethodHelp(const std::string& method, std::string& help)
{
    if (MathNodlet::getOSCMethodHelp(method, help))
        return true;
    if (method == "constant_value_set") {
        help = "Set the constant value :\n[float|int]";
        return true;
    }
    if (method == "constant_type_set") {
        help = "Set the constant type :\n[int]";
        return true;
    }
    return false;
}

void Constant::oscMessage(const std::string& address, const std::vector<OSCArgument>& args)
{
    const std::string method = oscMethodOf(address);
    // Without arguments this message falls through to the base class, whereas constant_type_set is
    // consumed even when its argument is rejected.
    if (method == "constant_value_set" && !args.empty()) {
        Parameter* p = getParameter(Value);
        if (!p)
            return;
        // Further arguments are ignored. An argument of another type leaves the parameter as it
        // was, but the update below is still fired.
        const OSCArgument& a = args.front();
        if (a.type == OSCArgument::Int)
            setParameterInt(p, a.intValue);
        else if (a.type == OSCArgument::Float)
            setParameterFloat(p, a.floatValue);
        else if (a.type == OSCArgument::String)
            setParameterString(p, a.stringValue);
        fireParameterUpdate(p, true);
        return;
    }
    if (method == "constant_type_set") {
        Parameter* p = getParameter(ValueType);
        // The last type, "FFT Overlap", is not offered here.
        if (p && !args.empty() && args.front().type == OSCArgument::Int && args.front().intValue >= 0
            && args.front().intValue < FFTOverlap) {
            setParameterInt(p, args.front().intValue);
            fireParameterUpdate(p, true);
        }
        return;
    }
    MathNodlet::oscMessage(address, args);
}

void Constant::fileCountChanged(int32_t kind, int delta)
{
    if (kind < 0 || kind > 2)
        return;
    // Held at 0 or above: a removal reported while the count is 0 leaves it at 0.
    fileCounts_[kind] = std::max(0, fileCounts_[kind] + delta);
    // Relies on the three file types being consecutive in kind order, so that kind 1 stands for
    // MIDIFiles. Counts of the other kinds are kept up to date too, ready for a later change of
    // type.
    if (valueType_ == AudioFiles + kind) {
        value_ = fileCounts_[kind];
        if (Parameter* p = getParameter(Value)) {
            setParameterInt(p, fileCounts_[kind]);
            fireParameterUpdate(p, true);
        }
    }
    outputValue_.store(value_.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

void Constant::fileAdded(const std::string&, const std::string&, int32_t kind)
{
    fileCountChanged(kind, 1);
}

void Constant::fileRemoved(const std::string&, const std::string&, int32_t kind)
{
    fileCountChanged(kind, -1);
}

} // namespace tarvik
