// Catalogue documents and PVOC analysis files, the two formats the group
// catalogue and the media pool read from outside. Input: a line "catalog"
// or "pvoc", then the document or the file's bytes. Whatever they say,
// reading never crashes; a catalogue's entries written out read back as as
// many entries, and a loaded analysis has every frame it counts.
#include "FuzzSupport.h"
#include "document/catalog/CatalogSerializer.h"
#include "files/pvoc/PVOCFile.h"
#include "util/Log.h"

#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        tarvik::Log::setSink([](tarvik::Log::Level, const std::string&) {}, true);
        return true;
    }();
    (void)quiet;
    tarvik::fuzz::FuzzLines lines(data, size);
    const std::string_view kind = lines.line();
    const std::string_view rest = lines.rest();
    if (kind == "catalog") {
        std::vector<tarvik::CatalogEntry> entries;
        if (tarvik::CatalogSerializer::loadText(rest, entries)) {
            std::vector<tarvik::CatalogEntry> again;
            NODLET_FUZZ_CHECK(tarvik::CatalogSerializer::loadText(tarvik::CatalogSerializer::text(entries), again));
            NODLET_FUZZ_CHECK(again.size() == entries.size());
        }
    } else if (kind == "pvoc") {
        std::istringstream in{std::string(rest)};
        tarvik::PVOCFile file("fuzz.pv");
        if (file.read(in, int64_t(rest.size())) == tarvik::PVOCFile::Loaded) {
            NODLET_FUZZ_CHECK(file.frameCount >= 0 && file.fftSize >= 2);
            NODLET_FUZZ_CHECK(file.magnitudeFrames.size() == size_t(file.frameCount));
            float sum = 0.0f;
            for (int32_t f = 0; f < file.frameCount; ++f)
                sum += file.magnitudeFrame(f)[file.binCount() - 1] + file.frequencyFrame(f)[0];
            (void)sum;
        }
    }
    return 0;
}
