// Fuzzes the print and scan formats of the OSC extractors and creators
// (ValueFormat) and the extractors' reading of a received message. Input: a
// line with the format text, a line with a text to scan, a line whose first
// four bytes pick the four argument modes of an extractor, then the argument
// part of an OSC message (type tags and data).
#include "FuzzSupport.h"
#include "model/context/DSPInfo.h"
#include "model/parameters/Parameter.h"
#include "modules/osc/OSCExtractor.h"
#include "modules/osc/OSCExtractor2.h"
#include "modules/osc/ValueFormat.h"
#include "osc/packet/OSCArgumentReader.h"
#include "support/FakeNodletContext.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace tarvik;

void checkPrinted(const char* out, size_t size)
{
    NODLET_FUZZ_CHECK(std::memchr(out, '\0', size) != nullptr);
}

void formats(std::string_view format, std::string_view input, double value)
{
    for (ValueFormat::Use use : {ValueFormat::Use::Print, ValueFormat::Use::Scan}) {
        ValueFormat f;
        std::string error;
        const bool parsed = f.parse(format, use, error);
        NODLET_FUZZ_CHECK(parsed == error.empty());
        NODLET_FUZZ_CHECK(parsed == (f.kind() != ValueFormat::Kind::None));
        char out[512];
        if (f.printDouble(value, out, sizeof out))
            checkPrinted(out, sizeof out);
        if (f.printInt(static_cast<int32_t>(format.size()) - 7, out, 16))
            checkPrinted(out, 16);
        float v = 0.0f;
        int32_t i = 0;
        f.scanFloat(input, v);
        f.scanInt(input, i);
    }
}

// Listening at "/x", one message there and one to its address method, then
// a block.
void extract(OSCExtractorBase& module, const std::vector<OSCArgument>& args)
{
    module.setParameterString(module.getParameter(OSCExtractorBase::Address), "x");
    module.executeCommand(OSCExtractorBase::kSetAddressCommand, "");
    module.oscMessage("/x", args);
    module.oscMessage("/x/address_set", args);
    module.process();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tarvik::fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tarvik::fuzz::FuzzLines lines(data, size);
    const std::string format(lines.line());
    const std::string input(lines.line());
    const std::string modes(lines.line());
    const std::string_view rest = lines.rest();
    double value = 0.0;
    if (input.size() >= sizeof value)
        std::memcpy(&value, input.data(), sizeof value);
    formats(format, input, value);

    std::vector<OSCArgument> args;
    OSCArgumentReader::readArguments(rest.size(), reinterpret_cast<const uint8_t*>(rest.data()), args);

    static DSPInfo dsp(44100, 64, 512, 2, 0, 0);
    test::FakeNodletContext context(&dsp);
    OSCExtractor2 two(4, 0);
    two.init(&context, &dsp);
    for (uint32_t k = 1; k <= 4; ++k) {
        Parameter* mode = two.getParameter(OSCExtractor2::typeParamId(k));
        two.setParameterDouble(mode, k <= modes.size() ? double(uint8_t(modes[k - 1]) % 4) : 0.0);
        two.fireParameterUpdate(mode, true);
        Parameter* text = two.getParameter(OSCExtractor2::valueParamId(k));
        two.setParameterString(text, format);
        two.fireParameterUpdate(text, true);
    }
    extract(two, args);
    OSCExtractor one(4, 0);
    one.init(&context, &dsp);
    extract(one, args);
    OSCExtractor discrete(8, 1);
    discrete.init(&context, &dsp);
    extract(discrete, args);
    return 0;
}
