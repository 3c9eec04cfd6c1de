/*
 * Hands out a constant table with one row per per-bin spectral module, each class appearing once
 * and built without a constructor argument. The category path sorts them into modules listed
 * directly under "Spectral" and those grouped by the stream they work on, frequency or magnitude.
 */
#include "model/registry/TypeRow.h"
#include "modules/spectral/perbin/SpectralBinaryOperator.h"
#include "modules/spectral/perbin/SpectralBreeders.h"
#include "modules/spectral/perbin/SpectralFrameBuffer.h"
#include "modules/spectral/perbin/SpectralGates.h"
#include "modules/spectral/perbin/SpectralInverter.h"
#include "modules/spectral/perbin/SpectralLogicGate.h"
#include "modules/spectral/perbin/SpectralScalers.h"
#include "modules/spectral/perbin/SpectralShifters.h"
#include "modules/spectral/perbin/SpectralStretchers.h"
#include "modules/spectral/perbin/SpectralSustain.h"

#include <span>

namespace tarvik {

// The per-bin spectral modules: palette name, category path and constructor arguments of each.
std::span<const BasicNodletsCatalogue::Row> perBinSpectralTypes()
{
    // A palette name need not be unique: "Gate" stands for FrequencyGate under "Frequency" and for
    // MagnitudeGate under "Magnitude", so only name and path together tell the rows apart. A tab
    // closes each level of the path. "Inverter" and "Inversion" are two different classes,
    // SpectralInverter and FrequencyInversion.
    static constexpr BasicNodletsCatalogue::Row kRows[] = {
        typeRow<FrequencyScaler>("Pitch Scaler", "Spectral\t"),
        typeRow<SpectralSustain>("Sustain", "Spectral\t"),
        typeRow<SpectralInverter>("Inverter", "Spectral\t"),
        typeRow<FrequencyBinaryOperator>("Binary Operator", "Spectral\tFrequency\t"),
        typeRow<FrequencyGate>("Gate", "Spectral\tFrequency\t"),
        typeRow<FrequencyBuffer>("Buffer", "Spectral\tFrequency\t"),
        typeRow<FrequencyShifter>("Shifter", "Spectral\tFrequency\t"),
        typeRow<FrequencyStretcher>("Stretcher", "Spectral\tFrequency\t"),
        typeRow<FrequencyBreeder>("Breeder", "Spectral\tFrequency\t"),
        typeRow<FrequencyInversion>("Inversion", "Spectral\tFrequency\t"),
        typeRow<FrequencyLogicGate>("Logic Gate", "Spectral\tFrequency\t"),
        typeRow<MagBinaryOperator>("Binary Operator", "Spectral\tMagnitude\t"),
        typeRow<MagnitudeGate>("Gate", "Spectral\tMagnitude\t"),
        typeRow<MagnitudeBuffer>("Buffer", "Spectral\tMagnitude\t"),
        typeRow<MagnitudeScaler>("Scaler", "Spectral\tMagnitude\t"),
        typeRow<MagnitudeShifter>("Shifter", "Spectral\tMagnitude\t"),
        typeRow<MagnitudeStretcher>("Stretcher", "Spectral\tMagnitude\t"),
        typeRow<MagnitudeBreeder>("Breeder", "Spectral\tMagnitude\t"),
        typeRow<MagnitudeLogicGate>("Logic Gate", "Spectral\tMagnitude\t"),
    };
    // The caller receives a view, not a copy; the rows live in static storage and outlast the
    // call.
    return kRows;
}

} // namespace tarvik
