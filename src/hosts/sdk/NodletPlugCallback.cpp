// The host callback of SDK instances, and the media files behind their
// media parameters.
#include "hosts/sdk/NodletPlug.h"

#include "document/media/MediaPool.h"
#include "files/media/PxAudioFile.h"
#include "model/parameters/Parameter.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace tarvik {

// The cast must name NodletPlug because beginLoad stored a NodletPlug pointer in the void pointer;
// with several base classes, casting to one of them instead could land on a wrong address.
int64_t NodletPlug::hostCallback(NodletSDKHostRecord* host, int32_t opcode, int64_t parameterId, void* ptr)
{
    if (!host || !host->host)
        return 0;
    return static_cast<NodletPlug*>(host->host)->answer(opcode, parameterId, ptr);
}

// The return value is 0 for every opcode, and a value asked for travels through ptr. The two
// opcodes that need no parameter come first, because the checks after them turn away a null ptr
// and an unknown id. An instance that calls in from newInstance finds none of its own parameters
// yet, so such requests end at the lookup.
int64_t NodletPlug::answer(int32_t opcode, int64_t parameterId, void* ptr)
{
    if (opcode == NODLET_SDK_HOST_PIN_NAMES) {
        pinNamesWanted.store(true, std::memory_order_release);
        return 0;
    }
    if (opcode == NODLET_SDK_HOST_RENAME) {
        // At most 511 bytes are read, so a name without a NUL ends there; a null ptr requests
        // nothing.
        if (ptr)
            requestRename(std::string(static_cast<const char*>(ptr), strnlen(static_cast<const char*>(ptr), 511)));
        return 0;
    }
    if (opcode < NODLET_SDK_HOST_GET_DOUBLE || opcode > NODLET_SDK_HOST_USER_RANGE || !ptr)
        return 0;
    // The id arrives with 64 bits but parameters are looked up by 32. Without this check the cast
    // would turn 4294967301 into 5 and reach a different parameter.
    if (parameterId < INT32_MIN || parameterId > INT32_MAX)
        return 0;
    const int32_t id = static_cast<int32_t>(parameterId);
    Parameter* p = getParameter(id);
    if (!p)
        return 0;
    switch (opcode) {
    case NODLET_SDK_HOST_GET_DOUBLE:
    case NODLET_SDK_HOST_GET_TEXT:
    case NODLET_SDK_HOST_GET_INT:
        readForPlugin(opcode, p, ptr);
        break;
    case NODLET_SDK_HOST_SET_DOUBLE:
    case NODLET_SDK_HOST_SET_TEXT:
    case NODLET_SDK_HOST_SET_INT:
    case NODLET_SDK_HOST_SET_ENABLED:
        setFromPlugin(opcode, id, p, ptr);
        break;
    case NODLET_SDK_HOST_MEDIA_FILE:
        // Only ids that addParameterFrom recorded as media parameters get an answer. For another
        // kind of parameter the caller's memory stays untouched.
        if (std::find(mediaParameterIds.begin(), mediaParameterIds.end(), parameterId) != mediaParameterIds.end())
            fillMediaInfo(parameterId, *static_cast<NodletSDKMediaFileInfo*>(ptr));
        break;
    case NODLET_SDK_HOST_USER_RANGE: {
        const double* range = static_cast<const double*>(ptr);
        // The ends are set one after the other, so a new minimum can be refused while the old
        // maximum still stands. With 0 to 10 in force and 20 to 30 wanted, a refused 20 is tried
        // again once the maximum has been set to 30.
        const bool minimumTook = p->setUserMin(range[0]);
        p->setUserMax(range[1]);
        if (!minimumTook)
            p->setUserMin(range[0]);
        // The current value is read back and set again, so that it passes through
        // setParameterDouble with the new range in force.
        double value = 0.0;
        p->getValue(value);
        setParameterDouble(p, value);
        fireParameterUpdate(p, true);
        break;
    }
    default:
        break;
    }
    return 0;
}

// The opcode decides how much is written to ptr: a double, a 32-bit integer, or up to
// NODLET_SDK_TEXT_MAX bytes plus a terminating NUL. The caller's buffer must be one byte larger
// than the text limit.
void NodletPlug::readForPlugin(int32_t opcode, Parameter* p, void* ptr)
{
    switch (opcode) {
    case NODLET_SDK_HOST_GET_DOUBLE: {
        double value = 0.0;
        p->getValue(value);
        *static_cast<double*>(ptr) = value;
        break;
    }
    case NODLET_SDK_HOST_GET_TEXT: {
        std::string text;
        // A text parameter hands out its stored string; the other types hand out the text that
        // getValueText makes of their value.
        if (p->getType() == Parameter::StringType)
            text = p->getStringValue();
        else
            p->getValueText(text);
        const size_t n = std::min<size_t>(text.size(), NODLET_SDK_TEXT_MAX);
        std::memcpy(ptr, text.data(), n);
        static_cast<char*>(ptr)[n] = 0;
        break;
    }
    case NODLET_SDK_HOST_GET_INT: {
        int value = 0;
        p->getValue(value);
        *static_cast<int32_t*>(ptr) = value;
        break;
    }
    default:
        break;
    }
}

void NodletPlug::setFromPlugin(int32_t opcode, int32_t id, Parameter* p, const void* ptr)
{
    // From inside processing a value is set at once and announced (links,
    // OSC, windows) by the next idle pass.
    const bool processing = isProcessingThread();
    // Runs after the value is stored, so whoever is told about the change reads the new value and
    // not the old one.
    auto announce = [&] {
        if (processing) {
            mirror().queueFromPlugin(id);
        } else {
            refreshWindow(id);
            fireParameterUpdate(p, id < 0);
        }
    };
    switch (opcode) {
    case NODLET_SDK_HOST_SET_DOUBLE: {
        const double value = *static_cast<const double*>(ptr);
        if (processing)
            p->setValue(value);
        else
            setParameterDouble(p, value);
        announce();
        break;
    }
    case NODLET_SDK_HOST_SET_TEXT: {
        const char* text = static_cast<const char*>(ptr);
        // The text is read up to its NUL or the limit, whichever comes first, which also keeps a
        // value set during processing within the cap on text parameters.
        const std::string value(text, strnlen(text, NODLET_SDK_TEXT_MAX));
        if (processing)
            p->setValue(value);
        else
            setParameterString(p, value);
        announce();
        break;
    }
    case NODLET_SDK_HOST_SET_INT: {
        const int value = *static_cast<const int32_t*>(ptr);
        if (processing)
            p->setValue(value);
        else
            setParameterInt(p, value);
        announce();
        break;
    }
    case NODLET_SDK_HOST_SET_ENABLED: {
        // Only exactly 1 switches the parameter on; 0, 2 and -1 all switch it off.
        const bool on = *static_cast<const int32_t*>(ptr) == 1;
        if (processing) {
            p->setState(on);
            mirror().queueFromPlugin(id);
        } else {
            setParameterState(p, on);
        }
        break;
    }
    default:
        break;
    }
}

// The record works both ways: the instance fills in name, and the rest is the answer. Asking also
// moves this parameter's pool reference to the file found, so the samples behind the returned
// pointers stay referenced after the call.
void NodletPlug::fillMediaInfo(int64_t id, NodletSDKMediaFileInfo& info)
{
    const std::string name(info.name, strnlen(info.name, sizeof info.name));
    std::string path;
    MediaPool* pool = MediaPool::existing();
    // Pinned until the reference is taken, so the samples handed out stay.
    std::optional<MediaPool::Reader> pin;
    if (pool)
        pin.emplace(*pool);
    const MediaPoolRecord* record = pin ? (*pin)->findName(name) : nullptr;
    // No pool, an unknown name and a record without audio all end in a null audio pointer and
    // share the empty answer.
    if (PxAudioFile* audio = record ? record->audio() : nullptr) {
        path = record->path;
        const size_t n = std::min<size_t>(path.size(), NODLET_SDK_TEXT_MAX);
        std::memcpy(info.path, path.data(), n);
        info.path[n] = 0;
        const uint32_t channels = audio->getNumChannels();
        info.channels = static_cast<int32_t>(channels);
        info.sampleBytes = static_cast<int32_t>(sizeof(Sample));
        info.frames = audio->getNumFrames();
        info.sampleRate = audio->format.samplerate;
        // Slots beyond the file's channels become null, so a stereo file fills slots 0 and 1 and
        // leaves no old pointer in the others.
        for (uint32_t c = 0; c < NODLET_SDK_MEDIA_CHANNELS; ++c)
            info.channelData[c] = c < channels ? audio->getChannelData(c) : nullptr;
    } else {
        info.path[0] = 0;
        info.channels = 0;
        info.sampleBytes = static_cast<int32_t>(sizeof(Sample));
        // Clears from frames to the end of the record in one go. This depends on the field order:
        // a field declared before frames has to be reset by its own line, as path and channels
        // are.
        std::memset(reinterpret_cast<char*>(&info) + offsetof(NodletSDKMediaFileInfo, frames), 0,
                    sizeof info - offsetof(NodletSDKMediaFileInfo, frames));
    }
    // Must come last, while the pin still lives. An empty path only gives back the reference held
    // for the previous file.
    setMediaFile(id, path);
}

// The old reference goes back before the new one is taken, so setting the same path again lowers
// and then raises the pool's count. The map gets an entry only when addRef succeeded, which keeps
// each entry paired with one reference to give back.
void NodletPlug::setMediaFile(int64_t id, const std::string& path)
{
    MediaPool* pool = MediaPool::existing();
    auto held = mediaRefs_.find(id);
    if (held != mediaRefs_.end()) {
        if (pool)
            pool->removeRef(held->second);
        mediaRefs_.erase(held);
    }
    if (!path.empty() && pool && pool->addRef(path))
        mediaRefs_[id] = path;
}

void NodletPlug::fileAdded(const std::string&, const std::string& name, int32_t kind)
{
    if (kind != MediaPool::Audio)
        return;
    // The choice is the file's name and not its path, because fillMediaInfo looks files up by
    // name.
    for (int64_t id : mediaParameterIds)
        if (Parameter* p = getParameter(static_cast<int>(id)))
            p->addChoice(name);
}

void NodletPlug::fileRemoved(const std::string&, const std::string& name, int32_t kind)
{
    if (kind != MediaPool::Audio)
        return;
    for (int64_t id : mediaParameterIds)
        if (Parameter* p = getParameter(static_cast<int>(id)))
            p->removeChoice(name);
}

} // namespace tarvik
