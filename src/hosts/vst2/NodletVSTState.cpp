// The plug-in's state inside the patch: its bank chunk, or a regular bank
// image of every program for a plug-in without chunks, kept as a state block
// in the module's properties, and the current program apart.
#include "hosts/common/PluginEventLoop.h"
#include "hosts/vst2/NodletVST.h"
#include "model/context/InstanceEvent.h"
#include "platform/vst2/VSTFxBank.h"
#include "util/Log.h"
#include "util/StateBlock.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace tarvik {

using namespace vst2;

namespace {

// postLoad() removes exactly these properties once it has used them. A property added to the saved
// state must be listed here too, or it stays in the module after loading.
const char* const kStateKeys[] = {"VSTChunkCompressed", "VSTChunk", "VSTChunkSum", "VSTChunkSize", "curProg"};

// The whole text must be one number that fits T: "12" passes, while "", " 12" and "12x" fail, as
// does "3000000000" for an int32_t. With "12x" the value has already been set to 12, so callers
// must go by the result and not by the value.
template <typename T>
bool stateNumber(const std::string& text, T& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

} // namespace

// Compares in float, the plug-in's own precision. A parameter holding the double 0.1 matches a
// held 0.1f and keeps its exact value; comparing as doubles would find a difference and overwrite
// it.
void NodletVST::takePlugValue(Parameter& p, float held)
{
    double shown = 0.0;
    p.getValue(shown);
    if (static_cast<float>(shown) != held)
        p.setValue(static_cast<double>(held));
}

// Brings parameters and window in line after the plug-in's state was replaced as a whole. Updates
// are fired for unchanged values as well.
void NodletVST::refreshPluginParameters()
{
    for (int32_t i = 0; i < numPlugParameters; ++i) {
        if (Parameter* p = getParameter(i)) {
            takePlugValue(*p, getParameterValue(i));
            refreshWindow(i);
            fireParameterUpdate(p, false);
        }
    }
}

void NodletVST::tellUser(const std::string& text)
{
    // The text goes in as an argument, so a percent sign in a module name is not read as a format.
    Log::error("%s", text.c_str());
    InstanceEvent event(InstanceEvent::ErrorMessage, uidRef());
    event.setLongText(text);
    postEvent(event.kind, &event);
}

// Takes keptProgramsLock itself, so a caller must not already hold it. Values and names grow
// together and stay the same length: index 5 on empty lists makes six entries, of which 0 to 4 are
// blank. A null name leaves the stored one as it was.
void NodletVST::keepProgram(int32_t index, std::vector<float> values, const std::string* name)
{
    if (index < 0 || index >= kMaxPrograms)
        return;
    const std::lock_guard<std::mutex> hold(keptProgramsLock);
    const size_t at = static_cast<size_t>(index);
    if (keptProgramValues.size() <= at) {
        keptProgramValues.resize(at + 1);
        keptProgramNames.resize(at + 1);
    }
    keptProgramValues[at] = std::move(values);
    if (name)
        keptProgramNames[at] = *name;
}

// The values of a program can only be read here while it is selected, so each is selected in turn.
// That would lose edits made to the current program, which is why its live values are taken first
// and put back after it is selected again.
void NodletVST::keepAllPrograms(intptr_t current)
{
    const std::vector<float> live = plugValues();
    char name[128];
    for (int32_t i = 0; i < effect->numPrograms && i < kMaxPrograms; ++i) {
        dispatch(effSetProgram, 0, i);
        std::memset(name, 0, sizeof name);
        dispatch(effGetProgramName, 0, 0, name);
        name[sizeof name - 1] = 0;
        const std::string text(name);
        keepProgram(i, plugValues(), &text);
    }
    if (current >= 0) {
        dispatch(effSetProgram, 0, current);
        putBackPlugValues(live);
    }
}

void NodletVST::fillBankImage(VSTFxBank& bank, intptr_t current)
{
    const int32_t params = bank.count() > 0 ? bank.recordParams(0) : 0;
    // The current program goes into the bank as it is now.
    const std::vector<float> live = plugValues();
    bool kept = false;
    {
        // The lock is held only for this check. keepAllPrograms() takes the same mutex through
        // keepProgram(), so holding it across that call would deadlock.
        const std::lock_guard<std::mutex> hold(keptProgramsLock);
        kept = keptProgramValues.size() >= static_cast<size_t>(bank.count());
    }
    // A resumed plug-in whose programs are all kept is not switched through them; the image is
    // then built from the kept values.
    if (!resumed || !kept)
        keepAllPrograms(current);
    char name[128];
    const std::lock_guard<std::mutex> hold(keptProgramsLock);
    for (int32_t i = 0; i < bank.count(); ++i) {
        const size_t at = static_cast<size_t>(i);
        std::memset(name, 0, sizeof name);
        // Names read without selecting: the indexed name, the current
        // program's own.
        if (i == current)
            dispatch(effGetProgramName, 0, 0, name);
        else if (dispatch(effGetProgramNameIndexed, i, -1, name) != 1)
            std::memset(name, 0, sizeof name);
        name[sizeof name - 1] = 0;
        // A name the plug-in did not give falls back to the kept one, if there is an entry for it.
        bank.setProgramName(i, name[0] || at >= keptProgramNames.size() ? name : keptProgramNames[at].c_str());
        // The current program uses the values read at the top, since its kept ones may be older
        // than the latest edits. Parameters beyond the end of a list are written as 0.
        const std::vector<float>& values = i == current ? live : keptProgramValues[at];
        for (int32_t j = 0; j < params; ++j)
            bank.setParameter(i, j, static_cast<size_t>(j) < values.size() ? values[static_cast<size_t>(j)] : 0.0f);
    }
    bank.stamp(effect->uniqueID, effect->version);
}

void NodletVST::applyBankImage(const VSTFxBank& bank, int32_t current)
{
    // The file's counts never reach past what the plug-in has.
    const int32_t programs = std::min(bank.count(), effect->numPrograms);
    const int32_t params = bank.count() > 0 ? std::min(bank.recordParams(0), effect->numParams) : 0;
    // The name and parameter calls act on the selected program, so selecting it has to come first.
    // The parameter count comes from record 0; a record that has fewer gets 0 for the rest. What
    // was applied is also kept, so that a later save can use it without selecting programs.
    auto apply = [&](int32_t i) {
        dispatch(effSetProgram, 0, i);
        std::string name = bank.programName(i);
        dispatch(effSetProgramName, 0, 0, name.data());
        const int32_t own = bank.recordParams(i);
        std::vector<float> values(static_cast<size_t>(std::max(params, 0)));
        for (int32_t j = 0; j < params; ++j) {
            values[static_cast<size_t>(j)] = j < own ? bank.parameter(i, j) : 0.0f;
            restorePlugParameter(j, values[static_cast<size_t>(j)]);
        }
        keepProgram(i, std::move(values), &name);
    };
    // The current program comes last: selecting another one afterwards
    // would load that one afresh over its values.
    for (int32_t i = 0; i < programs; ++i)
        if (i != current)
            apply(i);
    // A current program outside the range needs no step of its own: for -1, or for 70 with 64
    // programs, the loop above has already applied them all.
    if (current >= 0 && current < programs)
        apply(current);
    refreshPluginParameters();
}

void NodletVST::storeState(const void* bytes, uint64_t size)
{
    StateBlock block;
    const StateBlock::Result result = StateBlock::encode(bytes, size, block);
    if (result != StateBlock::Result::Ok) {
        // The properties of an earlier save stay: better older state than none.
        Log::error("%s NodletVST::preSave compress error: %s", moduleName().c_str(), StateBlock::describe(result));
        tellUser(stateNotSavedText(moduleName(), StateBlock::describe(result)));
        return;
    }
    // These four belong together: decodeState() refuses a block whose size or sum is not a number,
    // and picks the decoder by the "yes". They are written only after encoding has succeeded, so a
    // failure cannot leave a mixed set.
    setProperty("VSTChunkCompressed", "yes");
    setProperty("VSTChunk", block.text);
    setProperty("VSTChunkSum", std::to_string(block.checksum.value_or(0)));
    setProperty("VSTChunkSize", std::to_string(block.uncompressedSize));
}

void NodletVST::preSave()
{
    if (!effect || keepsSavedPatch())
        return;
    // Values still waiting must reach the plug-in before anything is read back, or the save would
    // miss the latest changes.
    sendWaitingValues();
    for (int32_t i = 0; i < numPlugParameters; ++i)
        if (Parameter* p = getParameter(i))
            takePlugValue(*p, getParameterValue(i));
    // Stays -1 if there are no programs. fillBankImage() then treats no program as the current
    // one, as no index matches.
    intptr_t current = -1;
    if (effect->numPrograms > 0) {
        current = dispatch(effGetProgram);
        Log::info("saving plug's program: %ld", static_cast<long>(current));
        if (current < 0)
            Log::error("effGetProgram returned negative?!?!");
        else
            setProperty("curProg", std::to_string(current));
    }
    if (effect->flags & effFlagsProgramChunks) {
        Log::info("Saving chunks for %s", moduleName().c_str());
        try {
            void* chunk = nullptr;
            // The chunk is memory of the plug-in, reached through the pointer it fills in.
            // storeState() encodes it at once and the pointer is not kept.
            const intptr_t n = dispatch(effGetChunk, 0, 0, &chunk, true);
            if (n < 1 || !chunk) {
                reportProblem(true, "said it supported chunks but has changed its mind and doesn't want to give them");
                return;
            }
            Log::info("Nodlet is fetching chunk of size: %ld from %s", static_cast<long>(n), moduleName().c_str());
            storeState(chunk, static_cast<uint64_t>(n));
        } catch (...) {
            Log::error("%s save chunk crash...", moduleName().c_str());
        }
    } else if (effect->numPrograms > 0) {
        VSTFxBank bank;
        // A plug-in with neither chunks nor programs stores no state block; its parameters were
        // already brought up to date above.
        if (bank.build(effect->numPrograms, effect->numParams, false)) {
            fillBankImage(bank, current);
            const std::vector<uint8_t> file = bank.fileImage();
            if (!file.empty())
                storeState(file.data(), file.size());
        }
    }
    Log::info("NodletVST::preSave()%s out", moduleName().c_str());
}

bool NodletVST::decodeState(std::vector<uint8_t>& bytes)
{
    StateBlock block;
    block.text = getProperty("VSTChunk");
    uint64_t size = 0;
    int64_t sum = 0;
    if (!stateNumber(getProperty("VSTChunkSize"), size) || !stateNumber(getProperty("VSTChunkSum"), sum)) {
        tellUser(moduleName() + " has a damaged chunk: its size or sum is not a number");
        return false;
    }
    block.uncompressedSize = size;
    block.checksum = sum;
    const bool compressed = hasProperty("VSTChunkCompressed") && getProperty("VSTChunkCompressed") == "yes";
    StateBlock::Result result = compressed ? block.decode(bytes) : block.decodeUncompressed(bytes);
    // The uncompressed path has its length checked here: a saved size of 1000 with 996 decoded
    // bytes becomes a size mismatch.
    if (result == StateBlock::Result::Ok && !compressed && bytes.size() != size)
        result = StateBlock::Result::SizeMismatch;
    Log::info("Decoded %s's chunks (saved chunks:%llu saved sum:%lld): %s", getInstanceName().c_str(),
              static_cast<unsigned long long>(size), static_cast<long long>(sum), StateBlock::describe(result));
    // Every result but Ok shows the user a message and returns false, so a caller only has to
    // leave the plug-in alone and need not report again.
    switch (result) {
    case StateBlock::Result::Ok:
        return true;
    case StateBlock::Result::ChecksumMismatch:
        tellUser(moduleName() + " has a chunk checksum failure");
        return false;
    case StateBlock::Result::SizeMismatch:
    case StateBlock::Result::LengthMismatch:
        tellUser(moduleName() + " has different chunk size between save and load");
        return false;
    default:
        tellUser(moduleName() + " has a damaged chunk: " + StateBlock::describe(result));
        return false;
    }
}

void NodletVST::postLoad()
{
    Nodlet::postLoad();
    if (postLoadKeepsPatch())
        return;
    if (effect) {
        // How the block is used depends on the plug-in's own flag: with chunks the bytes go to it
        // as they are, without chunks they must form a bank image.
        const bool chunks = (effect->flags & effFlagsProgramChunks) != 0;
        int32_t program = -1;
        // When this is false, program may hold a partly read number and must not be used.
        const bool hasProgram = hasProperty("curProg") && stateNumber(getProperty("curProg"), program);
        std::vector<uint8_t> bytes;
        if (!hasProperty("VSTChunk")) {
            if (chunks)
                Log::error("%s VSTChunk member not found in file!!", moduleName().c_str());
        } else if (chunks) {
            Log::info("Loading chunks for %s", moduleName().c_str());
            try {
                if (loadWithEventLoop)
                    PluginEventLoop::run(PluginEventLoop::kStateSeconds);
                if (decodeState(bytes)) {
                    const intptr_t r = dispatch(effSetChunk, 0, static_cast<intptr_t>(bytes.size()), bytes.data(), true);
                    Log::info("Have sent chunks to %s with result:%ld", moduleName().c_str(), static_cast<long>(r));
                    // The chunk changes values inside the plug-in without going through the
                    // parameters, so they are read back here.
                    refreshPluginParameters();
                }
            } catch (...) {
                Log::error("%s load chunk crash...", moduleName().c_str());
            }
        } else {
            Log::info("Loading chunks2 for %s", moduleName().c_str());
            VSTFxBank bank;
            if (decodeState(bytes)) {
                // Loading is not enough: the magic must also be that of a regular bank, since
                // applyBankImage() works on records of single parameters.
                if (bank.loadMemory(bytes.data(), static_cast<int64_t>(bytes.size())) &&
                    bank.fxMagic() == VSTFxBank::kBankMagic)
                    applyBankImage(bank, hasProgram ? program : -1);
                else
                    tellUser(moduleName() + " has a stored bank that is not a regular bank: not applied");
            }
        }
        // Runs after the state is in place, because applying a bank can rename programs.
        listPrograms();
        if (hasProgram) {
            if (program < 0) {
                Log::error("cprog is negative?!?!?!?!");
            } else if (Parameter* preset = getParameter(ParamPresetNumber)) {
                Log::info("setting plug to program: %d", program);
                preset->setValue(program);
                fireParameterUpdate(preset, true);
            }
            // Makes the next pluginGuiIdle() read the program, names and values again from the
            // plug-in.
            displayRefreshPending = true;
        }
    }
    // The stored text can be large; the plug-in holds the state from now on.
    for (const char* key : kStateKeys)
        removeProperty(key);
}

} // namespace tarvik
