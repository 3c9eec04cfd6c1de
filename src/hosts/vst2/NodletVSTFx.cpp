// Bank and program files of the plug-in, the file commands and their OSC
// methods.
#include "hosts/vst2/NodletVST.h"
#include "osc/server/OSCPathPolicy.h"
#include "platform/folders/Folders.h"
#include "platform/vst2/VSTFxBank.h"
#include "util/Log.h"
#include "util/StringTools.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace tarvik {

using namespace vst2;

namespace {

// Ties an OSC method name to the command it queues. Bank and patch methods share a command because
// loadFx() and saveFx() choose the format by the path's extension, not by the method.
struct FileMethod {
    const char* method;
    const char* command;
    const char* help;
};

const FileMethod kFileMethods[] = {
    {"bank_load", "VST_LoadFX", "Load a VST Bank (fxb) file:\n [string]"},
    {"patch_load", "VST_LoadFX", "Load a VST Patch (fxp) file:\n [string]"},
    {"patch_save", "VST_SaveFX", "Save a VST Patch (fxp) file (complete path):\n [string]"},
    {"bank_save", "VST_SaveFX", "Save a VST Bank (fxb) file (complete path):\n [string]"},
};

// Beside the target, checked, then renamed over it: a failed save never
// leaves a cut file in its place.
bool writeFxFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // An empty image counts as a failed save and is refused before a temporary file exists.
    if (bytes.empty())
        return false;
    // The temporary file sits in the target's folder because rename() cannot cross file systems.
    // The process id keeps two processes saving to one path from writing the same temporary file.
    const std::string temp = path + ".tmp" + std::to_string(::getpid());
    std::FILE* file = std::fopen(temp.c_str(), "wb");
    if (!file)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The call stands left of "&& ok" here and in the next line, so flushing and closing happen
    // even after a short write. Buffered data may meet a full disk only at this point.
    ok = std::fflush(file) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    if (ok && std::rename(temp.c_str(), path.c_str()) == 0)
        return true;
    std::remove(temp.c_str());
    return false;
}

std::string currentProgramName(NodletVST& module)
{
    // Zeroed first, so a plug-in that writes nothing yields an empty name. Longer names are cut to
    // what the file's name field holds, including its terminator.
    char name[128] = {};
    module.dispatch(effGetProgramName, 0, 0, name);
    name[VSTFxBank::kNameChars - 1] = 0;
    return name;
}

} // namespace

// The extension alone selects program or bank, and other extensions are ignored without a message.
// The image, its plug-in ID and the chunk support are tested before the first setting call, so a
// refused file leaves the plug-in's state as it was.
void NodletVST::loadFx(const std::string& path)
{
    std::string extension;
    wrap_FilenameExtension(path, extension);
    const bool program = extension == "fxp";
    if (!program && extension != "fxb")
        return;
    std::string local;
    localToFileSystem(path, local);
    VSTFxBank bank(local.c_str());
    if (program) {
        if (!bank.hasImage() || bank.isBank()) {
            tellUser("Program could not be loaded!");
            return;
        }
        if (!effect)
            return;
        if (bank.fxID() != effect->uniqueID) {
            tellUser("This program is not made for this plugin!");
            return;
        }
        std::string name = bank.programName();
        if (!bank.isChunk()) {
            dispatch(effSetProgramName, 0, 0, name.data());
            // The smaller count wins: with 10 values in the file and 8 parameters in the plug-in,
            // only 0 to 7 are set.
            const int32_t params = std::min(bank.count(), effect->numParams);
            for (int32_t i = 0; i < params; ++i)
                setPlugParameter(i, bank.parameter(-1, i));
        } else {
            if (!(effect->flags & effFlagsProgramChunks)) {
                tellUser("The plugin can't handle that type of chunk programs!");
                return;
            }
            // Index 1 marks the chunk as a single program; the bank branch passes 0. The name
            // follows the chunk, since restoring a chunk may replace the current name.
            dispatch(effSetChunk, 1, bank.chunkSize(), const_cast<uint8_t*>(bank.chunkBytes()));
            dispatch(effSetProgramName, 0, 0, name.data());
        }
        refreshPluginParameters();
        return;
    }
    if (!bank.hasImage() || !bank.isBank() || !bank.byteSizeHolds()) {
        tellUser("Bank could not be loaded!");
        return;
    }
    if (!effect)
        return;
    if (bank.fxID() != effect->uniqueID) {
        tellUser("This bank is not made for this plugin!");
        return;
    }
    if (!bank.isChunk()) {
        applyBankImage(bank, static_cast<int32_t>(dispatch(effGetProgram)));
    } else {
        if (!(effect->flags & effFlagsProgramChunks)) {
            tellUser("The plugin can't handle that type of chunk banks!");
            return;
        }
        dispatch(effSetChunk, 0, bank.chunkSize(), const_cast<uint8_t*>(bank.chunkBytes()));
        refreshPluginParameters();
    }
    // A bank brings its own program names, so the preset choices are read again. A single program
    // returns earlier and skips this.
    listPrograms();
    displayRefreshPending = true;
}

void NodletVST::saveFx(const std::string& path)
{
    std::string extension;
    wrap_FilenameExtension(path, extension);
    const bool program = extension == "fxp";
    if ((!program && extension != "fxb") || !effect)
        return;
    // Comes before any state is read, so that values still waiting for the plug-in are part of
    // what is saved.
    sendWaitingValues();
    const bool chunks = (effect->flags & effFlagsProgramChunks) != 0;
    VSTFxBank bank;
    bool built = false;
    if (chunks) {
        void* chunk = nullptr;
        const intptr_t n = dispatch(effGetChunk, program ? 1 : 0, 0, &chunk);
        Log::info("saveFx() %seffGetChunk returned:%ld", moduleName().c_str(), static_cast<long>(n));
        // The size is compared at full width before it is narrowed: header, chunk and four more
        // bytes must together stay within a 32-bit size.
        if (n > 0 && chunk && n <= INT32_MAX - VSTFxBank::kBankHeader - 4)
            built = bank.buildChunk(!program, chunk, static_cast<int32_t>(n), effect->uniqueID, effect->version,
                                    program ? currentProgramName(*this) : std::string());
    } else if (program) {
        built = bank.build(1, effect->numParams, true);
        if (built) {
            bank.setProgramName(-1, currentProgramName(*this));
            // Program index -1 addresses the single program of a program image, as in loadFx().
            for (int32_t i = 0; i < effect->numParams; ++i)
                bank.setParameter(-1, i, getParameterValue(i));
            bank.stamp(effect->uniqueID, effect->version);
        }
    } else {
        built = bank.build(std::max(effect->numPrograms, 0), effect->numParams, false);
        if (built)
            fillBankImage(bank, dispatch(effGetProgram));
    }
    // Only a bank gets this message; a program that could not be built falls through to the one
    // below, where "!built" keeps writeFxFile() from running.
    if (!built && !program) {
        tellUser("Bank saver could not allocate memory!");
        return;
    }
    std::string local;
    localToFileSystem(path, local);
    if (!built || !writeFxFile(local, bank.fileImage()))
        tellUser(program ? "Program could not be saved!" : "Bank could not be saved!");
}

bool NodletVST::executeCommand(const std::string& command, const std::string& argument)
{
    // The base class sees every command first, but its answer counts only for commands outside the
    // two file prefixes. The tests match prefixes, so text after VST_LoadFX still selects loading.
    const bool handled = HostedPluginNodlet::executeCommand(command, argument);
    if (command.rfind("VST_LoadFX", 0) == 0) {
        loadFx(argument);
        return true;
    }
    if (command.rfind("VST_SaveFX", 0) == 0) {
        saveFx(argument);
        return true;
    }
    return handled;
}

void NodletVST::getOSCMethods(std::vector<std::string>& methods)
{
    HostedPluginNodlet::getOSCMethods(methods);
    for (const FileMethod& m : kFileMethods)
        methods.emplace_back(m.method);
}

bool NodletVST::getOSCMethodHelp(const std::string& method, std::string& help)
{
    // The base class is asked first, so its help text wins if both know a method.
    if (HostedPluginNodlet::getOSCMethodHelp(method, help))
        return true;
    for (const FileMethod& m : kFileMethods) {
        if (method == m.method) {
            help = m.help;
            return true;
        }
    }
    return false;
}

void NodletVST::oscMessage(const std::string& address, const std::vector<OSCArgument>& args)
{
    const std::string method = oscMethodOf(address);
    for (const FileMethod& m : kFileMethods) {
        if (method != m.method)
            continue;
        // A file method with the wrong arguments ends here and is not passed to the base class.
        if (args.size() != 1 || args[0].type != OSCArgument::String)
            return;
        // Any sender can name a path: only the user's own folders are reachable.
        std::string resolved;
        if (!OSCPathPolicy::confine(args[0].stringValue, resolved)) {
            Log::error("OSC %s for %s refused: %s is outside the user's folders", m.method, uidRef().c_str(),
                       args[0].stringValue.c_str());
            return;
        }
        // What is queued is the path confine() resolved, not the text that was sent, so the path
        // checked is also the path used.
        queueCommand(m.command, resolved);
        return;
    }
    HostedPluginNodlet::oscMessage(address, args);
}

} // namespace tarvik
