#pragma once
#include "files/sequences/StepSequenceBank.h"

#include <string>

namespace tarvik {

// Sequence files ".nmsd": the step table of sequences 1 to 64 (262,144
// signed bytes in cell order) followed by the 16 channel assignments as
// 32-bit values in the writer's byte order. No header, no checksum.
//
// Threads: GUI thread; reentrant.
namespace sequence_file {

constexpr size_t kFileBytes = StepSequenceBank::kStoredBytes + StepSequenceBank::kAssignmentBytes;

enum class Result { Loaded, CannotOpen, BadAssignment };

// Reads a file into bank. A short file leaves the rest as it was; an
// assignment that names sequences outside 1 .. 65 in either byte order
// keeps the previous assignment (the cells are still taken).
Result load(const std::string& path, StepSequenceBank& bank);

// Writes beside the target, syncs to disk and renames over it, so that a
// failed write or a crash keeps the previous file. False (and logged) when
// it failed.
bool save(const std::string& path, const StepSequenceBank& bank);

} // namespace sequence_file
} // namespace tarvik
