// The VST 2.x scan caches as the factory reads them at start-up. Input: a
// cache file's text. Every line must read without trusting it: bounded
// fields, counts a plug-in could have, and a record written back as a line
// must read back the same.
#include "FuzzSupport.h"
#include "hosts/vst2/VSTCacheRecord.h"

#include <string>

using namespace tarvik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    VSTCacheRecord::splitLines(text, [](std::string_view line) {
        NODLET_FUZZ_CHECK(line.size() <= VSTCacheRecord::kMaxLine + 1);
        VSTCacheRecord r;
        if (VSTCacheRecord::parse(line, r)) {
            NODLET_FUZZ_CHECK(!r.bundlePath.empty() && r.bundlePath.size() <= VSTCacheRecord::kMaxPath);
            NODLET_FUZZ_CHECK(!r.typeId.empty());
            NODLET_FUZZ_CHECK(r.hasIOConfig <= 1);
            NODLET_FUZZ_CHECK(r.numIns >= -1 && r.numIns <= VSTCacheRecord::kMaxChannels);
            NODLET_FUZZ_CHECK(r.numOuts >= -1 && r.numOuts <= VSTCacheRecord::kMaxChannels);
            NODLET_FUZZ_CHECK(r.hasIOConfig == 1 || (r.numIns == 0 && r.numOuts == 0));
            VSTCacheRecord back;
            NODLET_FUZZ_CHECK(VSTCacheRecord::parse(r.line(), back));
            NODLET_FUZZ_CHECK(back == r);
        }
        for (char separator : {',', ':'}) {
            std::string path;
            VSTFileListRecord f;
            if (VSTFileListRecord::parse(line, separator, path, f)) {
                NODLET_FUZZ_CHECK(!path.empty() && path.size() <= VSTCacheRecord::kMaxPath);
                NODLET_FUZZ_CHECK(path.find(separator) == std::string::npos);
                NODLET_FUZZ_CHECK(f.size.find(separator) == std::string::npos);
            }
        }
    });
    return 0;
}
