#pragma once
#include "platform/vst3/PVst3Base.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tarvik::vst3 {

// ".vstpreset" files: the header ("VST3", format version 1, the class id as
// 32 hex digits, the offset of the chunk list), the chunks, and the list
// ("List", count, then per chunk its four-letter id, offset and size, all
// little-endian). The component state is the "Comp" chunk and the edit
// controller's the "Cont" chunk.
//
// Reading checks every count, offset and size against the file before it is
// used; writing goes to a temporary file beside the target, checked, then
// renamed over it.
//
// Threads: reentrant (the GUI thread in practice).
class PVst3PresetFile {
public:
    struct Contents {
        Uid classId;
        bool hasComponent = false;
        std::vector<uint8_t> component;
        bool hasController = false;
        std::vector<uint8_t> controller;
    };

    static constexpr int64_t kMaxFileSize = int64_t(256) << 20;
    static constexpr int32_t kMaxChunks = 64;
    static constexpr size_t kHeaderSize = 48;

    // False with a reason when the bytes are no preset file.
    static bool parse(const uint8_t* data, size_t size, Contents& out, std::string& error);
    static bool read(const std::string& path, Contents& out, std::string& error);
    static std::vector<uint8_t> image(const Contents& contents);
    static bool write(const std::string& path, const Contents& contents, std::string& error);
};

} // namespace tarvik::vst3
