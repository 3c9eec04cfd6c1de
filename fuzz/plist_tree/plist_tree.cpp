// Whole property-list trees (a unit's class info, preset files and bundle
// lists). Input: the XML text. Whatever it holds, parsing ends with a tree
// or a reason, and a tree's own XML form reads back as the same tree.
#include "FuzzSupport.h"
#include "platform/bundle/PPlistNode.h"

#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    tarvik::PPlistNode tree;
    std::string why;
    if (!tarvik::PPlistNode::parse(text, tree, why)) {
        NODLET_FUZZ_CHECK(!why.empty());
        return 0;
    }
    const std::string xml = tree.toXml();
    tarvik::PPlistNode again;
    NODLET_FUZZ_CHECK(tarvik::PPlistNode::parse(xml, again, why));
    NODLET_FUZZ_CHECK(again.toXml() == xml);
    return 0;
}
