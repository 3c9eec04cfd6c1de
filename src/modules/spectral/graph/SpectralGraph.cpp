/*
 * Plays a fixed magnitude curve with a table of bin frequencies, repeating both in each output
 * frame. The curve can be filled from a pooled analysis file: choosing a name runs loadPVOCFile(),
 * which sends magnitudes through the bin parameters and writes frequencies straight into the
 * table. choices_ keeps the file list in step with the media pool through the two mediaFile
 * callbacks, and process() only reads the results.
 */
#include "modules/spectral/graph/SpectralGraph.h"

#include "document/media/MediaPool.h"
#include "files/pvoc/PVOCFile.h"
#include "modules/audio/common/AudioFileChoices.h"

#include <algorithm>
#include <cmath>

namespace tarvik {

namespace {
// Must stay the first choice, because mediaFileRemoved() selects index 0 when the chosen file goes
// away.
const char* const kNoFile = "        None";
} // namespace

SpectralGraph::SpectralGraph() : SpectralUsingGraph(1, 1, 1, 1.0)
{
    declare(kTypeId, "Spectral Graph");
    pins(SignalFrequency, 0, 1);
    pins(SignalMagnitude, 0, 1);
    textParam(ParamPVOCFile, "PVOC File")
        .text(kNoFile)
        .control(Control::Choice)
        .choices({kNoFile})
        .property("isMediaPoolPVOC", "1")
        .property("isFilename", "1")
        .onChange([this] { loadPVOCFile(); });
    param(ParamShortcut, "MediaPool Shortcut")
        .range(0, 1)
        .step(0.01)
        .unit("")
        .decimals(3)
        .curve(0)
        .control(Control::MediaPoolShortcut)
        .visible(false)
        .remote(true);
    // Built after textParam() because it takes a reference to that parameter.
    choices_ = std::make_unique<AudioFileChoices>(
        *getParameter(ParamPVOCFile),
        [this](const std::string& path, const std::string& name, int kind) { mediaFileAdded(path, name, kind); },
        [this](const std::string& path, const std::string& name, int kind) { mediaFileRemoved(path, name, kind); },
        MediaPool::PVOC);
}

// Defined here, where AudioFileChoices is a complete type; the header only forward-declares it,
// and unique_ptr needs the full type to delete it.
SpectralGraph::~SpectralGraph() = default;

void SpectralGraph::initialize()
{
    SpectralUsingGraph::initialize();
    nameActiveBins("Mag for ");
}

void SpectralGraph::dspInfoChanged()
{
    SpectralUsingGraph::dspInfoChanged();
    releaseBinParameters();
    initialize();
    // The file is loaded once initialize() has set up the bins again, and before postLoad(), so
    // whatever that restores is applied over the file's values.
    loadPVOCFile();
    SpectralUsingGraph::postLoad();
}

void SpectralGraph::mediaFileAdded(const std::string&, const std::string& name, int)
{
    getParameter(ParamPVOCFile)->addChoice(name);
}

void SpectralGraph::mediaFileRemoved(const std::string&, const std::string& name, int)
{
    Parameter* p = getParameter(ParamPVOCFile);
    // Compared before the name leaves the choice list, while the parameter still refers to it.
    const bool selected = p->getStringValue() == name;
    p->removeChoice(name);
    if (selected) {
        setParameterInt(p, 0);
        fireParameterUpdate(p, true);
    }
}

void SpectralGraph::loadPVOCFile()
{
    const Parameter* parameter = getParameter(ParamPVOCFile);
    MediaPool* pool = MediaPool::existing();
    if (!parameter || !pool || numBins() == 0)
        return;
    // The reader stays alive to the end of the function, as the record and frame pointers taken
    // below belong to the pool.
    MediaPool::Reader pin(*pool);
    const MediaPoolRecord* record = pin->findName(parameter->getStringValue());
    const PVOCFile* file = record ? record->pvoc() : nullptr;
    if (!file || file->frameCount < 1 || file->magnitudeFrames.empty())
        return;
    const int fileBins = std::max(file->fftSize, 0) / 2;
    const float* magnitudes = file->magnitudeFrame(0);
    const float* frequencies = file->frequencyFrame(0);
    // Bins beyond the file get magnitude 0 and keep their frequency; surplus file bins are
    // ignored. A file with FFT size 1024 fills bins 0 .. 511 of a module with 1024 bins and zeroes
    // 512 .. 1023.
    for (int k = 0; k < numBins(); ++k) {
        const bool inFile = k < fileBins;
        if (Parameter* p = getParameter(k)) {
            setParameterFloat(p, inFile ? magnitudes[k] : 0.0f);
            fireParameterUpdate(p, true);
        }
        if (inFile)
            setBinFrequency(k, frequencies[k]);
    }
}

void SpectralGraph::process()
{
    const int bins = numBins();
    auto& magnitudes = magnitudePorts().out(0);
    auto& frequencies = frequencyPorts().out(0);
    const size_t frames = std::min(magnitudes.size(), frequencies.size());
    for (size_t f = 0; f < frames; ++f) {
        float* m = magnitudes[f];
        float* hz = frequencies[f];
        if (!m || !hz)
            continue;
        for (int k = 0; k < bins; ++k) {
            const float v = curve(0, k);
            m[k] = v;
            // A silent bin reports 0 Hz instead of its table frequency, and so does a NaN
            // magnitude.
            hz[k] = (v != 0.0f && !std::isnan(v)) ? binFrequency(k) : 0.0f;
        }
    }
}

} // namespace tarvik
