/*
 * Ties four module types to two panel classes: the matrix mixer has its own panel, while the
 * stereo, straight and ITU output mixers share MixerGUI through their Mixer reference.
 */
#include "widgets/mixers/MixerPanels.h"

#include "modules/audio/mixing/MatrixMixer.h"
#include "modules/audio/mixing/Mixer.h"
#include "modules/audio/mixing/MixerITUOut.h"
#include "modules/audio/mixing/MixerStereoOut.h"
#include "modules/audio/mixing/MixerStraightOut.h"
#include "widgets/mixers/MatrixMixerGUI.h"
#include "widgets/mixers/MixerGUI.h"

namespace tarvik {

void addMixerPanels(ModulePanels::List& panels)
{
    ModulePanels::add<MatrixMixer, MatrixMixerGUI, MatrixMixer>(panels);
    ModulePanels::add<Mixer, MixerGUI, MixerStereoOut, MixerStraightOut, MixerITUOut>(panels);
}

} // namespace tarvik
