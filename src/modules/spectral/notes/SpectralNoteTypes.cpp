/*
 * Hands out a constant table of rows, one per form in which a spectral note module can be made.
 * The displays and extractors take two rows per class, told apart by the constructor argument 0 or
 * 1 at the end; the three other classes have one form and give no argument.
 */
#include "model/registry/TypeRow.h"
#include "modules/spectral/notes/SpectralBinMonitor.h"
#include "modules/spectral/notes/SpectralCherizer.h"
#include "modules/spectral/notes/SpectralToFreqAmp.h"
#include "modules/spectral/notes/SpectralToMIDI.h"

#include <span>

namespace tarvik {

// The spectral note modules: palette name, category path and constructor arguments of each.
std::span<const BasicNodletsCatalogue::Row> spectralNoteTypes()
{
    // The id in a typeRowFor row has to agree with the class's kTypeIds entry for its argument: 1
    // goes with the ".Terminal" id, 0 with the plain one.
    static constexpr BasicNodletsCatalogue::Row kRows[] = {
        typeRowFor<FrequencyValueDisplay>("com.tarvik.FrequencyValueDisplay", "Frequency Value Display", "Monitoring\tSpectral\t", 0),
        typeRowFor<FrequencyValueDisplay>("com.tarvik.FrequencyValueDisplay.Terminal", "Frequency Value Display (Terminal)", "Monitoring\tSpectral\t", 1),
        typeRowFor<MagnitudeValueDisplay>("com.tarvik.MagnitudeValueDisplay", "Magnitude Value Display", "Monitoring\tSpectral\t", 0),
        typeRowFor<MagnitudeValueDisplay>("com.tarvik.MagnitudeValueDisplay.Terminal", "Magnitude Value Display (Terminal)", "Monitoring\tSpectral\t", 1),
        typeRowFor<FrequencyValueExtractor>("com.tarvik.FrequencyValueExtractor", "Frequency Value Extractor", "Monitoring\tSpectral\t", 0),
        typeRowFor<FrequencyValueExtractor>("com.tarvik.FrequencyValueExtractor.Terminal", "Frequency Value Extractor (Terminal)", "Monitoring\tSpectral\t", 1),
        typeRowFor<MagnitudeValueExtractor>("com.tarvik.MagnitudeValueExtractor", "Magnitude Value Extractor", "Monitoring\tSpectral\t", 0),
        typeRowFor<MagnitudeValueExtractor>("com.tarvik.MagnitudeValueExtractor.Terminal", "Magnitude Value Extractor (Terminal)", "Monitoring\tSpectral\t", 1),
        typeRow<SpectralToMIDI>("Spectral To MIDI", "Spectral\t"),
        typeRow<SpectralCherizer>("Cherizer", "Spectral\t"),
        typeRow<SpectralToFreqAmp>("Spectral To Loudest Freq/Amp", "Spectral\t"),
    };
    // The span only points at kRows, whose static storage keeps it valid after the return.
    return kRows;
}

} // namespace tarvik
