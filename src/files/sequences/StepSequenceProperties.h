#pragma once
#include "files/sequences/PlayListState.h"
#include "files/sequences/StepSequenceBank.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tarvik {

// The step sequencer's state as string properties of its module in a
// patch: the step table zlib-compressed and base64-encoded with the sum of
// its compressed bytes, the channel assignment base64-encoded with its sum,
// the play list as text lines, and its bounds and defaults.
//
// Everything read is bounded before use: sizes and counts outside what
// the format can hold are refused, a block whose sum, size or zlib stream
// does not check out leaves the state as it was, and sequence numbers and
// step counts are held inside the step table.
//
// Threads: GUI thread (saving and loading patches); reentrant.
namespace step_sequence_properties {

using PropertyList = std::vector<std::pair<std::string, std::string>>;
// Finds a property: true with its value when the patch holds it.
using Lookup = std::function<bool(const char* key, std::string& value)>;

// The twelve properties in their saved order.
PropertyList encode(const StepSequenceBank& bank, const PlayListState& list);

// Reads the properties that are present into bank and list. Every problem
// is logged; the returned texts are the ones the user should be shown
// (blocks that were refused), empty when nothing was refused.
std::vector<std::string> decode(const Lookup& lookup, StepSequenceBank& bank, PlayListState& list);

// One play list event as its text line (with the line feed).
std::string eventLine(const PlayListEvent& e);

} // namespace step_sequence_properties
} // namespace tarvik
