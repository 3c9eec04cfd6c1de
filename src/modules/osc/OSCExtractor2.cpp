/*
 * Each incoming argument is turned into a number according to a per-argument mode and a conversion
 * prepared from that argument's text. Mode changes are stored in atomics. Text changes build a
 * complete new conversion without the lock and then swap it in under the settings lock. The base
 * class calls readRecord with that lock held, so convert reads the conversions without locking.
 * Parameter numbers k count from 1, array indexes from 0.
 */
#include "modules/osc/OSCExtractor2.h"

#include "model/parameters/Parameter.h"
#include "util/Log.h"
#include "util/StringTools.h"
#include "util/threads/MutexLocker.h"

#include <algorithm>

namespace tarvik {

OSCExtractor2::OSCExtractor2(uint32_t n, int32_t discrete)
    : OSCExtractorBase(n, discrete, kMaxSize), modes_(new std::atomic<int32_t>[n_]), conversions_(n_)
{
    // Uses n_ and discrete_ after the base has clamped them. A size the table lacks, such as 3,
    // gives the id "com.tarvik.OSCExtractor2_3".
    declare(oscShapeTypeId(kTypeIds, {n_, discrete_ ? 1 : 0}, "com.tarvik.OSCExtractor2"), "OSC Extractor")
        .removeFlags(FlagRandomize);
    // Ids are 2k and 2k + 1, so k = 1 takes 2 and 3, just after the base's Address (0) and
    // ForceDistinct (1).
    for (uint32_t k = 1; k <= n_; ++k) {
        const std::string number = std::to_string(k);
        param(typeParamId(k), "OSC Parameter " + number + " Type")
            .choices({"As is", "Format string with float output", "Format string with int output",
                      "Index from string list"})
            .onChange([this, k] {
                modes_[k - 1].store(std::clamp(param(typeParamId(k)).integer(), 0, 3), std::memory_order_relaxed);
            });
        textParam(valueParamId(k), "OSC Parameter " + number + " Value")
            .visible(true)
            .remote(true)
            .property("useLargeTextBox", "1")
            .onChange([this, k] { readValueText(k); });
        modes_[k - 1].store(AsIs, std::memory_order_relaxed);
    }
}

OSCExtractor2::~OSCExtractor2()
{
    // Must run here: a message arriving later would call readRecord on an object whose modes and
    // conversions are gone.
    stopListening();
}

void OSCExtractor2::initialize()
{
    OSCExtractorBase::initialize();
    for (uint32_t k = 0; k < n_; ++k)
        modes_[k].store(AsIs, std::memory_order_relaxed);
    MutexLocker hold(settingsLock());
    for (Conversion& c : conversions_)
        c = Conversion();
}

void OSCExtractor2::readValueText(uint32_t k)
{
    const Parameter* p = getParameter(valueParamId(k));
    const std::string text = p ? p->getStringValue() : std::string();
    Conversion next;
    std::string error;
    // Parsed whatever the mode is, so a later change of type finds the format ready. The mode only
    // decides whether a problem is logged.
    const bool parsed = next.format.parse(text, ValueFormat::Use::Scan, error);
    const int32_t mode = modes_[k - 1].load(std::memory_order_relaxed);
    if (!text.empty() && (mode == ScanFloat || mode == ScanInt)) {
        const ValueFormat::Kind wanted = mode == ScanFloat ? ValueFormat::Kind::Floating : ValueFormat::Kind::Integer;
        if (!parsed)
            Log::error("OSC Extractor %s: scan format of parameter %u refused (%s): %.64s", getName().c_str(), k,
                       error.c_str(), text.c_str());
        else if (next.format.kind() != wanted)
            Log::error("OSC Extractor %s: scan format of parameter %u needs one %s conversion: %.64s",
                       getName().c_str(), k, mode == ScanFloat ? "floating-point (f, e, g)" : "integer (d, i)",
                       text.c_str());
    }
    std::string trimmed;
    trim(text, trimmed);
    PSimpleStringTokenizer(trimmed, ";", next.list);
    // Declared after next, so the lock is released before the replaced format and list, now in
    // next, are freed.
    MutexLocker hold(settingsLock());
    std::swap(conversions_[k - 1], next);
}

double OSCExtractor2::convert(uint32_t index, const OSCArgument& argument) const
{
    const int32_t mode = modes_[index].load(std::memory_order_relaxed);
    if (mode == AsIs) {
        if (argument.type == OSCArgument::Int)
            return argument.intValue;
        if (argument.type == OSCArgument::Float)
            return argument.floatValue;
        return 0.0;
    }
    if (argument.type != OSCArgument::String)
        return 0.0;
    const Conversion& c = conversions_[index];
    if (mode == ScanFloat) {
        float v = 0.0f;
        return c.format.scanFloat(argument.stringValue, v) ? v : 0.0;
    }
    if (mode == ScanInt) {
        int32_t v = 0;
        return c.format.scanInt(argument.stringValue, v) ? v : 0.0;
    }
    // Exact comparison, first match wins: with the list "low;mid;high", "mid" gives 1 and "Mid"
    // gives -1.
    const auto at = std::find(c.list.begin(), c.list.end(), argument.stringValue);
    return at == c.list.end() ? -1.0 : static_cast<double>(at - c.list.begin());
}

void OSCExtractor2::readRecord(const std::vector<OSCArgument>& args, double* values, int32_t& count)
{
    // Surplus arguments are ignored. With n_ = 8 and three arguments, values 3 to 7 keep the 0
    // they came with and count is 3.
    const uint32_t taken = static_cast<uint32_t>(std::min<size_t>(args.size(), n_));
    for (uint32_t k = 0; k < taken; ++k)
        values[k] = convert(k, args[k]);
    count = static_cast<int32_t>(taken);
}

} // namespace tarvik
