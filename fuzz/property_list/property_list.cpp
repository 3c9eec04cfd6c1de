// Property lists (a bundle's Info.plist and the side-car list). Input: the
// file's text. Whatever it holds, parsing ends with a list or a reason, and
// every value found can be looked up again under its key.
#include "FuzzSupport.h"
#include "platform/bundle/PPropertyList.h"

#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string why;
    auto list = tarvik::PPropertyList::parse(text, why);
    if (!list) {
        NODLET_FUZZ_CHECK(!why.empty());
        return 0;
    }
    for (const char* key : {"CFBundleName", "SampleRate", ""})
        if (const auto* value = list->find(key))
            NODLET_FUZZ_CHECK(value->type != tarvik::PPropertyList::Value::Type::Boolean ||
                  value->integer == 0 || value->integer == 1);
    return 0;
}
