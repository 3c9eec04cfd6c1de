/*
 * Turns a module's presets into an XML document and back, either as a file or as a compressed
 * block inside a patch. Both ways out share writePresets; both ways in check the root's type with
 * acceptsPresetsType, then run parsePresets into a plain list and applyPresets from that list. The
 * module's presets are cleared only in applyPresets, so input rejected earlier leaves them alone.
 * With useCache set, a block that was read once is applied again from the cache without decoding.
 */
#include "document/PresetSerializer.h"

#include "document/SafeFileWriter.h"
#include "document/xml/XMLInput.h"
#include "document/xml/XMLLineWriter.h"
#include "model/context/UserMessenger.h"
#include "model/module/Nodlet.h"
#include "model/parameters/Parameter.h"
#include "model/module/StandInModule.h"
#include "model/registry/UnknownNodlet.h"
#include "util/Log.h"
#include "util/StateBlock.h"
#include "util/StringTools.h"

#include <cstring>
#include <sstream>
#include <tinyxml2.h>

namespace tarvik {

using tinyxml2::XMLElement;

namespace {

constexpr const char* kRootName = "NodletPresets";
constexpr const char* kWrongType = "Presets are not for this type of nodlet";

// Whether a stored value of the parameter goes into a presets document.
bool writesValue(const Parameter& p, const PresetValue& value)
{
    // A parameter without "isDisabled" is always written. With it, "isMutableSaveable" hands the
    // decision to the value's own saveable flag, whatever "isDisabled" says; otherwise only "0"
    // lets the value through.
    std::string disabled;
    if (!p.getProperty("isDisabled", disabled))
        return true;
    if (p.hasProperty("isMutableSaveable"))
        return value.saveable;
    return disabled == "0";
}

// A user range or mutation attribute: absent 0; unreadable the parameter's
// own value (0 without a parameter), with the error lines.
double readBound(const XMLElement& element, const char* name, const Parameter* p, const char* what,
                 const char* noParam, double (Parameter::*own)() const)
{
    // An absent attribute gives 0 even when the parameter has another bound of its own; the getter
    // passed as own is used only for text that is there but is no number.
    const char* text = element.Attribute(name);
    if (!text)
        return 0.0;
    double value = 0.0;
    if (PStrtod(text, value))
        return value;
    Log::error("PresetSerializer %s can't read data", what);
    if (p)
        return (p->*own)();
    Log::error("%s", noParam);
    return 0.0;
}

UnknownNodlet* asPlaceholder(Nodlet& module)
{
    return dynamic_cast<UnknownNodlet*>(&module);
}

// The module standing in for another, while it does; else null.
StandInModule* standingIn(Nodlet& module)
{
    auto* standIn = dynamic_cast<StandInModule*>(&module);
    return standIn && standIn->standsIn() ? standIn : nullptr;
}

} // namespace

PresetSerializer::PresetSerializer() = default;
PresetSerializer::~PresetSerializer() = default;

std::string PresetSerializer::presetsTypeOf(Nodlet& module)
{
    // A placeholder answers with the type it was saved as, so its presets are written and matched
    // under that type and not under the placeholder's own.
    if (UnknownNodlet* placeholder = asPlaceholder(module))
        return placeholder->getSavedTypeId();
    return module.getTypeId();
}

bool PresetSerializer::isSameNodletFamily(const std::string& moduleType, const std::string& presetsType)
{
    // Neither name contains the other, as "Buffer2_" and "Buffer2Ex_" differ after the 2, so both
    // are tested. Either kind takes the presets of the other.
    static const char* const buffer2 = "com.tarvik.BasicAudioBuffer2_";
    static const char* const buffer2Ex = "com.tarvik.BasicAudioBuffer2Ex_";
    if (contains(moduleType, buffer2) || contains(moduleType, buffer2Ex))
        return contains(presetsType, buffer2) || contains(presetsType, buffer2Ex);
    // The first family found in the module type decides. Whatever follows the family name is
    // ignored: "com.tarvik.AudioFileInput_2" takes presets of "com.tarvik.AudioFileInput_8", but
    // not those of "com.tarvik.AudioFileOutput_2".
    for (const char* family : {"com.tarvik.ValueList", "com.tarvik.GraphicalTriggeredEnvelope",
                               "com.tarvik.AudioFileOutput_", "com.tarvik.AudioFileInput_"})
        if (contains(moduleType, family))
            return contains(presetsType, family);
    return false;
}

bool PresetSerializer::acceptsPresetsType(const std::string& moduleType, const std::string& presetsType)
{
    if (presetsType == moduleType)
        return true;
    // This holds one way only: a Mixer does not take the presets of a MonoMixer8.
    if (moduleType == "com.tarvik.MonoMixer8" && presetsType == "com.tarvik.Mixer")
        return true;
    return isSameNodletFamily(moduleType, presetsType);
}

void PresetSerializer::writePresets(std::ostream& out, Nodlet& module)
{
    XMLLineWriter w(out);
    out << "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n";
    w.start(0, kRootName).text("xmlns:xsi", kSchemaNamespace);
    w.raw(" xsi:noNamespaceSchemaLocation='NodletPresets.xsd'").text("type", presetsTypeOf(module)).open();
    const auto& presets = module.getPresets();
    for (size_t i = 0; i < presets.size(); ++i) {
        const Preset& preset = *presets[i];
        // The id is the position in the list. parsePresets does not read it back; the order of the
        // elements alone gives the order of the presets.
        w.start(1, "Preset").integer("id", static_cast<int64_t>(i)).text("name", preset.getName());
        w.raw(preset.isReadOnly() ? " readonly=\"yes\"" : " readonly=\"no\"").open();
        for (const auto& [id, value] : preset.getValues()) {
            // A value whose parameter the module does not have is dropped, since the parameter is
            // needed to format it and to supply its bounds.
            const Parameter* p = module.getParameter(id);
            if (!p || !writesValue(*p, value))
                continue;
            std::string text;
            p->formatPresetValue(value, text);
            w.start(2, "Parameter").integer("id", id);
            // A preset without a user range of its own gets the parameter's current one, so the
            // attributes hold definite bounds whichever case applies.
            w.userBound("userMin", value.userMinSet ? value.userMin : p->getUserMin(), p->getMin(), p->getMax(), false);
            w.userBound("userMax", value.userMaxSet ? value.userMax : p->getUserMax(), p->getMin(), p->getMax(), true);
            w.boolean("lockedForRandom", value.lockedForRandom).real("mutationFactor", value.mutationFactor);
            w.openWithText("Parameter", text);
        }
        // Empty properties are left out here and skipped by parsePresets too, so an empty property
        // and a missing one are the same after a round trip.
        for (const auto& [name, value] : preset.getProperties())
            if (!value.empty())
                w.start(2, "CustomData").text("name", name).openWithText("CustomData", value);
        w.end(1, "Preset");
    }
    // The closing '>' must stay the very last byte: savePresetsToStreamCompressed overwrites that
    // byte with NUL, and a line feed here would be overwritten in its place.
    out << "</" << kRootName << '>';
    out.flush();
}

// Collects the presets in out and only queries the module, for its parameters' properties and for
// the bounds that stand in for unreadable ones. Nothing in the module changes until applyPresets.
void PresetSerializer::parsePresets(const XMLElement& root, Nodlet& module, PresetCache::Presets& out)
{
    for (const XMLElement* e = root.FirstChildElement("Preset"); e; e = e->NextSiblingElement("Preset")) {
        PresetCache::Preset preset;
        const char* readOnly = e->Attribute("readonly");
        // Only the exact word "yes" makes a preset read-only; a missing attribute or any other
        // text leaves it writable.
        preset.readOnly = readOnly && std::strcmp(readOnly, "yes") == 0;
        // Whether a name was given is kept apart from the name itself, so that applyPresets can
        // leave a preset without one as addPreset named it.
        preset.named = XMLInput::has(*e, "name");
        preset.name = XMLInput::text(*e, "name");
        for (const XMLElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
            if (std::strcmp(c->Name(), "Parameter") == 0) {
                if (!XMLInput::has(*c, "id"))
                    continue;
                PresetCache::Parameter value;
                value.id = static_cast<int32_t>(XMLInput::integer(*c, "id"));
                value.text = XMLInput::elementText(*c);
                // May be null for an id the module does not know. The value is kept all the same,
                // and applyPresets passes the null on to setPresetValue.
                const Parameter* p = module.getParameter(value.id);
                value.userMin = readBound(*c, "userMin", p, "uMin", "and not param!", &Parameter::getUserMin);
                value.userMax = readBound(*c, "userMax", p, "uMax", "and no param!", &Parameter::getUserMax);
                const char* locked = c->Attribute("lockedForRandom");
                value.lockedForRandom = locked && std::strcmp(locked, "true") == 0;
                value.mutationFactor = readBound(*c, "mutationFactor", p, "mutationFactor", "and no param!",
                                                 &Parameter::getMutationFactor);
                // Values of disabled parameters are dropped on reading as well, so a document that
                // contains them cannot bring them in. Unlike writesValue, this has no saveable
                // flag to ask: with "isMutableSaveable" the value is taken.
                std::string disabled;
                if (p && p->getProperty("isDisabled", disabled) && disabled != "0" &&
                    !p->hasProperty("isMutableSaveable"))
                    continue;
                preset.parameters.push_back(std::move(value));
            } else if (std::strcmp(c->Name(), "CustomData") == 0) {
                const std::string text = XMLInput::elementText(*c);
                // Of several entries with the same name the last one wins.
                if (XMLInput::has(*c, "name") && !text.empty())
                    preset.customData[XMLInput::text(*c, "name")] = text;
            }
        }
        out.push_back(std::move(preset));
    }
}

void PresetSerializer::applyPresets(const PresetCache::Presets& presets, Nodlet& module)
{
    // The old presets go first, so an empty list leaves the module with none from before.
    module.clearPresets();
    for (const PresetCache::Preset& preset : presets) {
        // addPreset's result is one above the index that the calls below use: a result of 1 means
        // index 0.
        const uint32_t index = static_cast<uint32_t>(module.addPreset(preset.readOnly, false) - 1);
        if (preset.named)
            module.renamePreset(index, preset.name);
        // The parameter is looked up again in this module, because the list may come from the
        // cache and have been parsed for another module of the same type.
        for (const PresetCache::Parameter& v : preset.parameters)
            module.setPresetValue(index, v.id, module.getParameter(v.id), v.text, v.lockedForRandom, v.userMin,
                                  v.userMax, v.mutationFactor);
        for (const auto& [name, value] : preset.customData)
            module.setPresetProperty(index, name, value);
    }
}

void PresetSerializer::readPresets(const XMLElement& root, Nodlet& module, const std::string& type, uint64_t uSize,
                                   int64_t checkSum)
{
    (void)type;
    (void)uSize;
    (void)checkSum;
    // A root of another name returns before anything is cleared.
    if (std::strcmp(root.Name(), kRootName) != 0)
        return;
    PresetCache::Presets presets;
    // The whole document is parsed before the first change to the module.
    parsePresets(root, module, presets);
    applyPresets(presets, module);
}

bool PresetSerializer::savePresetsToFile(Nodlet& module, const std::string& path)
{
    SafeFileWriter file(path);
    std::string error;
    // A failure to open and a failure to commit both end in the one report below, with the reason
    // in error. The false given to commit() means that no copy of the former file is kept.
    bool ok = file.open(error);
    if (ok) {
        writePresets(file.stream(), module);
        ok = file.commit(false, error);
    }
    if (!ok) {
        Log::error("PresetSerializer::savePresetsToFile %s failed: %s", path.c_str(), error.c_str());
        UserMessenger::message("Cannot save presets file " + path + ": " + error, UserMessenger::Error);
    }
    return ok;
}

bool PresetSerializer::presetsBelongsToNodlet(Nodlet& module, const std::string& path)
{
    Log::info("PresetSerializer::presetsBelongsToNodlet %s", path.c_str());
    // Stays false for a file that cannot be parsed, has another root or carries no type; the user
    // gets no message here, and the presets themselves are not looked at.
    bool belongs = false;
    tinyxml2::XMLDocument document;
    std::string error;
    if (XMLInput::parseFile(path, document, error)) {
        const XMLElement* root = document.FirstChildElement(kRootName);
        if (root && root->Attribute("type"))
            belongs = acceptsPresetsType(presetsTypeOf(module), XMLInput::text(*root, "type"));
    }
    Log::info("PresetSerializer::presetsBelongsToNodlet %s done!", path.c_str());
    return belongs;
}

bool PresetSerializer::loadPresetsFromFile(Nodlet& module, const std::string& path)
{
    Log::info("PresetSerializer::loadPresetsFromFile %s", path.c_str());
    tinyxml2::XMLDocument document;
    std::string error;
    bool loaded = false;
    if (!XMLInput::parseFile(path, document, error)) {
        Log::error("PresetSerializer::loadPresetsFromFile %s: %s", path.c_str(), error.c_str());
    } else if (const XMLElement* root = document.FirstChildElement(kRootName); root && root->Attribute("type")) {
        if (acceptsPresetsType(presetsTypeOf(module), XMLInput::text(*root, "type"))) {
            readPresets(*root, module, std::string(), 0, 0);
            loaded = true;
        } else {
            UserMessenger::message(kWrongType, UserMessenger::Error);
        }
    }
    Log::info("PresetSerializer::loadPresetsFromFile %s done!", path.c_str());
    return loaded;
}

void PresetSerializer::savePresetsToStreamCompressed(std::ostream& out, Nodlet& module, int indentation)
{
    XMLLineWriter w(out);
    // This comes before the test for an empty preset list, because the kept block is written
    // whatever the module's own list holds. Size and sum go out as the text they were read as, not
    // as numbers formatted anew.
    if (StandInModule* standIn = standingIn(module)) {
        const std::optional<StandInModule::PresetsBlock>& kept = standIn->savedPresets();
        if (!kept)
            return;
        w.start(indentation, "Presets").text("uSize", kept->size).text("checkSum", kept->sum);
        w.openWithText("Presets", kept->text);
        return;
    }
    if (module.getPresets().empty())
        return;
    std::ostringstream document;
    writePresets(document, module);
    std::string payload = document.str();
    if (payload.empty())
        return;
    // The stored payload ends in NUL in place of the root end tag's '>'.
    payload.back() = '\0';
    StateBlock block;
    const StateBlock::Result result = StateBlock::encode(payload.data(), payload.size(), block);
    // The element is started only after encoding has succeeded, so a failure leaves nothing
    // half-written in the patch.
    if (result != StateBlock::Result::Ok) {
        Log::error("PresetSerializer::savePresetsToStreamCompressed compress error: %s",
                   StateBlock::describe(result));
        return;
    }
    w.start(indentation, "Presets").integer("uSize", static_cast<int64_t>(block.uncompressedSize));
    w.integer("checkSum", block.checksum.value_or(0)).openWithText("Presets", block.text);
    out.flush();
}

void PresetSerializer::loadPresetsCompressed(const XMLElement& element, Nodlet& module)
{
    // Lets a caller pass any child element of a module.
    if (std::strcmp(element.Name(), "Presets") != 0)
        return;
    const std::string text = XMLInput::elementText(element);
    if (StandInModule* standIn = standingIn(module)) {
        // A module standing in for another cannot judge the block; it keeps
        // it as it stands and writes it back.
        standIn->keepSavedPresets(
            {XMLInput::text(element, "uSize", "0"), XMLInput::text(element, "checkSum", "0"), text});
        return;
    }
    const uint64_t uSize = XMLInput::unsignedInteger(element, "uSize");
    const int64_t checkSum = XMLInput::integer(element, "checkSum");
    const std::string type = module.getTypeId();

    if (useCache && cache_) {
        // A hit skips the decoding, the checksum and the type check. That holds because an entry
        // is added only after passing them all, under a key that contains the module type and the
        // full text.
        if (const PresetCache::Presets* cached = cache_->find(type, uSize, checkSum, text)) {
            applyPresets(*cached, module);
            return;
        }
    }

    StateBlock block;
    block.text = text;
    block.uncompressedSize = uSize;
    block.checksum = checkSum;
    std::string payload;
    const StateBlock::Result result = block.decode(payload);
    // A mismatch is told apart from the other failures only for its log line; either way the
    // module keeps its presets.
    if (result == StateBlock::Result::ChecksumMismatch) {
        Log::error("Presets checksum mismatch for %s", module.uidRef().c_str());
        return;
    }
    if (result != StateBlock::Result::Ok) {
        Log::error("Presets of %s not read: %s", module.uidRef().c_str(), StateBlock::describe(result));
        return;
    }
    // The document ends at its NUL; its root end tag lacks the final '>'.
    const size_t nul = payload.find('\0');
    if (nul == std::string::npos) {
        Log::error("Presets of %s not read: no end in the block", module.uidRef().c_str());
        return;
    }
    // Cuts the NUL and anything behind it, then completes the end tag: "</NodletPresets" gets its
    // '>' back. A payload that already ends in "</NodletPresets>" does not match openEnd and stays
    // as it is.
    payload.resize(nul);
    static const std::string openEnd = std::string("</") + kRootName;
    if (payload.size() >= openEnd.size() &&
        payload.compare(payload.size() - openEnd.size(), openEnd.size(), openEnd) == 0)
        payload += '>';

    tinyxml2::XMLDocument document;
    std::string error;
    if (!XMLInput::parseText(payload, document, error)) {
        Log::error("Presets of %s not read: %s", module.uidRef().c_str(), error.c_str());
        return;
    }
    const XMLElement* root = document.FirstChildElement(kRootName);
    if (!root || !root->Attribute("type"))
        return;
    // The type inside the document decides, not the element around it. A rejected block is not
    // cached, so an identical one is decoded and reported again.
    if (!acceptsPresetsType(type, XMLInput::text(*root, "type"))) {
        UserMessenger::message(kWrongType, UserMessenger::Error);
        return;
    }
    PresetCache::Presets presets;
    parsePresets(*root, module, presets);
    applyPresets(presets, module);
    // Only blocks that were read completely get here. The cache is made for the first of them, and
    // the list is moved into it, which is why applyPresets has to run before.
    if (useCache) {
        if (!cache_)
            cache_ = std::make_unique<PresetCache>();
        cache_->add(type, uSize, checkSum, text, std::move(presets));
    }
}

} // namespace tarvik
