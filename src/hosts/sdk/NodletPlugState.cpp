// The instance's state inside the patch: the bytes of opcode 18 as a state
// block in three module properties, given back through opcode 17 once the
// patch is built.
#include "hosts/sdk/NodletPlug.h"

#include "util/Log.h"
#include "util/StateBlock.h"

#include <charconv>

namespace tarvik {

namespace {

const char* const kPluginData = "pluginData";
const char* const kPluginDataSize = "pluginDataSize";
const char* const kPluginDataSizeCompressed = "pluginDataSizeCompressed";

// Takes the text only if the whole of it is a base-10 number that fits 64 bits. from_chars stops
// at the first character that does not belong, so "12x" ends before the x and fails the end check;
// a sign, a leading space, an empty text and an overflowing number fail too.
bool decimalCount(const std::string& text, uint64_t& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

} // namespace

void NodletPlug::preSave()
{
    if (!instance_ || !isEnabled())
        return;
    void* bytes = nullptr;
    int64_t count = 0;
    // Both the address and the byte count come back from the plug-in. When it hands out nothing,
    // the properties of an earlier save are left as they are.
    dispatch(NODLET_SDK_GET_STATE, &bytes, &count);
    if (count <= 0 || !bytes)
        return;
    StateBlock block;
    const StateBlock::Result result = StateBlock::encode(bytes, static_cast<uint64_t>(count), block);
    if (result != StateBlock::Result::Ok) {
        // The properties of an earlier save stay: older state beats none.
        Log::error("NodletPlug::preSave compress error: %s", StateBlock::describe(result));
        tellUserOfModule(stateNotSavedText(moduleName(), StateBlock::describe(result)));
        return;
    }
    // Written only after encode has succeeded, so the text and its two sizes belong to the same
    // state; postLoad needs all three to be present.
    setProperty(kPluginData, block.text);
    setProperty(kPluginDataSize, std::to_string(block.uncompressedSize));
    setProperty(kPluginDataSizeCompressed, std::to_string(block.compressedSize.value_or(0)));
}

void NodletPlug::postLoad()
{
    HostedPluginNodlet::postLoad();
    if (postLoadKeepsPatch())
        return;
    if (!hasProperty(kPluginData) || !hasProperty(kPluginDataSize) || !hasProperty(kPluginDataSizeCompressed))
        return;
    StateBlock block;
    uint64_t compressed = 0;
    if (!decimalCount(getProperty(kPluginDataSize), block.uncompressedSize) ||
        !decimalCount(getProperty(kPluginDataSizeCompressed), compressed)) {
        tellUserOfModule(moduleName() + " keeps its state: the stored sizes are not numbers");
        return;
    }
    block.text = getProperty(kPluginData);
    std::vector<uint8_t> bytes;
    const StateBlock::Result result = block.decode(bytes);
    if (result != StateBlock::Result::Ok) {
        tellUserOfModule(moduleName() + " keeps its state: " + StateBlock::describe(result));
        return;
    }
    // Asked only after decoding, so a damaged block is reported to the user even when no enabled
    // instance could take it.
    if (!instance_ || !isEnabled())
        return;
    int64_t count = static_cast<int64_t>(bytes.size());
    // The bytes belong to a local vector, so the address handed over is good only until postLoad
    // returns.
    dispatch(NODLET_SDK_SET_STATE, bytes.data(), &count);
}

} // namespace tarvik
