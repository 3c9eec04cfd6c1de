// The unit's class info as the module's state in the patch: its XML
// property-list text compressed, base64-encoded, with its size and sum.
#include "hosts/au/NodletAU.h"
#include "hosts/common/PluginEventLoop.h"
#include "model/parameters/Parameter.h"
#include "platform/hosttime/PHostTime.h"
#include "util/Base64.h"
#include "util/Log.h"
#include "util/StateBlock.h"

#include <zlib.h>

#include <charconv>
#include <cmath>
#include <new>
#include <vector>

namespace tarvik {

using namespace au;

namespace {

// Stores the unit's class info in the patch and brings it back. preSave() turns the property list
// into XML, compresses it, encodes it as base64 and keeps it with its uncompressed size and
// checksum. postLoad() reverses those steps, checks both numbers and hands the result to
// applyClassInfo(), which gives it to the unit, then reads the parameters back and notifies the
// views. Failures end either path early, before the properties are written or the unit is changed.
double classInfoSeconds()
{
    return static_cast<double>(PHostTimeNanos()) * 1e-9;
}

// The whole text has to be a number that fits the type. Empty text, "12x" and overflowing values
// give 0, which postLoad() refuses as a size.
template <typename T>
T classInfoNumber(const std::string& text)
{
    T value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

} // namespace

void NodletAU::preSave()
{
    if (!unit || keepsSavedPatch())
        return;
    std::string unitXml;
    if (unit->getBytes(kPropertyClassInfo, kScopeGlobal, 0, unitXml) != kNoErr)
        return;
    const std::string name = moduleName();
    PPlistNode info;
    std::string why;
    if (unitXml.empty() || !PPlistNode::parse(unitXml, info, why)) {
        Log::error("%s preSave kAudioUnitProperty_ClassInfo is 0?!!", name.c_str());
        return;
    }
    const std::string xml = info.toXml();
    // The same limit is applied on loading, so a state that would be refused there for its size is
    // not written.
    if (xml.size() > StateBlock::kMaxUncompressedSize) {
        tellUser(stateNotSavedText(name, StateBlock::describe(StateBlock::Result::SizeOutOfBounds)));
        return;
    }
    // compressBound() gives the worst-case size, so compress() has enough room; it then replaces
    // compressedLength with the size really used.
    uLongf compressedLength = compressBound(xml.size());
    std::unique_ptr<Bytef[]> compressed(new (std::nothrow) Bytef[compressedLength]);
    if (!compressed) {
        Log::error("%s not enough memory for saving 2!!", name.c_str());
        return;
    }
    double started = classInfoSeconds();
    const int result = compress(compressed.get(), &compressedLength, reinterpret_cast<const Bytef*>(xml.data()),
                                xml.size());
    if (result != Z_OK) {
        Log::error("%s NodletAU::preSave() compress error:%d", getInstanceName().c_str(), result);
        return;
    }
    Log::info("Nodlet compress ClassInfo to %lu in %f seconds", static_cast<unsigned long>(compressedLength),
              classInfoSeconds() - started);
    started = classInfoSeconds();
    std::string text;
    const int64_t sum = PBase64Encode(compressed.get(), compressedLength, text);
    Log::info("Nodlet is encoding %s's ClassInfo to base64 ", getInstanceName().c_str());
    Log::info("Nodlet encoded ClassInfo to base64 in %f seconds", classInfoSeconds() - started);
    // The three properties are set together and only after every step succeeded, so a failed save
    // does not mix new values with old ones.
    setProperty("ClassInfo", text);
    setProperty("ClassInfoSum", std::to_string(sum));
    // Records the size of the XML before compression, which uncompress() needs in order to be
    // given a large enough buffer.
    setProperty("ClassInfoSize", std::to_string(xml.size()));
}

void NodletAU::postLoad()
{
    Nodlet::postLoad();
    if (postLoadKeepsPatch())
        return;
    if (!hasProperty("ClassInfo")) {
        ownPropertyMap().clear();
        return;
    }
    if (loadWithEventLoop)
        PluginEventLoop::run(PluginEventLoop::kStateSeconds);
    const std::string name = moduleName();
    const std::string text = getProperty("ClassInfo");
    const double started = classInfoSeconds();
    // The estimate only sizes the buffer; the number of bytes really decoded comes back in count
    // and is what gets inflated.
    const uint64_t estimate = PBase64DecodedSize(text);
    std::unique_ptr<uint8_t[]> decoded(new (std::nothrow) uint8_t[estimate]);
    if (!decoded) {
        Log::error("%s postLoad classInfo is 0", name.c_str());
        return;
    }
    uint64_t count = 0;
    int64_t sum = 0;
    PBase64Decode(text, count, sum, decoded.get());
    const double decodeSeconds = classInfoSeconds() - started;
    const uint64_t savedSize = classInfoNumber<uint64_t>(getProperty("ClassInfoSize"));
    const int64_t savedSum = classInfoNumber<int64_t>(getProperty("ClassInfoSum"));
    // The stored size comes from the file: bounded before it is allocated.
    if (savedSize == 0 || savedSize > StateBlock::kMaxUncompressedSize) {
        Log::error("%s postLoad CFPropertyListCreateFromXMLData failed", name.c_str());
        tellUser(name + ": the saved state of " + getInstanceName() + " is damaged (its size is out of bounds); the unit "
                 "keeps its current state");
        return;
    }
    std::unique_ptr<char[]> xml(new (std::nothrow) char[savedSize]);
    if (!xml) {
        Log::error("%s postLoad classInfo2 is 0", name.c_str());
        return;
    }
    // Goes in as the room available and comes back as the number of bytes written.
    uLongf length = savedSize;
    const int inflated =
        uncompress(reinterpret_cast<Bytef*>(xml.get()), &length, decoded.get(), static_cast<uLong>(count));
    Log::info("Decoded %s's ClassInfo in %f seconds (estimate:%llu loaded ClassInfo uncompressed:%lu saved  ClassInfo "
              "uncompressed:%llu loaded sum:%lld saved  sum:%lld)",
              name.c_str(), decodeSeconds, static_cast<unsigned long long>(estimate), static_cast<unsigned long>(length),
              static_cast<unsigned long long>(savedSize), static_cast<long long>(sum),
              static_cast<long long>(savedSum));
    // The sum covers the compressed bytes, as it did when saving. It is judged before the inflate
    // result, so altered data is reported as a checksum mismatch and not as a general failure.
    if (sum != savedSum) {
        // The unit keeps its state; the user learns that the patch's was damaged.
        tellUser(name + ": the saved state of " + getInstanceName() + " is damaged (checksum mismatch); the unit keeps its "
                 "current state");
        ownPropertyMap().clear();
        return;
    }
    PPlistNode info;
    std::string why;
    // A stream that inflates to fewer bytes than the saved size also counts as damaged, even if
    // zlib reports success.
    if (inflated != Z_OK || length != savedSize || !PPlistNode::parse(std::string_view(xml.get(), length), info, why)) {
        Log::error("%s postLoad CFPropertyListCreateFromXMLData failed", name.c_str());
        tellUser(name + ": the saved state of " + getInstanceName() + " is damaged; the unit keeps its current state");
        return;
    }
    applyClassInfo(info);
    // Once the unit has been given the state the stored text is dropped; preSave() writes it
    // afresh from the unit.
    ownPropertyMap().clear();
}

// Gives the state to the unit with presetChangeInProgress set just for that call. Having no unit
// counts as a failure, and after a failure neither the parameters nor the views are touched.
void NodletAU::applyClassInfo(const PPlistNode& info)
{
    presetChangeInProgress = true;
    const int32_t result = unit ? unit->setBytes(kPropertyClassInfo, kScopeGlobal, 0, info.toXml()) : kErrParam;
    presetChangeInProgress = false;
    if (result != kNoErr) {
        Log::error("%s postLoad kAudioUnitProperty_ClassInfo failed: %d", moduleName().c_str(), result);
        return;
    }
    readParametersFromUnit();
    tellUnitViews();
}

// Brings the module's parameters in line with the unit after its state changed. A parameter that
// cannot be read, or that reads as infinite or not a number, keeps its value.
void NodletAU::readParametersFromUnit()
{
    if (!unit)
        return;
    std::vector<UnitParam> addresses;
    {
        std::lock_guard<std::mutex> guard(tablesLock_);
        for (const auto& [moduleId, address] : moduleIdToUnitParam)
            addresses.push_back(address);
    }
    // The unit may call back while asked: no lock is held meanwhile.
    for (const UnitParam& address : addresses) {
        float value = 0.0f;
        Parameter* p = getParameter(address.moduleId);
        if (!p || unit->getParameter(address.id, address.scope, address.element, &value) != kNoErr ||
            !std::isfinite(value))
            continue;
        // The unit holds single precision: a value it holds already stays
        // as the module has it.
        double current = 0.0;
        p->getValue(current);
        // A module value of 0.1 equals the unit's 0.1f once narrowed, so it stays 0.1 and does not
        // turn into 0.10000000149.
        if (static_cast<float>(current) == value)
            continue;
        p->setValue(static_cast<double>(value));
        refreshWindow(address.moduleId);
        fireParameterUpdate(p, false);
    }
}

// Announces the change with kAnyParameter, one event per scope, in place of a separate event for
// each parameter.
void NodletAU::tellUnitViews()
{
    if (!unit)
        return;
    PAUEvents::parameterChanged(nullptr, nullptr, {unit.get(), kAnyParameter, kScopeGlobal, 0}, 0.0f);
    for (uint32_t scope : {kScopeGlobal, kScopeInput, kScopeOutput}) {
        PAUEvent event;
        event.kind = PAUEvent::ParameterValueChange;
        event.address = {unit.get(), kAnyParameter, scope, 0};
        PAUEvents::notify(eventListener.get(), this, event);
    }
}

} // namespace tarvik
