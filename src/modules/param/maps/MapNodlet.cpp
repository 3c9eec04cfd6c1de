/*
 * Moves the map's table between its live form, the "mapContents" property, presets and files,
 * always as text. writeContents and readContents take the lock around the subclass's writeTable
 * and replaceTable, and the other methods go through them. Paths that store state refresh the
 * property before the base class acts; paths that restore state let the base class act first and
 * then read the property.
 */
#include "modules/param/maps/MapNodlet.h"

#include "model/presets/Preset.h"
#include "modules/audio/common/ProcessTryLock.h"
#include "modules/param/maps/MapFiles.h"

namespace tarvik {

namespace {
// This is the key under which the table is stored; with another name, tables already saved would
// no longer be found.
const char* const kMapContents = "mapContents";
const char* const kMapSave = "map_save";
const char* const kMapLoad = "map_load";
} // namespace

std::string MapNodlet::writeContents()
{
    std::string text;
    if (!ProcessTryLock::acquirePolitely(lock_))
        return text;
    writeTable(text);
    lock_.unlock();
    return text;
}

void MapNodlet::readContents(const std::string& text)
{
    if (!ProcessTryLock::acquirePolitely(lock_))
        return;
    replaceTable(text);
    lock_.unlock();
}

void MapNodlet::loadFromProperty()
{
    // Without the property the table stays as it is; a property that is present but empty clears
    // it.
    if (hasProperty(kMapContents))
        readContents(getProperty(kMapContents));
}

void MapNodlet::preSave()
{
    setProperty(kMapContents, writeContents());
}

void MapNodlet::postLoad()
{
    DeclaredNodlet::postLoad();
    loadFromProperty();
}

void MapNodlet::parameterChanged(int id, Parameter* p)
{
    DeclaredNodlet::parameterChanged(id, p);
    // A change of a single parameter does not concern the table.
    if (id == AllParameters)
        loadFromProperty();
}

void MapNodlet::storeCurrentPreset()
{
    // The property must hold the current table before the base class stores the preset, or the
    // preset would receive an older text.
    preSave();
    DeclaredNodlet::storeCurrentPreset();
}

void MapNodlet::recallPreset(int32_t index)
{
    // The base call comes first so that the property is that of the recalled preset when the table
    // is read from it.
    DeclaredNodlet::recallPreset(index);
    loadFromProperty();
}

void MapNodlet::copyPreset(uint32_t source, uint32_t target)
{
    preSave();
    DeclaredNodlet::copyPreset(source, target);
}

int32_t MapNodlet::addPreset(bool readOnly, bool captureState)
{
    preSave();
    const int32_t count = DeclaredNodlet::addPreset(readOnly, captureState);
    const std::string text = getProperty(kMapContents);
    // A sole preset receives the text whether or not it is read-only; the current preset receives
    // it just when its index is valid and it is writable.
    if (getPresets().size() == 1)
        setPresetProperty(0, kMapContents, text);
    const int32_t current = getCurrentPresetIndex();
    if (current >= 0 && static_cast<size_t>(current) < getPresets().size() &&
        !getPresets()[static_cast<size_t>(current)]->isReadOnly())
        setPresetProperty(static_cast<uint32_t>(current), kMapContents, text);
    return count;
}

bool MapNodlet::saveToFile(const std::string& path)
{
    // writeContents has released the lock before MapFiles::save starts, so processing is not
    // locked out during disk work.
    return MapFiles::save(logName_, path, writeContents());
}

bool MapNodlet::loadFromFile(const std::string& path)
{
    std::string text;
    if (!MapFiles::load(logName_, path, text))
        return false;
    readContents(text);
    return true;
}

void MapNodlet::getOSCMethods(std::vector<std::string>& methods)
{
    DeclaredNodlet::getOSCMethods(methods);
    methods.push_back(kMapSave);
    methods.push_back(kMapLoad);
}

bool MapNodlet::getOSCMethodHelp(const std::string& method, std::string& help)
{
    if (DeclaredNodlet::getOSCMethodHelp(method, help))
        return true;
    if (method == kMapSave) {
        help = "Save current map contents to file:\n[string]";
        return true;
    }
    if (method == kMapLoad) {
        help = "Load a file and use it to set map contents:\n[string]";
        return true;
    }
    return false;
}

void MapNodlet::oscMessage(const std::string& address, const std::vector<OSCArgument>& args)
{
    const std::string method = oscMethodOf(address);
    if (method != kMapSave && method != kMapLoad) {
        DeclaredNodlet::oscMessage(address, args);
        return;
    }
    // The first argument must be a string, the path; further arguments are ignored.
    if (args.empty() || args.front().type != OSCArgument::String)
        return;
    if (method == kMapSave)
        saveToFile(args.front().stringValue);
    else
        loadFromFile(args.front().stringValue);
}

} // namespace tarvik
