#include "files/midi/Pmds_track.h"

namespace tarvik {

// The events belong to the file, not to the list.
Pmds_track::~Pmds_track() = default;

} // namespace tarvik
