/*
 * Lists the spectral modules as constant rows for the module catalogue. Rows made with typeRow
 * name just the class, while typeRowFor also takes an explicit type id and a constructor argument,
 * which lets one class appear as several modules.
 */
#include "model/registry/TypeRow.h"
#include "modules/spectral/FFT.h"
#include "modules/spectral/SpectralCrossFader.h"
#include "modules/spectral/SpectralFileLooper.h"
#include "modules/spectral/SpectralFreeze.h"
#include "modules/spectral/SpectralResynthesizer.h"
#include "modules/spectral/SpectralVariable.h"
#include "modules/spectral/graph/SpectralBinDelay.h"
#include "modules/spectral/graph/SpectralGraph.h"
#include "modules/spectral/graph/SpectralGraphAnalyzer.h"
#include "modules/spectral/graph/SpectralGraphEditor.h"
#include "modules/spectral/iFFT.h"

#include <span>

namespace tarvik {

// The spectral modules: palette name, category path and constructor arguments of each.
std::span<const BasicNodletsCatalogue::Row> spectralTypes()
{
    // Tabs end each level of a category path, so "Spectral\tGraph Analyzer\t" is two levels deep.
    // SpectralBinDelay has two rows that differ in id, name and flag, and the analyzer has one row
    // per channel count. Both "Variable" rows share a palette name and are told apart by their
    // category.
    static constexpr BasicNodletsCatalogue::Row kRows[] = {
        typeRow<FFT>("FFT", "Spectral\t"),
        typeRow<iFFT>("iFFT", "Spectral\t"),
        typeRow<SpectralResynthesizer>("Resynthesizer", "Spectral\t"),
        typeRow<SpectralCrossFader>("CrossFader", "Spectral\t"),
        typeRow<SpectralGraphEditor>("Graph EQ", "Spectral\t"),
        typeRow<SpectralFreeze>("Freeze", "Spectral\t"),
        typeRow<SpectralFileLooper>("File Looper", "Spectral\t"),
        typeRow<SpectralGraph>("Graph", "Spectral\t"),
        typeRowFor<SpectralBinDelay>("com.tarvik.SpectralBinDelay", "Bin Delay (wrong)", "Spectral\t", false),
        typeRowFor<SpectralBinDelay>("com.tarvik.SpectralBinDelay2", "Bin Delay", "Spectral\t", true),
        typeRowFor<SpectralGraphAnalyzer>("com.tarvik.SpectralGraphAnalyzer_1", "1 channel", "Spectral\tGraph Analyzer\t", 1),
        typeRowFor<SpectralGraphAnalyzer>("com.tarvik.SpectralGraphAnalyzer_2", "2 channels", "Spectral\tGraph Analyzer\t", 2),
        typeRowFor<SpectralGraphAnalyzer>("com.tarvik.SpectralGraphAnalyzer_4", "4 channels", "Spectral\tGraph Analyzer\t", 4),
        typeRow<FrequencyVariable>("Variable", "Spectral\tFrequency\t"),
        typeRow<MagnitudeVariable>("Variable", "Spectral\tMagnitude\t"),
    };
    // The returned span stays valid because the array is static.
    return kRows;
}

} // namespace tarvik
