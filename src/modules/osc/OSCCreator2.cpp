/*
 * Builds each message argument from a type and a text of its own. Parameter changes end up in one
 * atomic type per argument and in a shared snapshot that holds the raw text, its parsed print
 * format and its split list. The base class brackets its makeArgument calls with beginSend and
 * endSend, which hold one snapshot for the block, so string arguments can point straight into it.
 * A new text replaces the snapshot and never edits the published one.
 */
#include "modules/osc/OSCCreator2.h"

#include "model/parameters/Parameter.h"
#include "util/ConvertClamped.h"
#include "util/Log.h"
#include "util/StringTools.h"
#include "util/threads/MutexLocker.h"

#include <algorithm>
#include <cmath>

namespace tarvik {

OSCCreator2::OSCCreator2(uint32_t n, int32_t discrete)
    : OSCCreatorBase(n, discrete, kMaxSize), types_(new std::atomic<int32_t>[n_]), buffers_(n_)
{
    declare(oscShapeTypeId(kTypeIds, {n_, discrete_ ? 1 : 0}, "com.tarvik.OSCCreator2"), "OSC Creator")
        .removeFlags(FlagRandomize);
    // Id 0 is the base class's address, so argument k takes ids 2k-1 and 2k: argument 1 has 1 and
    // 2, argument 8 has 15 and 16.
    for (uint32_t k = 1; k <= n_; ++k) {
        const std::string number = std::to_string(k);
        param(typeParamId(k), "OSC Parameter " + number + " Type")
            .choices({"Float from input", "Int from input", "String", "Format string with float input",
                      "Format string with int input", "Indexed String"});
        textParam(valueParamId(k), "OSC Parameter " + number + " Value")
            .visible(true)
            .remote(true)
            .property("useLargeTextBox", "1");
        types_[k - 1].store(FloatInput, std::memory_order_relaxed);
    }
    // An empty snapshot is published at once, because readValueTexts starts from a copy of the
    // current one. Both it and makeArgument index the vectors by argument, so all three need n_
    // entries from the start.
    auto texts = std::make_shared<Texts>();
    texts->values.resize(n_);
    texts->formats.resize(n_);
    texts->lists.resize(n_);
    texts_.store(std::move(texts));
}

OSCCreator2::~OSCCreator2()
{
    leaveClock();
}

void OSCCreator2::initialize()
{
    OSCCreatorBase::initialize();
    for (uint32_t k = 0; k < n_; ++k)
        types_[k].store(FloatInput, std::memory_order_relaxed);
}

// A refresh reads every value text in one pass; a change reads its own.
void OSCCreator2::parameterChanged(int id, Parameter* p)
{
    OSCCreatorBase::parameterChanged(id, p);
    // Types are stored before the texts are read, because readValueTexts looks at them to decide
    // whether a bad format is logged. A number outside 0 to 5 is clamped, so 7 becomes 5,
    // IndexedText.
    for (uint32_t k = 1; k <= n_; ++k)
        if (changed(id, typeParamId(k)))
            types_[k - 1].store(std::clamp(param(typeParamId(k)).integer(), 0, 5), std::memory_order_relaxed);
    if (id == AllParameters) {
        readValueTexts(1, n_);
        return;
    }
    for (uint32_t k = 1; k <= n_; ++k)
        if (id == valueParamId(k))
            readValueTexts(k, k);
}

void OSCCreator2::readValueTexts(uint32_t first, uint32_t last)
{
    // Copying, changing and publishing must be one step: two threads editing different texts could
    // otherwise start from the same snapshot, and the later store would drop the other's text.
    MutexLocker hold(textsLock_);
    auto next = std::make_shared<Texts>(*texts_.load());
    for (uint32_t k = first; k <= last; ++k) {
        const Parameter* p = getParameter(valueParamId(k));
        const std::string text = p ? p->getStringValue() : std::string();
        const size_t i = k - 1;
        next->values[i] = text;
        std::string error;
        // Format and list are derived whatever the current type is, so a later type change needs
        // no new reading of the text; the type only decides about logging.
        const bool parsed = next->formats[i].parse(text, ValueFormat::Use::Print, error);
        const int32_t type = types_[i].load(std::memory_order_relaxed);
        if (!text.empty() && (type == FloatFormat || type == IntFormat)) {
            const ValueFormat::Kind wanted = type == FloatFormat ? ValueFormat::Kind::Floating
                                                                 : ValueFormat::Kind::Integer;
            if (!parsed)
                Log::error("OSC Creator %s: print format of parameter %u refused (%s): %.64s", getName().c_str(), k,
                           error.c_str(), text.c_str());
            else if (next->formats[i].kind() != wanted)
                Log::error("OSC Creator %s: print format of parameter %u needs one %s conversion: %.64s",
                           getName().c_str(), k, type == FloatFormat ? "floating-point (f, e, g)" : "integer (d, i)",
                           text.c_str());
        }
        std::string trimmed;
        trim(text, trimmed);
        next->lists[i].clear();
        PSimpleStringTokenizer(trimmed, ";", next->lists[i]);
    }
    texts_.store(std::move(next));
}

void OSCCreator2::getOSCMethods(std::vector<std::string>& methods)
{
    OSCCreatorBase::getOSCMethods(methods);
    methods.emplace_back(kParameterMethod);
}

bool OSCCreator2::getOSCMethodHelp(const std::string& method, std::string& help)
{
    if (OSCCreatorBase::getOSCMethodHelp(method, help))
        return true;
    if (method != kParameterMethod)
        return false;
    help = "Set OSC parameter N (1 through 8) to:\n [int] [string|int|float]";
    return true;
}

bool OSCCreator2::subclassMethod(const std::string& method, const std::vector<OSCArgument>& args)
{
    if (method != kParameterMethod)
        return false;
    // A malformed message still belongs to this method, so it returns true without changing
    // anything and the base class does not pass it on. With n_ at 8, the numbers 0 and 9 end here.
    if (args.size() < 2 || args[0].type != OSCArgument::Int || args[0].intValue < 1
        || static_cast<uint32_t>(args[0].intValue) > n_)
        return true;
    std::string text;
    switch (args[1].type) {
    case OSCArgument::Int:
        text = std::to_string(args[1].intValue);
        break;
    case OSCArgument::Float:
        PDoubleToString(text, static_cast<double>(args[1].floatValue), false);
        break;
    default:
        text = args[1].stringValue;
        break;
    }
    if (Parameter* p = getParameter(valueParamId(static_cast<uint32_t>(args[0].intValue)))) {
        setParameterString(p, text);
        fireParameterUpdate(p, true);
    }
    return true;
}

void OSCCreator2::beginSend()
{
    sending_ = texts_.load();
}

void OSCCreator2::endSend()
{
    // The strings handed out by makeArgument may go only now, since this can release the last hold
    // on a snapshot that was replaced meanwhile.
    sending_.reset();
}

bool OSCCreator2::makeArgument(uint32_t k, double x, bool hasValue, OSCSendArgument& out)
{
    if (!sending_)
        return false;
    const Texts& texts = *sending_;
    const int32_t type = types_[k].load(std::memory_order_relaxed);
    if (type == FixedText) {
        out = OSCSendArgument::ofString(texts.values[k].c_str());
        return true;
    }
    if (!hasValue)
        return false;
    switch (type) {
    case FloatInput:
        out = OSCSendArgument::ofFloat(toFloat(x));
        return true;
    case IntInput:
        out = OSCSendArgument::ofInt(toInt(x));
        return true;
    case FloatFormat:
    case IntFormat: {
        // Each argument has its own buffer because the message keeps pointers until it is sent;
        // with a shared one, two formatted arguments would both show the later text.
        char* buffer = buffers_[k].data();
        const bool printed = type == FloatFormat ? texts.formats[k].printDouble(x, buffer, kTextBytes - 1)
                                                 : texts.formats[k].printInt(toInt(x), buffer, kTextBytes - 1);
        if (!printed)
            return false;
        out = OSCSendArgument::ofString(buffer);
        return true;
    }
    case IndexedText: {
        const std::vector<std::string>& list = texts.lists[k];
        // For the list "a;b;c" an input of 2 gives "c", while 3 or -1 gives no argument rather
        // than the nearest entry. The sign is tested before the unsigned cast, which would turn -1
        // into a huge number.
        const std::optional<int64_t> index = convertClamped<int64_t>(x);
        if (!index || *index < 0 || static_cast<uint64_t>(*index) >= list.size())
            return false;
        out = OSCSendArgument::ofString(list[static_cast<size_t>(*index)].c_str());
        return true;
    }
    default:
        return false;
    }
}

} // namespace tarvik
