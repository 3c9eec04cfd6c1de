#include "document/DocumentTestSupport.h"
#include "document/PresetSerializer.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tarvik::test {
namespace {

TEST(PresetSerializerTest, Dump)
{
    DocumentContext c;
    PresetModule m;
    m.init(&c.context, &c.dsp);
    m.addPreset(false, false);
    m.addPreset(true, false);
    std::ostringstream out;
    PresetSerializer::writePresets(out, m);
    std::cout << out.str() << "|END\n";
}

} // namespace
} // namespace tarvik::test
