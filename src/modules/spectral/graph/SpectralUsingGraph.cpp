/*
 * Keeps a set of per-bin curves in step with a block of hidden parameters and carries both through
 * text properties. A change made on a parameter reaches its curve in parameterChanged; one made on
 * a curve through setBinValue also goes to the parameter. Saving reads parameters, not curves,
 * while loading runs from text to a map of values, then to the parameters and last to the curves.
 * The curves lie back to back in one array with numBins_ floats each, so initialize has to size it
 * before a curve is touched, and freeArrays leaves a state with no bins.
 */
#include "modules/spectral/graph/SpectralUsingGraph.h"

#include "model/context/DSPInfo.h"
#include "model/parameters/ParameterScale.h"
#include "model/presets/Preset.h"
#include "modules/spectral/graph/GraphText.h"
#include "util/ConvertClamped.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iomanip>
#include <sstream>

namespace tarvik {

namespace {

const char* const kValuesKey = "valuesForBin";
const char* const kRateKey = "SampleRate";
const char* const kSizeKey = "FFTSize";

const std::string* findText(const std::map<std::string, std::string>& properties, const char* key)
{
    const auto it = properties.find(key);
    return it == properties.end() ? nullptr : &it->second;
}

// The buffer holds the longest case, 4294967295, which is ten digits and the terminator.
std::string unsignedText(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%u", value);
    return text;
}

} // namespace

// Declares the full blocks whatever the transform size, so parameter ids do not move when the bin
// count changes. They start hidden and disabled; nameActiveBins opens the ones in use.
SpectralUsingGraph::SpectralUsingGraph(int numGraphs, int numSavedGraphs, int parameterSpaces, double maximum)
    : numGraphs_(numGraphs), numSavedGraphs_(numSavedGraphs), parameterSpaces_(parameterSpaces)
{
    for (int id = 0; id < parameterSpaces * kBinsPerGraph; ++id)
        param(id, "unused")
            .range(0.0, maximum)
            .value(0.0)
            .step(0.01)
            .unit("")
            .decimals(6)
            .curve(0)
            .control(Control::Slider)
            .saveable(false)
            .visible(false)
            .remote(false)
            .property("isDisabled", "1");
}

SpectralUsingGraph::~SpectralUsingGraph()
{
    freeArrays();
}

void SpectralUsingGraph::initialize()
{
    const DSPInfo* dsp = getDSPInfo();
    // An fftSize of 2048 gives 1024 bins, which at 48000 Hz lie 23.4375 Hz apart. Without DSP
    // settings there are no bins, and the loops bounded by numBins_ do nothing.
    numBins_ = dsp ? static_cast<int>(dsp->fftSize / 2) : 0;
    binFrequencies_.assign(static_cast<size_t>(numBins_), 0.0f);
    const double spacing = dsp ? dsp->sampleRate / static_cast<double>(dsp->fftSize) : 0.0;
    for (int k = 0; k < numBins_; ++k)
        binFrequencies_[static_cast<size_t>(k)] = static_cast<float>(k * spacing);
    // Room for at least one float per graph is kept even with no bins; locate still refuses every
    // index then, because it compares with numBins_.
    graphs_.assign(static_cast<size_t>(numGraphs_) * static_cast<size_t>(std::max(numBins_, 1)), 0.0f);
}

void SpectralUsingGraph::freeArrays()
{
    binFrequencies_ = {};
    graphs_ = {};
    numBins_ = 0;
}

void SpectralUsingGraph::dspInfoChanged()
{
    // Until initialize runs again locate finds no bin and binFrequency answers 0.
    freeArrays();
}

void SpectralUsingGraph::preDSPInfoChanged()
{
    // Has to run while the old bins still exist: after freeArrays numBins_ is 0 and the stored
    // text would come out empty, leaving nothing to resample.
    preSave();
}

void SpectralUsingGraph::nameActiveBins(const char* prefix)
{
    const DSPInfo* dsp = getDSPInfo();
    if (!dsp)
        return;
    const double spacing = dsp->sampleRate / static_cast<double>(dsp->fftSize);
    // Needs numBins_, so it comes after initialize. Bins past 8192 have no parameter of their own:
    // an fftSize of 32768 has 16384 bins, and the first 8192 are named.
    for (int g = 0; g < parameterSpaces_; ++g)
        for (int b = 0; b < std::min(numBins_, kBinsPerGraph); ++b) {
            Parameter* p = getParameter(binParameterId(g, b));
            if (!p)
                continue;
            std::ostringstream name;
            name << prefix << std::setw(8) << b * spacing << " Hz";
            p->setName(name.str());
            p->setSaveable(false);
            p->setVisible(true);
            p->setRemote(true);
            p->setProperty("isDisabled", "0");
        }
}

void SpectralUsingGraph::releaseBinParameters()
{
    // Walks the whole blocks rather than the current bins, so it works in any order with
    // freeArrays. Names and flags are reset; the values stay.
    for (int id = 0; id < parameterSpaces_ * kBinsPerGraph; ++id) {
        Parameter* p = getParameter(id);
        if (!p)
            continue;
        p->setName("unused");
        p->setSaveable(false);
        p->setVisible(false);
        p->setRemote(false);
        p->setProperty("isDisabled", "1");
    }
}

float SpectralUsingGraph::curve(int graph, int bin) const
{
    // atomic_ref needs a non-const float, hence the cast; nothing is written. The indices are not
    // checked here, so callers stay inside numGraphs_ and numBins_. With 1024 bins, bin 5 of graph
    // 1 sits at 1029, while its parameter id is 8197.
    float& slot = const_cast<float&>(graphs_[static_cast<size_t>(graph) * static_cast<size_t>(numBins_) +
                                             static_cast<size_t>(bin)]);
    return std::atomic_ref<float>(slot).load(std::memory_order_relaxed);
}

void SpectralUsingGraph::setCurve(int graph, int bin, float value)
{
    float& slot = graphs_[static_cast<size_t>(graph) * static_cast<size_t>(numBins_) + static_cast<size_t>(bin)];
    std::atomic_ref<float>(slot).store(value, std::memory_order_relaxed);
}

float SpectralUsingGraph::binFrequency(int k) const
{
    if (k < 0 || k >= static_cast<int>(binFrequencies_.size()))
        return 0.0f;
    float& slot = const_cast<float&>(binFrequencies_[static_cast<size_t>(k)]);
    return std::atomic_ref<float>(slot).load(std::memory_order_relaxed);
}

void SpectralUsingGraph::setBinFrequency(int k, float hz)
{
    if (k < 0 || k >= static_cast<int>(binFrequencies_.size()))
        return;
    std::atomic_ref<float>(binFrequencies_[static_cast<size_t>(k)]).store(hz, std::memory_order_relaxed);
}

bool SpectralUsingGraph::locate(int index, int& graph, int& bin) const
{
    // Negative indices must go first: -5 / 8192 is 0 with remainder -5, which would pass both
    // tests below. Index 8197 gives graph 1, bin 5. The two results may be written even when the
    // answer is false.
    if (index < 0 || graphs_.empty())
        return false;
    graph = index / kBinsPerGraph;
    bin = index % kBinsPerGraph;
    return graph < numGraphs_ && bin < numBins_;
}

void SpectralUsingGraph::setBinValue(int bin, float value)
{
    // setCurve does not check its index, so a bin outside the curve has to be turned away here.
    if (bin < 0 || bin >= numBins_)
        return;
    value = std::max(value, getValueMinimum());
    setCurve(0, bin, value);
    if (Parameter* p = getParameter(binParameterId(0, bin))) {
        setParameterFloat(p, value);
        fireParameterUpdate(p, true);
    }
}

float SpectralUsingGraph::getBinValue(int index) const
{
    int graph = 0, bin = 0;
    return locate(index, graph, bin) ? curve(graph, bin) : 0.0f;
}

// Zeroes the curves alone. The parameters keep their values here, and it is the parameters that
// preSave and savePresetExtras read.
void SpectralUsingGraph::clearGraphs()
{
    for (int g = 0; g < numGraphs_; ++g)
        for (int b = 0; b < numBins_; ++b)
            setCurve(g, b, 0.0f);
    markClearPending();
}

void SpectralUsingGraph::parameterChanged(int id, Parameter* p)
{
    DeclaredNodlet::parameterChanged(id, p);
    int graph = 0, bin = 0;
    // The bound on id keeps a module's other parameters out of the curves: with one parameter
    // space and two graphs, locate would take id 8192 for bin 0 of graph 1.
    if (p && id >= 0 && id < parameterSpaces_ * kBinsPerGraph && locate(id, graph, bin)) {
        float value = 0.0f;
        p->getValue(value);
        setCurve(graph, bin, value);
    }
}

// Collects the values of the saved graphs by parameter id. Ids without a parameter are absent from
// the map, and storedText skips them.
std::map<int32_t, double> SpectralUsingGraph::parameterValues() const
{
    std::map<int32_t, double> values;
    for (int g = 0; g < std::min(numSavedGraphs_, parameterSpaces_); ++g)
        for (int b = 0; b < std::min(numBins_, kBinsPerGraph); ++b)
            if (const Parameter* p = getParameter(binParameterId(g, b))) {
                double v = 0.0;
                p->getValue(v);
                values[binParameterId(g, b)] = v;
            }
    return values;
}

std::string SpectralUsingGraph::storedText(const std::map<int32_t, double>& values) const
{
    std::string text;
    // Nine characters per entry is just a reservation; longer text still grows the string.
    text.reserve(static_cast<size_t>(numSavedGraphs_) * static_cast<size_t>(numBins_) * 9);
    for (int g = 0; g < numSavedGraphs_; ++g)
        for (int b = 0; b < numBins_; ++b) {
            const auto it = values.find(binParameterId(g, b));
            if (it == values.end())
                continue;  // bins without a parameter are not stored
            // What reading the text gives back (a float inside the bin's
            // range), so a curve saved, read and saved again is the same text.
            const Parameter* p = getParameter(it->first);
            // A value that is not finite becomes 0 before the clamp, since std::clamp hands a NaN
            // through unchanged. With a range of 0 to 4, 5.5 is stored as 4 and a NaN as 0.
            const double v = std::isfinite(it->second) ? it->second : 0.0;
            const float stored = convertClamped<float>(p ? std::clamp(v, p->getMin(), p->getMax()) : v).value_or(0.0f);
            text += ParameterScale::realText(stored, true);
            text += ',';
        }
    return text;
}

void SpectralUsingGraph::preSave()
{
    const DSPInfo* dsp = getDSPInfo();
    if (!dsp)
        return;
    // The text holds bare values by position, so the rate and size have to be written along with
    // it; internalLoad gives up when it cannot read them.
    setProperty(kRateKey, unsignedText(dsp->intSampleRate));
    setProperty(kSizeKey, unsignedText(dsp->fftSize));
    setProperty(kValuesKey, storedText(parameterValues()));
}

void SpectralUsingGraph::internalLoad(const std::map<std::string, std::string>& properties,
                                      std::map<int32_t, double>& values) const
{
    // On each early return values stays as the caller filled it, so a missing text or an
    // unreadable layout leaves the existing curve in force.
    const std::string* text = findText(properties, kValuesKey);
    const DSPInfo* dsp = getDSPInfo();
    if (!text || !dsp)
        return;
    const std::vector<float> stored =
        graphtext::parseValues(*text, ',', "SpectralUsingGraph::internalLoad1", false);
    graphtext::StoredLayout layout;
    if (!graphtext::readLayout(findText(properties, kRateKey), findText(properties, kSizeKey), dsp->sampleRate,
                               dsp->fftSize, layout))
        return;
    // Each saved graph's share of the text is resampled onto its own bins.
    const size_t storedBins = static_cast<size_t>(layout.fftSize / 2);
    const int bins = std::min(numBins_, kBinsPerGraph);
    for (int g = 0; g < std::min(numSavedGraphs_, parameterSpaces_); ++g) {
        // Shares are counted in bins of the stored size, not the current one: text saved with an
        // fftSize of 4096 has graph 1 starting at entry 2048. Text that ends before a graph's
        // share leaves that graph and the later ones as they were.
        const size_t first = static_cast<size_t>(g) * storedBins;
        if (first >= stored.size() || storedBins == 0)
            break;
        // Filled with the current values first, so a bin that resample does not write keeps what
        // it had.
        std::vector<double> out(static_cast<size_t>(numBins_), 0.0);
        for (int b = 0; b < bins; ++b) {
            const auto it = values.find(binParameterId(g, b));
            out[static_cast<size_t>(b)] = it == values.end() ? 0.0 : it->second;
        }
        // The last share may be cut short: of 3000 entries at 2048 per graph, graph 1 gets 952,
        // and the read stays inside the parsed values.
        graphtext::resample(stored.data() + first, std::min(storedBins, stored.size() - first), layout,
                            dsp->sampleRate, dsp->fftSize, out);
        // Whatever the text held, each bin stays inside its parameter's range.
        for (int b = 0; b < bins; ++b) {
            const Parameter* p = getParameter(binParameterId(g, b));
            const double value = out[static_cast<size_t>(b)];
            values[binParameterId(g, b)] =
                p ? std::clamp(std::isfinite(value) ? value : 0.0, p->getMin(), p->getMax()) : value;
        }
    }
}

void SpectralUsingGraph::postLoad()
{
    // The base goes first because restoreCurves starts from the parameter values as they then
    // stand.
    DeclaredNodlet::postLoad();
    restoreCurves();
}

void SpectralUsingGraph::restoreCurves()
{
    // Starting from the live values makes the pass harmless without stored text: each parameter is
    // set to what it already held, and the curves are filled from them.
    std::map<int32_t, double> values = parameterValues();
    internalLoad(getOwnProperties(), values);
    for (const auto& [id, value] : values)
        if (Parameter* p = getParameter(id))
            p->setValue(static_cast<float>(value));
    for (int g = 0; g < std::min(numSavedGraphs_, parameterSpaces_); ++g)
        for (int b = 0; b < std::min(numBins_, kBinsPerGraph); ++b) {
            Parameter* p = getParameter(binParameterId(g, b));
            if (!p)
                continue;
            // Read back from the parameter instead of the map, so curve and parameter agree
            // whatever setValue made of the number.
            float value = 0.0f;
            p->getValue(value);
            setCurve(g, b, value);
            setParameterFloat(p, value);
            fireParameterUpdate(p, true);
        }
}

// Gives each preset its own three properties, built from that preset's values rather than from the
// live parameters. Without DSP settings the presets are left alone.
void SpectralUsingGraph::savePresetExtras()
{
    const DSPInfo* dsp = getDSPInfo();
    if (!dsp)
        return;
    for (const auto& preset : getPresets()) {
        std::map<int32_t, double> values;
        for (int g = 0; g < std::min(numSavedGraphs_, parameterSpaces_); ++g)
            for (int b = 0; b < std::min(numBins_, kBinsPerGraph); ++b) {
                const int id = binParameterId(g, b);
                const Parameter* p = getParameter(id);
                if (!p)
                    continue;
                // Has to precede findValue, whose result is dereferenced without a null check.
                preset->ensureValue(id, *p);
                values[id] = preset->findValue(id)->realValue;
            }
        auto& properties = preset->getProperties();
        properties[kRateKey] = unsignedText(dsp->intSampleRate);
        properties[kSizeKey] = unsignedText(dsp->fftSize);
        properties[kValuesKey] = storedText(values);
    }
}

// The counterpart of savePresetExtras. It changes the values inside the presets and leaves the
// live parameters and curves alone.
void SpectralUsingGraph::loadPresetExtras()
{
    for (const auto& preset : getPresets()) {
        std::map<int32_t, double> values;
        for (int g = 0; g < std::min(numSavedGraphs_, parameterSpaces_); ++g)
            for (int b = 0; b < std::min(numBins_, kBinsPerGraph); ++b) {
                const int id = binParameterId(g, b);
                const PresetValue* stored = preset->findValue(id);
                // A bin the preset does not list starts at 0, not at the live value, so the
                // current curve cannot leak into a preset.
                values[id] = stored ? stored->realValue : 0.0;
            }
        internalLoad(preset->getProperties(), values);
        for (const auto& [id, value] : values) {
            const Parameter* p = getParameter(id);
            if (!p)
                continue;
            preset->ensureValue(id, *p);
            preset->findValue(id)->realValue = value;
        }
    }
}

} // namespace tarvik
