#pragma once
#include "document/PresetCache.h"
#include "document/xml/SerializerBase.h"

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

namespace tinyxml2 {
class XMLElement;
}

namespace tarvik {

class Nodlet;

// Presets documents (root "NodletPresets"): presets files (".nprs"), the
// default presets of a module type, and the compressed "Presets" block that
// every module element of a patch carries. Writes a module's preset list as
// such a document and reads one back into a module, with the rules on which
// module types may take which documents.
//
// Serializers live for one operation. Main thread (module windows, module
// commands, the patch reader and writer); no lock of its own.
class PresetSerializer : public SerializerBase {
public:
    PresetSerializer();
    ~PresetSerializer() override;

    // Presets blocks read while set go through this serializer's cache
    // (one patch load); the cache ends with the serializer.
    bool useCache = false;

    // The presets document of the module: prolog, root with the type, one
    // Preset element per preset, no line feed after the root end tag.
    static void writePresets(std::ostream& out, Nodlet& module);
    // Replaces the module's presets by those of a parsed document; nothing
    // for a root of another name. type, uSize and checkSum only file the
    // result in the cache (presets files pass "", 0, 0).
    void readPresets(const tinyxml2::XMLElement& root, Nodlet& module, const std::string& type, uint64_t uSize,
                     int64_t checkSum);

    // Writes a presets file safely (SafeFileWriter). False, with an error
    // line and a message to the user, when it cannot be written; the former
    // file is then untouched.
    static bool savePresetsToFile(Nodlet& module, const std::string& path);
    // Whether the file is a presets document of a type the module takes.
    static bool presetsBelongsToNodlet(Nodlet& module, const std::string& path);
    // Loads a presets file into the module; "Presets are not for this type
    // of nodlet" when its type does not fit. The module's presets are
    // replaced only once the whole file has been read: true then; false (the
    // presets untouched) for a file that cannot be read or parsed, of
    // another type, or without a presets root.
    bool loadPresetsFromFile(Nodlet& module, const std::string& path);

    // The families whose members share presets across sizes.
    static bool isSameNodletFamily(const std::string& moduleType, const std::string& presetsType);
    // Whether presets of presetsType may be loaded into a module of moduleType.
    static bool acceptsPresetsType(const std::string& moduleType, const std::string& presetsType);
    // The type a module's presets carry: a placeholder's saved type id.
    static std::string presetsTypeOf(Nodlet& module);

    // The module's "Presets" element at the given indentation: the document
    // with its last byte replaced by NUL, zlib-compressed, base64-encoded,
    // with its size and signed byte sum. Nothing for a module without
    // presets. A module standing in for another (StandInModule) writes back
    // the block it was loaded with.
    static void savePresetsToStreamCompressed(std::ostream& out, Nodlet& module, int indentation);
    // Reads a "Presets" element into the module (a module standing in for
    // another keeps it as it stands); other elements are ignored.
    // A damaged block (checksum, sizes, compression) is logged and leaves
    // the module's presets as they were.
    void loadPresetsCompressed(const tinyxml2::XMLElement& element, Nodlet& module);

private:
    static void parsePresets(const tinyxml2::XMLElement& root, Nodlet& module, PresetCache::Presets& out);
    static void applyPresets(const PresetCache::Presets& presets, Nodlet& module);

    std::unique_ptr<PresetCache> cache_;
};

} // namespace tarvik
