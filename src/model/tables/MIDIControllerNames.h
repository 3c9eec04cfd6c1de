#pragma once

namespace tarvik {

// The names of the 128 MIDI controllers, indexed by controller number, that
// the controller remappers and filters show in their parameter names and
// choices (entries 32 to 63, the low bytes, repeat entries 0 to 31). Each
// name is at most 79 characters.
//
// The table is constant from program start; any thread may read it.
extern const char* const controllerNameTable[128];

} // namespace tarvik
