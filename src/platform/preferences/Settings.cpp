/*
 * Reads and writes settings through the PPreferences store of a domain, and looks up values in the
 * bundle's property lists. A write changes only the store's memory; flushConfig brings it to disk.
 * The forms without a domain use setting::ApplicationId and drop the result. A config read that
 * fails leaves the caller's variable as it was, so a default can be put there first.
 */
#include "platform/preferences/Settings.h"

#include "platform/bundle/PBundle.h"
#include "platform/preferences/PPreferences.h"
#include "platform/preferences/PTextEncoding.h"
#include "util/ConvertClamped.h"
#include "util/Log.h"

#include <limits>
#include <optional>

namespace tarvik {

namespace {

using Value = PPreferences::Value;

// Both limits count bytes of UTF-8, not characters, and a text of exactly the limit passes.
constexpr size_t kMaxConfigTextBytes = 2047;
constexpr size_t kMaxInfoPlistTextBytes = 1023;

std::shared_ptr<PPreferences> storeFor(const std::string& domain, const char* failure)
{
    auto store = PPreferences::forDomain(domain);
    if (!store)
        Log::error("%s%s", failure, domain.c_str());
    return store;
}

bool isAscii(const std::string& text)
{
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// The first list that has the key wins, even when its value has a type the caller then refuses;
// the side-car list is asked only for keys the info dictionary lacks.
std::optional<PPropertyList::Value> findInfoPlistValue(const std::string& key)
{
    if (!isAscii(key))
        return std::nullopt;
    for (const auto& list : {PBundle::main()->infoDictionary(), PBundle::sideCar()}) {
        if (!list)
            continue;
        if (const auto* value = list->find(key))
            return *value;
    }
    return std::nullopt;
}

} // namespace

bool readConfigIntValue(const std::string& domain, const std::string& key, int32_t& value)
{
    auto store = storeFor(domain, "Could not create read config name for: ");
    if (!store)
        return false;
    // Reads and writes convert the key in the same way, so a key with the Latin-1 byte E9 finds
    // the entry that was stored under C3 A9.
    auto found = store->copyValue(PToUtf8(key));
    // The store holds 64-bit integers: 3000000000 is a valid entry but does not fit here and is
    // refused, not cut down. A stored boolean is no integer either.
    if (!found || found->type != Value::Type::Integer ||
        found->integer < std::numeric_limits<int32_t>::min() ||
        found->integer > std::numeric_limits<int32_t>::max())
        return false;
    value = static_cast<int32_t>(found->integer);
    return true;
}

bool readConfigStringValue(const std::string& domain, const std::string& key, std::string& value)
{
    auto store = storeFor(domain, "Could not create read config name for: ");
    if (!store)
        return false;
    auto found = store->copyValue(PToUtf8(key));
    if (!found || found->type != Value::Type::Text || found->text.size() > kMaxConfigTextBytes)
        return false;
    value = std::move(found->text);
    return true;
}

bool writeConfigIntValue(const std::string& domain, const std::string& key, int32_t value)
{
    auto store = storeFor(domain, "Cound not create write config int configCFStr for: ");
    if (!store)
        return false;
    store->setValue(PToUtf8(key), Value::ofInteger(value));
    // True means that the domain has a store. setValue reports nothing back, and disk errors show
    // up only in flushConfig.
    return true;
}

bool writeConfigStringValue(const std::string& domain, const std::string& key,
                            const std::string& value)
{
    auto store = storeFor(domain, "Could not create write config string configCFStr for: ");
    if (!store)
        return false;
    // The value is converted like the key, because the store's text is UTF-8.
    store->setValue(PToUtf8(key), Value::ofText(PToUtf8(value)));
    return true;
}

bool flushConfig(const std::string& domain)
{
    Log::info("flushConfig called");
    auto store = storeFor(domain, "flushConfig could not create configCFSTR for: ");
    if (!store)
        return false;
    if (!store->synchronize()) {
        Log::error("CFPreferencesSynchronize failed!");
        return false;
    }
    return true;
}

// The caller sees a failure only as an unchanged value, so the variable must be initialised before
// the call.
void readConfigIntValue(const std::string& key, int32_t& value)
{
    readConfigIntValue(setting::ApplicationId, key, value);
}

void readConfigStringValue(const std::string& key, std::string& value)
{
    readConfigStringValue(setting::ApplicationId, key, value);
}

void writeConfigIntValue(const std::string& key, int32_t value)
{
    writeConfigIntValue(setting::ApplicationId, key, value);
}

void writeConfigStringValue(const std::string& key, const std::string& value)
{
    writeConfigStringValue(setting::ApplicationId, key, value);
}

void flushConfig()
{
    flushConfig(setting::ApplicationId);
}

bool readInfoPlistIntValue(const std::string& key, int32_t& value)
{
    const auto found = findInfoPlistValue(key);
    if (!found)
        return false;
    using Type = PPropertyList::Value::Type;
    switch (found->type) {
    case Type::Boolean:
        value = static_cast<int32_t>(found->integer);
        return false;
    case Type::Integer:
        if (found->integer < std::numeric_limits<int32_t>::min() ||
            found->integer > std::numeric_limits<int32_t>::max())
            return false;
        value = static_cast<int32_t>(found->integer);
        return true;
    case Type::Real: {
        // Only a real that is a whole 32-bit number converts without loss.
        const auto whole = convertClamped<int32_t>(found->real);
        // Converting back and comparing finds any change: 7.0 gives 7 and passes, while 7.5 equals
        // no whole number and is refused.
        if (!whole || static_cast<double>(*whole) != found->real)
            return false;
        value = *whole;
        return true;
    }
    default:
        return false;
    }
}

bool readInfoPlistStringValue(const std::string& key, std::string& value)
{
    const auto found = findInfoPlistValue(key);
    // A text over the limit is refused, not shortened, and value keeps its content.
    if (!found || found->type != PPropertyList::Value::Type::Text ||
        found->text.size() > kMaxInfoPlistTextBytes)
        return false;
    value = found->text;
    return true;
}

} // namespace tarvik

