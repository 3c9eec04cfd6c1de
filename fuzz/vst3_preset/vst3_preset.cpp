// VST 3 preset files as the host reads them (downloaded presets among
// them). Input: the file's bytes. A file that parses must keep its chunks
// inside itself, and writing what was read must parse back to the same.
#include "FuzzSupport.h"
#include "platform/vst3/PVst3PresetFile.h"

#include <string>
#include <vector>

using tarvik::vst3::PVst3PresetFile;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PVst3PresetFile::Contents contents;
    std::string error;
    if (!PVst3PresetFile::parse(data, size, contents, error)) {
        NODLET_FUZZ_CHECK(!error.empty());
        return 0;
    }
    NODLET_FUZZ_CHECK(contents.component.size() <= size && contents.controller.size() <= size);
    const std::vector<uint8_t> image = PVst3PresetFile::image(contents);
    PVst3PresetFile::Contents again;
    NODLET_FUZZ_CHECK(PVst3PresetFile::parse(image.data(), image.size(), again, error));
    NODLET_FUZZ_CHECK(again.component == contents.component && again.controller == contents.controller &&
                      again.hasComponent == contents.hasComponent && again.classId == contents.classId);
    return 0;
}
