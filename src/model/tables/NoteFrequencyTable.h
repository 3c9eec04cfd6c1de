#pragma once
#include <array>

namespace tarvik {

// The frequencies of the 128 MIDI notes in single precision: entry n is
// 8.175798915643709 * 2^(n/12) Hz, so note 69 is 440 Hz and note 60
// 261.6255798339844 Hz. Built on first use, without the application; any
// thread may read it (the first call may come from a processing thread: it
// allocates nothing).
const std::array<float, 128>& noteFrequencyTable();

} // namespace tarvik
