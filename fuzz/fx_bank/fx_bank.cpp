// Bank and program files as a plug-in host reads them. Input: the file's
// bytes. An image that loads must give back the same bytes in file order,
// load again from them, and keep every record and chunk inside itself.
#include "FuzzSupport.h"
#include "platform/vst2/VSTFxBank.h"

#include <algorithm>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    VSTFxBank bank;
    if (!bank.loadMemory(data, static_cast<int64_t>(size)))
        return 0;
    NODLET_FUZZ_CHECK(bank.hasImage() && bank.getLength() == static_cast<int32_t>(size));
    if (bank.isChunk()) {
        NODLET_FUZZ_CHECK(bank.chunkBytes() + bank.chunkSize() <= bank.getImage() + bank.getLength());
    } else if (bank.fxMagic() == VSTFxBank::kBankMagic) {
        for (int32_t i = 0; i < bank.count(); ++i) {
            const int64_t end = int64_t(bank.recordOffset(i)) + VSTFxBank::kProgramHeader + 4 * int64_t(bank.recordParams(i));
            NODLET_FUZZ_CHECK(bank.recordParams(i) >= 0 && end <= bank.getLength());
            (void)bank.programName(i);
        }
    }
    const std::vector<uint8_t> file = bank.fileImage();
    NODLET_FUZZ_CHECK(file.size() == size && std::equal(file.begin(), file.end(), data));
    VSTFxBank again;
    NODLET_FUZZ_CHECK(again.loadMemory(file.data(), static_cast<int64_t>(file.size())));
    return 0;
}
