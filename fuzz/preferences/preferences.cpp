// The user's preferences file. Input: the file's text. A text that parses
// must give the same values again once written and read back.
#include "FuzzSupport.h"
#include "platform/preferences/PPreferences.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Value equality in which a NaN equals itself.
bool same(const tarvik::PPreferences::Value& a, const tarvik::PPreferences::Value& b)
{
    return a.type == b.type && a.integer == b.integer && a.text == b.text &&
           std::memcmp(&a.real, &b.real, sizeof a.real) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using tarvik::PPreferences;
    const std::string text(reinterpret_cast<const char*>(data), size);
    PPreferences::Map values;
    std::string why;
    if (!PPreferences::parse(text, values, why)) {
        NODLET_FUZZ_CHECK(values.empty() && !why.empty());
        return 0;
    }
    const std::string written = PPreferences::format(values);
    PPreferences::Map again;
    NODLET_FUZZ_CHECK(PPreferences::parse(written, again, why));
    NODLET_FUZZ_CHECK(again.size() == values.size());
    for (auto a = values.begin(), b = again.begin(); a != values.end(); ++a, ++b)
        NODLET_FUZZ_CHECK(a->first == b->first && same(a->second, b->second));
    NODLET_FUZZ_CHECK(PPreferences::format(again) == written);
    return 0;
}
