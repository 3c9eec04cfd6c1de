#pragma once
#include "model/context/OSCArgument.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tarvik {

// Reads the argument part of a received OSC message (type-tag string
// included) into OSCArgument records. With a usable type-tag string the tags
// drive the reading: 'i', 'f', 's' and 'S' give arguments; tags whose data
// size is known ('b', 'h', 't', 'd', 'c', 'r', 'm') are passed over with
// their data; other tags are passed over. Without one, the words are guessed
// (integers in -1000..1000000, then floats, then strings).
//
// Reads only inside the given bytes, keeps no state and holds no lock; any
// thread. Allocates only the texts of string arguments.
class OSCArgumentReader {
public:
    // Appends every argument; missing data ends the reading.
    static void readArguments(size_t length, const uint8_t* bytes, std::vector<OSCArgument>& out);
    // The first argument; false when there is none.
    static bool readFirstArgument(size_t length, const uint8_t* bytes, OSCArgument& out);
    // The readers of data without a usable type-tag string.
    static void guessArguments(const uint8_t* bytes, size_t length, std::vector<OSCArgument>& out);
    static bool guessFirstArgument(const uint8_t* bytes, size_t length, bool skipFirst, OSCArgument& out);
    // Appends a space and the argument as text ("%f" floats, "%d" ints).
    static void argumentToText(std::string& line, const OSCArgument& argument);

    // Whether a valid OSC string starts at offset d of the part (printable
    // ASCII, a NUL inside, NUL padding to the next word); its character
    // count goes to length.
    static bool validString(const uint8_t* bytes, size_t length, size_t d, size_t& characters);
    // Whether the part starts with a usable type-tag string; dataStart is
    // where its argument data begins.
    static bool usableTypeTags(const uint8_t* bytes, size_t length, size_t& dataStart);
};

} // namespace tarvik
