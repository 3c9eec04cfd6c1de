// The plug-in's component and controller state in the patch, as state
// blocks (zlib, base64, size and checksum), and in ".vstpreset" files.
#include "hosts/vst3/NodletVST3.h"

#include "hosts/vst3/VST3EditorWindow.h"
#include "model/parameters/Parameter.h"
#include "platform/vst3/PVst3ClassId.h"
#include "platform/vst3/PVst3MemoryStream.h"
#include "platform/vst3/PVst3PresetFile.h"
#include "util/Log.h"
#include "util/StateBlock.h"

#include <charconv>

namespace tarvik {

using namespace vst3;

namespace {

// These names, together with the endings "Size" and "CheckSum", are stored in patches. Changing
// one would keep restoreState from finding the state in patches saved before.
const char* const kComponentKey = "VST3ComponentState";
const char* const kControllerKey = "VST3ControllerState";

// Accepts the text only if all of it is a number: "12x" stops before the x and fails, as do an
// empty text and one with a leading space.
template <typename T>
bool readNumber(const std::string& text, T& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

} // namespace

// Writes three properties per key, the text, its checksum and its uncompressed size, and
// restoreState needs all of them.
void NodletVST3::storeState(const std::vector<uint8_t>& bytes, const char* key)
{
    StateBlock block;
    const StateBlock::Result result = StateBlock::encode(bytes.data(), bytes.size(), block);
    if (result != StateBlock::Result::Ok) {
        // What an earlier save stored stays: an older state rather than none.
        Log::error("%s NodletVST3::preSave() compress error:%s", moduleName().c_str(), StateBlock::describe(result));
        tellUser(stateNotSavedText(moduleName(), StateBlock::describe(result)));
        return;
    }
    const std::string base(key);
    // Reached only after a successful encode, so the three values always come from the same state
    // and match each other.
    setProperty(base, block.text);
    setProperty(base + "CheckSum", std::to_string(block.checksum.value_or(0)));
    setProperty(base + "Size", std::to_string(block.uncompressedSize));
}

// Reads the state of the component and, where it is a separate object, of the controller. Each is
// stored on its own, so a failure of one does not hold back the other.
void NodletVST3::preSave()
{
    if (keepsSavedPatch())
        return;
    // Pending edits have to reach the plug-in before it is asked for its state, or the patch would
    // be saved without them.
    flushEdits();
    if (component_) {
        PVst3MemoryStream stream;
        const tresult r = component_->getState(&stream);
        if (r == kResultOk) {
            Log::info("%s component data size: %zu", moduleName().c_str(), stream.bytes().size());
            // An empty stream is not stored, which leaves the properties as they were.
            // kNotImplemented is passed over without a message, since a plug-in may simply have no
            // state to give.
            if (!stream.bytes().empty())
                storeState(stream.bytes(), kComponentKey);
        } else if (r != kNotImplemented) {
            Log::info("%s Can't get state from component", moduleName().c_str());
        }
    }
    if (!controllerIsComponent_ && editController_) {
        PVst3MemoryStream stream;
        const tresult r = editController_->getState(&stream);
        if (r == kResultOk) {
            Log::info("%s controller data size: %zu", moduleName().c_str(), stream.bytes().size());
            if (!stream.bytes().empty())
                storeState(stream.bytes(), kControllerKey);
        } else if (r != kNotImplemented) {
            Log::info("%s Can't getstate from controller", moduleName().c_str());
        }
    }
}

// Returns true only when bytes holds a state that was decoded and checked. A missing property is
// an ordinary case and gives a silent false, while damaged data is reported to the user.
bool NodletVST3::restoreState(const char* key, std::vector<uint8_t>& bytes)
{
    const std::string base(key);
    if (!hasProperty(base) || !hasProperty(base + "CheckSum") || !hasProperty(base + "Size"))
        return false;
    StateBlock block;
    block.text = getProperty(base);
    uint64_t size = 0;
    int64_t sum = 0;
    if (!readNumber(getProperty(base + "Size"), size) || !readNumber(getProperty(base + "CheckSum"), sum)) {
        tellUser(moduleName() + " has a damaged chunk: its size or checksum is not a number");
        return false;
    }
    // The stored size and checksum are handed to the block before decoding, so that decode can
    // test its result against them.
    block.uncompressedSize = size;
    block.checksum = sum;
    const StateBlock::Result result = block.decode(bytes);
    if (result == StateBlock::Result::Ok)
        return true;
    if (result == StateBlock::Result::ChecksumMismatch)
        tellUser(moduleName() + " has a chunk checksum failure");
    else
        tellUser(moduleName() + " has a damaged chunk: " + StateBlock::describe(result));
    return false;
}

// Brings the plug-in back to its saved state in a fixed order: pending values, component state,
// the controller's view of that state, and last the controller's own state.
void NodletVST3::postLoad()
{
    Nodlet::postLoad();
    restoringPatch_ = false;
    if (postLoadKeepsPatch())
        return;
    // The values the patch set are still on their way to the plug-in: they
    // reach it before its state, which puts back what it holds, and the
    // values no state holds stay as the patch set them.
    flushEdits();
    std::vector<uint8_t> bytes;
    if (component_ && restoreState(kComponentKey, bytes)) {
        PVst3MemoryStream stream(bytes.data(), bytes.size());
        if (const tresult r = component_->setState(&stream))
            Log::error("Have sent state to %s with result:%d", moduleName().c_str(), r);
        if (editController_ && !controllerIsComponent_) {
            // setState has moved the read position, so the controller would otherwise start in the
            // middle or at the end of the data.
            stream.rewind();
            const tresult r = editController_->setComponentState(&stream);
            if (r != kResultOk && r != kNotImplemented)
                Log::error("Have sent controller.componentState to %s with result:%d", moduleName().c_str(), r);
        }
    }
    // Comes after setComponentState, so what the controller saved for itself has the last word
    // over what it derived from the component.
    if (editController_ && !controllerIsComponent_ && restoreState(kControllerKey, bytes)) {
        PVst3MemoryStream stream(bytes.data(), bytes.size());
        if (const tresult r = editController_->setState(&stream))
            Log::error("Have sent controller state to %s with result:%d", moduleName().c_str(), r);
    }
    // The state calls changed values behind the module's back, and its parameters have to be
    // brought in line with the plug-in.
    refreshPluginParameters(false, false);
    // The plug-in holds the state from now on; the texts can be large.
    for (const std::string& key : getPropertyKeys())
        removeProperty(key);
}

// Applies a preset file to the running plug-in. The file is read and its class compared before any
// state is set, so an unreadable or foreign file changes nothing.
bool NodletVST3::loadPresetFile(const std::string& path)
{
    PVst3PresetFile::Contents contents;
    std::string error;
    Uid own;
    if (!PVst3PresetFile::read(path, contents, error) || !PVst3ClassId::parseRegistryString(classId_, own)) {
        Log::error("%s cannot load preset %s: %s", moduleName().c_str(), path.c_str(), error.c_str());
        return false;
    }
    // State data has a meaning only for the class that wrote it, so a preset of another class is
    // refused even if the file itself is intact.
    if (!(contents.classId == own)) {
        Log::error("%s cannot load preset %s: it belongs to another class", moduleName().c_str(), path.c_str());
        return false;
    }
    bool ok = true;
    if (contents.hasComponent && component_) {
        PVst3MemoryStream stream(contents.component.data(), contents.component.size());
        ok = component_->setState(&stream) == kResultOk;
        if (ok && editController_ && !controllerIsComponent_) {
            stream.rewind();
            const tresult r = editController_->setComponentState(&stream);
            // A controller that does not implement setComponentState is no reason to reject the
            // preset; any other error is.
            ok = r == kResultOk || r == kNotImplemented;
        }
    }
    // Skipped when the component refused its part, so the controller is not given a state the
    // component does not share.
    if (ok && contents.hasController && editController_ && !controllerIsComponent_) {
        PVst3MemoryStream stream(contents.controller.data(), contents.controller.size());
        ok = editController_->setState(&stream) == kResultOk;
    }
    if (!ok) {
        Log::error("%s refused the preset %s", moduleName().c_str(), path.c_str());
        return false;
    }
    refreshPluginParameters(false, false);
    return true;
}

// Writes the current state as a file in the user's preset folder and adds it to the running preset
// list without building the list again.
bool NodletVST3::savePresetFile(const std::string& name)
{
    const std::string folder = presetFolder(0);
    // The name becomes a file name directly, so "Pads/Warm", "." and ".." are refused: the file
    // has to lie in the preset folder itself.
    if (folder.empty() || name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        return false;
    const std::string path = folder + "/" + name + ".vstpreset";
    Log::info("saving to %s", path.c_str());
    PVst3PresetFile::Contents contents;
    if (!PVst3ClassId::parseRegistryString(classId_, contents.classId))
        return false;
    flushEdits();
    if (component_) {
        PVst3MemoryStream stream;
        // If the state cannot be read, hasComponent is not set and the file is written without
        // that part; the controller below is treated the same way.
        if (component_->getState(&stream) == kResultOk) {
            contents.hasComponent = true;
            contents.component = stream.bytes();
        }
    }
    if (editController_ && !controllerIsComponent_) {
        PVst3MemoryStream stream;
        if (editController_->getState(&stream) == kResultOk) {
            contents.hasController = true;
            contents.controller = stream.bytes();
        }
    }
    std::string error;
    if (!PVst3PresetFile::write(path, contents, error)) {
        Log::error("%s cannot save preset %s: %s", moduleName().c_str(), path.c_str(), error.c_str());
        return false;
    }
    // The new preset takes the old count as its key: with 12 presets it becomes number 12 and the
    // count 13. This happens only after the file was written, so a failed save leaves no entry in
    // the list.
    const int32_t n = presetCount_++;
    // -1 marks a preset that comes from a file, as in addPresetFiles.
    presetPrograms_.emplace(n, -1);
    presetNames_.emplace(n, name);
    presetPaths_.emplace(n, path);
    presetMenuNames_.emplace(n, name);
    if (Parameter* preset = getParameter(ParamPresetNumber)) {
        preset->setVisible(true);
        preset->setRemote(true);
        // Appended at the end, which is where the key n belongs in the order of the choices.
        preset->addChoice(name);
        refreshParameterRange(preset);
    }
    // Without an editor window there is no menu to update, and the entries made above are enough.
    if (VST3EditorWindow* window = pluginWindow()) {
        window->enablePresets();
        window->setCurrentPreset(n);
        window->addPreset(name, n);
        window->rebuildPresetMenu();
    }
    return true;
}

} // namespace tarvik
