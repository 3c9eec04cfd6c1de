/*
 * Keeps what mixers built on this class share: strip and master parameters, one common gain ramp,
 * output meters and strip names. A parameter change stores the pan data and marks changed_; the
 * next beginBlock takes the mark and starts the ramp, and endBlock lands it on its goals, so a
 * mixing loop has to run between these two calls. Strip names live in a map that is filled from
 * the module's properties on first use and written back before saving. Renames that arrive by OSC
 * are queued as commands, which executeCommand carries out.
 */
#include "modules/audio/mixing/Mixer.h"

#include "model/context/DSPInfo.h"
#include "model/context/GUIContainer.h"
#include "model/dsp/WideLoops.h"
#include "model/parameters/Control.h"
#include "model/parameters/Parameter.h"
#include "modules/audio/common/AudioModuleText.h"
#include "modules/audio/mixing/GainGlide.h"
#include "util/StringTools.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace tarvik {

namespace {
// The 0-based strip number is appended when the command is built and parsed back in
// executeCommand.
constexpr const char* kSetStripName = "MIXER_setStripName_";
constexpr const char* kRefreshAll = "UI_CONTAINED_MIXERGUI_StripNames_Refresh_All";
constexpr const char* kOSCStripName = "strip_name_set";

std::string numberedName(const char* prefix, uint32_t n)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s%u", prefix, n);
    return buffer;
}
} // namespace

// Each strip owns four consecutive parameter ids and the master follows the last strip: 8 strips
// use ids 0 to 31, the master is 32, and there are 33 in all.
Mixer::Mixer(uint32_t strips, uint32_t channelsPerStrip, bool hasSolo, bool hasPan, bool hasMaster,
             uint32_t panGainsPerStrip)
    : numStrips_(strips), channels_(channelsPerStrip), panGains_(panGainsPerStrip), hasSolo_(hasSolo),
      hasPan_(hasPan), hasMaster_(hasMaster), stripGain_(strips, 0.0), panCurrent_(strips * panGainsPerStrip, 0.0),
      numParameters_(4 * strips + 1), masterId_(4 * strips), panAngle_(new std::atomic<double>[strips]),
      panTarget_(new std::atomic<double>[strips * panGainsPerStrip]), stripStep_(strips, 0.0),
      stripGoal_(strips, 0.0), panStep_(strips * panGainsPerStrip, 0.0), panGoal_(strips * panGainsPerStrip, 0.0)
{
    for (uint32_t i = 0; i < strips; ++i)
        panAngle_[i].store(0.0, std::memory_order_relaxed);
    for (uint32_t j = 0; j < strips * panGainsPerStrip; ++j)
        panTarget_[j].store(0.0, std::memory_order_relaxed);

    // No outputs are declared here; initialize sizes the meters from the outputs present when it
    // runs.
    pins(SignalSample, strips * channelsPerStrip, 0);
    for (uint32_t i = 0; i < strips; ++i) {
        const uint32_t n = i + 1;
        const int id = static_cast<int>(4 * i);
        // A strip without pan or solo keeps the parameter, hidden and off.
        param(id + Pan, numberedName("Pan Channel ", n)).range(0, kHalfPi).value(kQuarterPi).decimals(3)
            .visible(hasPan).state(hasPan);
        boolParam(id + Mute, numberedName("Mute Channel ", n));
        boolParam(id + Solo, numberedName("Solo Channel ", n)).visible(hasSolo).state(hasSolo);
        param(id + Volume, numberedName("Volume Channel ", n)).range(0, kMaxVolume).value(1).unit("dB").decimals(3)
            .curve(Parameter::CurveAmplitudeCube);
    }
    param(static_cast<int>(masterId_), "Master Volume").range(0, kMaxVolume).value(1).unit("dB").decimals(3)
        .curve(Parameter::CurveAmplitudeCube).visible(hasMaster).state(hasMaster);
}

void Mixer::initialize()
{
    meterCount_ = std::min<size_t>(getNumOutputs(SignalSample), 32);
    // At least one meter is allocated, so meters_ is not null after this even without outputs.
    // Meters stop at 32 outputs.
    meters_.reset(new OutputMeter[meterCount_ ? meterCount_ : 1]);
    // The gains in use return to 0, so the next ramp rises from silence.
    std::fill(stripGain_.begin(), stripGain_.end(), 0.0);
    std::fill(stripStep_.begin(), stripStep_.end(), 0.0);
    std::fill(panCurrent_.begin(), panCurrent_.end(), 0.0);
    std::fill(panStep_.begin(), panStep_.end(), 0.0);
    masterGain_ = 0.0;
    masterStep_ = 0.0;
    scratch_.assign(getDSPInfo() ? dsp().bufferSize : 0, Sample(0));
    rampLength_ = GainGlide<1>::lengthFor(getDSPInfo() ? dsp().sampleRate : 44100.0);
    rampRemaining_ = 0;
}

void Mixer::dspInfoChanged()
{
    scratch_.assign(getDSPInfo() ? dsp().bufferSize : 0, Sample(0));
    rampLength_ = GainGlide<1>::lengthFor(getDSPInfo() ? dsp().sampleRate : 44100.0);
    // Cuts a running ramp short: beginBlock then finds 0 samples left, and the endBlock after it
    // sets the goals.
    rampRemaining_ = 0;
}

void Mixer::parameterChanged(int32_t id, Parameter* p)
{
    DeclaredNodlet::parameterChanged(id, p);
    if (id == AllParameters) {
        for (uint32_t i = 0; i < numStrips_; ++i) {
            panAngle_[i].store(cachedFloat(4 * i), std::memory_order_relaxed);
            updatePanGains(i);
        }
    } else if (id >= 0 && static_cast<uint32_t>(id) < numParameters_) {
        // The master's id is a multiple of 4 as well, so the upper bound keeps it from being taken
        // for a pan.
        if (id % 4 == Pan && static_cast<uint32_t>(id) < masterId_) {
            panAngle_[id / 4].store(param(id).value(), std::memory_order_relaxed);
            updatePanGains(static_cast<uint32_t>(id / 4));
        }
    } else {
        return;
    }
    // Marked after the pan stores, so that the ramp this mark starts picks up the new targets.
    changed_.mark();
}

void Mixer::setPanTargets(uint32_t strip, const double* gains)
{
    // A strip's gains lie side by side: with 4 gains per strip, strip 2 owns entries 8 to 11.
    for (uint32_t j = 0; j < panGains_; ++j)
        panTarget_[strip * panGains_ + j].store(gains[j], std::memory_order_relaxed);
}

// One solo anywhere silences the strips that are not soloed. Mute is read only when no solo is
// set, so a strip with both set is heard. With volumes 1 and 0.5 and solo on the second, the
// targets are 0 and 0.5.
double Mixer::stripTarget(uint32_t strip) const
{
    bool anySolo = false;
    for (uint32_t i = 0; i < numStrips_ && !anySolo; ++i)
        anySolo = cachedInt(4 * i + Solo) != 0;
    const double volume = cachedFloat(4 * strip + Volume);
    if (anySolo)
        return cachedInt(4 * strip + Solo) != 0 ? volume : 0.0;
    return cachedInt(4 * strip + Mute) != 0 ? 0.0 : volume;
}

// Ramps all gains from where they stand over one shared counter. A change to one control therefore
// restarts the full length for all of them, while a gain already at its goal gets a step of 0.
// From 0.5 to 1 over 256 samples the step is 0.001953125.
void Mixer::startRamp()
{
    const double inverse = 1.0 / rampLength_;
    rampRemaining_ = static_cast<int32_t>(rampLength_);
    rampPending_ = true;
    for (uint32_t i = 0; i < numStrips_; ++i) {
        stripGoal_[i] = stripTarget(i);
        stripStep_[i] = (stripGoal_[i] - stripGain_[i]) * inverse;
    }
    for (size_t j = 0; j < panGoal_.size(); ++j) {
        panGoal_[j] = panTarget_[j].load(std::memory_order_relaxed);
        panStep_[j] = (panGoal_[j] - panCurrent_[j]) * inverse;
    }
    masterGoal_ = cachedFloat(masterId_);
    masterStep_ = (masterGoal_ - masterGain_) * inverse;
}

void Mixer::finishRamp()
{
    // Copying the goals drops the rounding error of the repeated additions, so a muted strip ends
    // at exactly 0.
    rampPending_ = false;
    stripGain_ = stripGoal_;
    panCurrent_ = panGoal_;
    std::fill(stripStep_.begin(), stripStep_.end(), 0.0);
    std::fill(panStep_.begin(), panStep_.end(), 0.0);
    masterGain_ = masterGoal_;
    masterStep_ = 0.0;
}

// Returns how many samples at the start of the block are to be ramped. With 300 left and blocks of
// 128, successive calls give 128, 128 and 44, then 0 once endBlock has finished the ramp. The
// steps are not added here; that is left to the caller.
uint32_t Mixer::beginBlock(uint32_t B)
{
    // A change that lands while the ramp starts is kept for the next block.
    if (changed_.take())
        startRamp();
    if (!rampPending_)
        return 0;
    const auto k = static_cast<uint32_t>(std::min<int64_t>(B, rampRemaining_));
    rampRemaining_ -= static_cast<int32_t>(k);
    return k;
}

void Mixer::endBlock()
{
    // beginBlock has already taken this block's samples off the counter, so 0 means that the ramp
    // ran out within the block.
    if (rampPending_ && rampRemaining_ == 0)
        finishRamp();
}

bool Mixer::steady() const
{
    // A mark not yet taken also rules the block out, because the next beginBlock would answer it
    // with a ramp.
    return dsp().useVectors && !rampPending_ && !changed_.pending() &&
           dsp().bufferSize % 4 == 0;
}

namespace mixer_loops {

// Both compiled forms below call this one body, so an edit here reaches them together. Only the
// product is cast, which leaves the addition in Sample's own type.
NODLET_FORM_BODY void addScaled(Sample* y, const Sample* x, double g, uint32_t B)
{
    for (uint32_t s = 0; s < B; ++s)
        y[s] += static_cast<Sample>(g * x[s]);
}

NODLET_FORM_BODY void scale(Sample* y, double g, uint32_t B)
{
    for (uint32_t s = 0; s < B; ++s)
        y[s] = static_cast<Sample>(y[s] * g);
}

void addScaledPortable(Sample* y, const Sample* x, double g, uint32_t B)
{
    addScaled(y, x, g, B);
}

NODLET_AVX2_FORM void addScaledAVX2(Sample* y, const Sample* x, double g, uint32_t B)
{
    addScaled(y, x, g, B);
}

void scalePortable(Sample* y, double g, uint32_t B)
{
    scale(y, g, B);
}

NODLET_AVX2_FORM void scaleAVX2(Sample* y, double g, uint32_t B)
{
    scale(y, g, B);
}

} // namespace mixer_loops

void Mixer::addScaled(Sample* y, const Sample* x, double g, uint32_t B) const
{
    if (dsp().useAVX2Forms)
        mixer_loops::addScaledAVX2(y, x, g, B);
    else
        mixer_loops::addScaledPortable(y, x, g, B);
}

void Mixer::scale(Sample* y, double g, uint32_t B) const
{
    if (dsp().useAVX2Forms)
        mixer_loops::scaleAVX2(y, g, B);
    else
        mixer_loops::scalePortable(y, g, B);
}

// Updates one output's meter from a block of B samples at rate R. Level and peak hold rise at
// once; level falls by decay, and the hold drops after a time. clipped and maxLevel are only ever
// raised here, so they stay until something else resets them.
void Mixer::measure(OutputMeter& meter, const Sample* block, uint32_t B, double R)
{
    double peak = 0.0;
    double peakSample = 0.0;
    for (uint32_t i = 0; i < B; ++i) {
        const double m = std::fabs(static_cast<double>(block[i]));
        // A NaN fails this comparison and is passed over. peakSample keeps the sign that m has
        // lost.
        if (m > peak) {
            peak = m;
            peakSample = block[i];
        }
    }
    // R / B is the number of blocks per second, so the level halves every tenth of a second
    // whatever the block size. At 48000 Hz and 480 samples the factor is 0.5 to the power 0.1,
    // about 0.933, and ten blocks halve it.
    const double decay = std::pow(0.5, 10.0 / (R / B));
    meter.peakSample.store(static_cast<float>(peakSample), std::memory_order_relaxed);
    if (peak > 1.0001)
        meter.clipped.store(true, std::memory_order_relaxed);
    // Limits an infinite peak to the largest float; an infinite level would stay infinite however
    // often it was multiplied by decay.
    const double p = std::min(peak, 3.4028234663852886e38);
    float level = meter.level.load(std::memory_order_relaxed);
    if (p > level)
        level = static_cast<float>(p);
    else
        level = static_cast<float>(level * decay);
    meter.level.store(level, std::memory_order_relaxed);
    if (level > meter.maxLevel.load(std::memory_order_relaxed))
        meter.maxLevel.store(level, std::memory_order_relaxed);
    double hold = meter.holdTime.load(std::memory_order_relaxed);
    if (p > meter.peakHold.load(std::memory_order_relaxed)) {
        meter.peakHold.store(static_cast<float>(p), std::memory_order_relaxed);
        hold = 0.0;
    }
    // Counts seconds of measured audio since the held peak last rose. After one second the hold
    // drops to 0, so the next block with a nonzero peak sets a new one.
    hold += B / R;
    if (hold >= 1.0)
        meter.peakHold.store(0.0f, std::memory_order_relaxed);
    meter.holdTime.store(hold, std::memory_order_relaxed);
    meter.updated.store(true, std::memory_order_relaxed);
}

void Mixer::updateMeters()
{
    // Hidden windows cost no measuring, and the meters keep their last values meanwhile.
    if (!getWindow() || !getWindow()->isShown() || !meters_)
        return;
    for (size_t o = 0; o < meterCount_; ++o)
        measure(meters_[o], samplePorts().out(o), dsp().bufferSize, dsp().sampleRate);
}

void Mixer::renameStripPins(int32_t strip, const std::string& name)
{
    // All channels of a strip get the same name: with 2 channels per strip, strip 2 renames pins 4
    // and 5. The loop also stops at the end of the pin list.
    const uint32_t first = static_cast<uint32_t>(strip) * channels_;
    for (uint32_t c = 0; c < channels_ && first + c < inputPins().size(); ++c)
        inputPins()[first + c].name = name;
}

void Mixer::setStripName(int32_t strip, const std::string& name)
{
    if (strip < 0 || static_cast<uint32_t>(strip) >= numStrips_)
        return;
    // Names still waiting in the properties are read first, so a later
    // first read cannot wipe this one.
    if (!namesLoaded_)
        postLoad();
    stripNames_[strip] = name;
    renameStripPins(strip, name);
}

void Mixer::getStripName(int32_t strip, std::string& out)
{
    if (!namesLoaded_)
        postLoad();
    // Strips without a stored name get a default that counts from 1, so strip 0 reads "Strip 1".
    // The default is not put into the map and so is never saved.
    if (auto it = stripNames_.find(strip); it != stripNames_.end()) {
        out = it->second;
        return;
    }
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%s%d", "Strip ", strip + 1);
    out = buffer;
}

void Mixer::preSave()
{
    char key[32];
    // Keys use the 0-based strip number, as postLoad expects: strip 0 is saved as StripName0.
    for (const auto& [strip, name] : stripNames_) {
        std::snprintf(key, sizeof key, "StripName%d", strip);
        setProperty(key, name);
    }
}

void Mixer::postLoad()
{
    DeclaredNodlet::postLoad();
    if (namesLoaded_)
        return;
    // Raised before the loop, because setStripName calls postLoad while it is false and the two
    // would call each other without end.
    namesLoaded_ = true;
    // Runs before the saved names are applied, so that those have the last word on the pins.
    nameConnectors();
    stripNames_.clear();
    char key[32];
    for (uint32_t i = 0; i < numStrips_; ++i) {
        std::snprintf(key, sizeof key, "StripName%u", i);
        if (!hasProperty(key))
            continue;
        const std::string name = getProperty(key);
        // The variant's own renaming (a multi-gain also names the output).
        setStripName(static_cast<int32_t>(i), name);
    }
}

void Mixer::storeCurrentPreset()
{
    // The properties have to hold the current names before the base class stores the preset;
    // recallPreset reads them back in the opposite order.
    preSave();
    DeclaredNodlet::storeCurrentPreset();
}

void Mixer::recallPreset(int32_t index)
{
    DeclaredNodlet::recallPreset(index);
    // Without this postLoad would return early and the names from before the recall would stay.
    namesLoaded_ = false;
    postLoad();
    queueStripCommand(kRefreshAll, "");
}

bool Mixer::executeCommand(const std::string& command, const std::string& argument)
{
    // The base class sees each command first, but its answer is used only for commands that do not
    // carry the rename prefix.
    const bool handled = DeclaredNodlet::executeCommand(command, argument);
    const size_t prefix = std::strlen(kSetStripName);
    if (command.size() < prefix || command.compare(0, prefix, kSetStripName) != 0)
        return handled;
    const long strip = std::strtol(command.c_str() + prefix, nullptr, 10);
    // This range only makes the cast lossless; setStripName compares with the strip count. An
    // out-of-range number still counts as handled.
    if (strip >= 0 && strip <= std::numeric_limits<int32_t>::max())
        setStripName(static_cast<int32_t>(strip), argument);
    return true;
}

void Mixer::getOSCMethods(std::vector<std::string>& methods)
{
    DeclaredNodlet::getOSCMethods(methods);
    methods.push_back(kOSCStripName);
}

bool Mixer::getOSCMethodHelp(const std::string& method, std::string& help)
{
    if (method == kOSCStripName) {
        help = "Set the name for an input strip:\n strip number: [int] name: [string]";
        return true;
    }
    return DeclaredNodlet::getOSCMethodHelp(method, help);
}

void Mixer::queueStripCommand(const std::string& command, const std::string& argument)
{
    // The event holds 255 bytes of argument: a longer name is cut, never
    // inside a UTF-8 sequence.
    size_t length = std::min<size_t>(argument.size(), 255);
    // Backs up while the first byte to be cut is a continuation byte. If a 256-byte name ends in a
    // two-byte character, length goes from 255 to 254 and that character is dropped whole.
    if (length < argument.size())
        while (length > 0 && (static_cast<unsigned char>(argument[length]) & 0xC0) == 0x80)
            --length;
    queueCommand(command, argument.substr(0, length));
}

void Mixer::oscMessage(const std::string& address, const std::vector<OSCArgument>& args)
{
    std::vector<std::string> parts;
    PSimpleStringTokenizer(address, "/", parts);
    // Only the last part of the address is compared, so the method is recognised under whatever
    // path precedes it.
    if (parts.empty() || parts.back() != kOSCStripName) {
        DeclaredNodlet::oscMessage(address, args);
        return;
    }
    // The rename runs on the GUI thread, never on the receive thread.
    if (args.size() != 2 || args[0].type != OSCArgument::Int || args[1].type != OSCArgument::String)
        return;
    const int32_t strip = args[0].intValue;
    if (strip < 0 || static_cast<uint32_t>(strip) >= numStrips_)
        return;
    char command[64];
    std::snprintf(command, sizeof command, "%s%d", kSetStripName, strip);
    queueStripCommand(command, args[1].stringValue);
    // Queued after the rename, so that the refresh follows the new name.
    std::snprintf(command, sizeof command, "UI_CONTAINED_MIXERGUI_StripNames_Refresh_%d", strip);
    queueStripCommand(command, "");
}

void Mixer::formatValue(Parameter* parameter, std::string& out)
{
    if (parameter) {
        const int id = parameter->getId();
        // The same pan test as in parameterChanged. A null parameter, the master and the other
        // strip controls go to the base class.
        if (id >= 0 && id % 4 == 0 && static_cast<uint32_t>(id) < masterId_) {
            double value = 0.0;
            parameter->getValue(value);
            formatPan(out, value);
            return;
        }
    }
    DeclaredNodlet::formatValue(parameter, out);
}

} // namespace tarvik
