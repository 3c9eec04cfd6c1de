#pragma once
#include "modules/spectral/graph/SpectralUsingGraph.h"

#include <memory>
#include <string>

namespace tarvik {

class AudioFileChoices;

// "Spectral Graph": a spectral source playing one drawn curve, every frame
// alike: the curve on the magnitude output, each sounding bin's frequency
// on the frequency output. The curve is drawn, set bin by bin through the
// per-bin parameters, or taken with its frequencies from the first frame
// of a pooled PVOC analysis ("PVOC File").
//
// Threads: process() reads the curve and the frequency table; the file is
// read and the pool's notices arrive on the GUI thread.
class SpectralGraph : public SpectralUsingGraph {
public:
    static constexpr const char* kTypeId = "com.tarvik.SpectralGraph";
    enum Param : int32_t { ParamPVOCFile = 608192, ParamShortcut = 608193 };

    SpectralGraph();
    ~SpectralGraph() override;

    void initialize() override;
    void dspInfoChanged() override;
    void process() override;

    void mediaFileAdded(const std::string& path, const std::string& name, int kind);
    void mediaFileRemoved(const std::string& path, const std::string& name, int kind);

    // Takes curve and frequencies from the first frame of the pooled file
    // "PVOC File" names; nothing changes for a name the pool lacks or a file
    // that is no PVOC analysis.
    void loadPVOCFile();

private:
    std::unique_ptr<AudioFileChoices> choices_;
};

} // namespace tarvik
