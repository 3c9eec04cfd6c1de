#include "modules/Register.h"

#include "model/registry/BasicNodletsCatalogue.h"
#include "modules/midi/timed2/MIDIKeySwitch.h"
#include "modules/midi/timed2/MIDIParticleArpegiator.h"
#include "modules/midi/timed2/MatrixSequencer.h"

#include <cstdint>

namespace tarvik {

// The creators of the key switch, the matrix sequencers and the particle
// arpeggiator, the ids taken from the classes.
void registerTimedMIDIModules2()
{
    registerModule<MIDIKeySwitch>();
    registerModule<MIDIParticleArpegiator>();
    using Size = std::uint32_t;
    registerModule<MatrixSequencer>(typeIdFor(MatrixSequencer::kTypeIds, 4u));
    registerModule<MatrixSequencer, Size, Size>(typeIdFor(MatrixSequencer::kTypeIds, 8u));
    registerModule<MatrixSequencer, Size, Size, Size>(typeIdFor(MatrixSequencer::kTypeIds, 104u));
    registerModule<MatrixSequencer, Size, Size, Size>(typeIdFor(MatrixSequencer::kTypeIds, 108u));
}

} // namespace tarvik
