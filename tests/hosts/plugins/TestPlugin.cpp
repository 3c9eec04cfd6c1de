// A small VST 2.x plug-in of our own against the host's interface layer:
// a gain effect by default, made into an instrument, a throwing plug-in, a
// shell or one that changes its outputs by the switches of
// TestPluginControl. Built also as a plug-in that crashes in effOpen
// (NODLET_TEST_PLUGIN_CRASH_IN_OPEN) and one that never returns from it
// (NODLET_TEST_PLUGIN_HANG_IN_OPEN), for the probe, as an instrument
// (NODLET_TEST_PLUGIN_SYNTH), as an effect of 98 outputs
// (NODLET_TEST_PLUGIN_WIDE) and as an effect with an editor and chunks of
// the vendor NODLET_TEST_PLUGIN_VENDOR names. With NODLET_TEST_PLUGIN_TRACE
// set in its environment it writes the edit keys and chunks it is given to
// the standard error.
#include "TestPluginControl.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <unistd.h>

using namespace tarvik::vst2;
using tarvik::test::TestPluginControl;

namespace {

#ifdef NODLET_TEST_PLUGIN_SYNTH
// An instrument without inputs and an identifier of its own.
TestPluginControl synthControl()
{
    // Starts from the defaults and changes only what makes an instrument; the flag is added, so
    // the default ones stay.
    TestPluginControl c;
    c.numInputs = 0;
    c.flags |= effFlagsIsSynth;
    c.uniqueID = fourCC('T', 's', 'y', 'n');
    std::strcpy(c.effectName, "TestSynth");
    return c;
}
// One object per loaded library, shared by every effect made from it and by the test that steers
// it. Counters therefore run on across effects until a test resets them.
TestPluginControl control = synthControl();
#elif defined(NODLET_TEST_PLUGIN_WIDE)
// An effect with the outputs of the widest plug-in Debian ships, each of
// its own level.
TestPluginControl wideControl()
{
    TestPluginControl c;
    c.numOutputs = 98;
    c.distinctOutputs = true;
    // Refusing every arrangement keeps the 98 outputs, as an accepted one would overwrite the
    // number.
    c.acceptArrangements = false;
    c.uniqueID = fourCC('T', 'w', 'i', 'd');
    std::strcpy(c.effectName, "TestWide");
    return c;
}
TestPluginControl control = wideControl();
#elif defined(NODLET_TEST_PLUGIN_VENDOR)
// An effect with an editor and its state in chunks, of a vendor of its own.
TestPluginControl vendorControl()
{
    TestPluginControl c;
    c.flags |= effFlagsProgramChunks | effFlagsHasEditor;
    // Must be from 1 to 4096, the size of the buffer in TestEffect; effGetChunk answers 0
    // otherwise.
    c.chunkSize = 64;
    c.uniqueID = fourCC('T', 'v', 'e', 'n');
    std::strcpy(c.effectName, "TestVendorGain");
    // The macro has to be a string literal that fits the field with its closing zero, as strcpy
    // checks nothing.
    std::strcpy(c.vendorName, NODLET_TEST_PLUGIN_VENDOR);
    return c;
}
TestPluginControl control = vendorControl();
#else
TestPluginControl control;
#endif

// State of one effect, as opposed to the shared control. The AEffect given to the host is a
// member, and its object field points back here, so both live and end together.
struct TestEffect {
    AEffect effect{};
    float params[64] = {};
    // The gain the replacing calls use when control.derivedGain is set. A program change leaves it
    // alone, whereas setParameter(0) overwrites it.
    float derivedGain = 0.0f;
    int32_t program = 0;
    // The host receives a pointer into this buffer, so the bytes stay readable after effGetChunk
    // returns, until the next request or effClose.
    uint8_t chunk[4096] = {};
    ERect rect{};
    // A connection of the editor's own, held from effEditOpen to closeEditor; null means that no
    // editor is open.
    Display* display = nullptr;
    Window view = 0;
    bool resizeAsked = false;
};

// Notes the call and the parent before anything can fail, so a test sees them even without an X
// server.
void openEditor(AEffect* e, TestEffect* t, Window parent)
{
    ++control.editorOpenCalls;
    control.editorParent = parent;
    t->resizeAsked = false;
    t->display = XOpenDisplay(nullptr);
    // Without a parent the connection stays open with view 0, and closeEditor still closes it.
    if (!t->display || !parent)
        return;
    t->view = XCreateSimpleWindow(t->display, parent, 0, 0, static_cast<unsigned>(control.editorWidth),
                                  static_cast<unsigned>(control.editorHeight), 0, 0, 0x3060a0);
    XMapWindow(t->display, t->view);
    // Maps a window number that is not expected to exist, to provoke an X error. The XSync below
    // waits for the server, so the error arrives during effEditOpen and not at some later call.
    if (control.badXRequest)
        XMapWindow(t->display, static_cast<Window>(0x7ffffff0));
    XSync(t->display, False);
    control.editorWindow = t->view;
    (void)e;
}

// A second close is counted but does nothing more, because the first one cleared the display.
void closeEditor(TestEffect* t)
{
    ++control.editorCloseCalls;
    if (!t->display)
        return;
    XWindowAttributes attributes;
    // The window is already gone if the host destroyed its parent first. The query then returns 0,
    // and destroying the window again is skipped.
    control.viewAliveAtClose = t->view && XGetWindowAttributes(t->display, t->view, &attributes) != 0;
    if (control.viewAliveAtClose)
        XDestroyWindow(t->display, t->view);
    XCloseDisplay(t->display);
    t->display = nullptr;
    t->view = 0;
}

// The file request of TestPluginControl::fileRequest, as a plug-in's own
// "load" button makes it. With NODLET_TEST_PLUGIN_FILE_REQUEST set (a run of
// the program by hand), the paths chosen also go to standard error.
void askForFile(AEffect* e)
{
    VstFileType types[2] = {};
    std::strcpy(types[0].name, "Wave");
    std::strcpy(types[0].dosType, "wav");
    std::strcpy(types[1].name, "AIFF");
    std::strcpy(types[1].dosType, "aif");
    VstFileSelect select{};
    select.command = control.fileRequest;
    // Cleared before the host is called, so an idle that arrives while the chooser is up does not
    // ask a second time.
    control.fileRequest = -1;
    // The structure starts zeroed and the last byte is not written, so a long title is cut but
    // still ends in a zero.
    std::strncpy(select.title, control.fileRequestTitle, sizeof select.title - 1);
    select.fileTypes = types;
    select.nbFileTypes = 2;
    select.initialPath = control.fileRequestFolder[0] ? control.fileRequestFolder : nullptr;
    control.fileAnswer = control.host(e, audioMasterOpenFileSelector, 0, 0, &select, 0.0f);
    // Reset ahead of the answer, so a cancelled request leaves a count of 0 and not the one of an
    // earlier request.
    control.chosenCount = 0;
    if (control.fileAnswer == 1) {
        // A request for several files is answered in a list with its own count, any other in the
        // single returnPath.
        const bool several = select.command == kVstMultipleFilesLoad;
        const int32_t count = several ? select.nbReturnPath : 1;
        // Keeps at most four paths, whatever count the host reports.
        for (int32_t i = 0; i < count && i < 4; ++i) {
            const char* path = several ? select.returnMultiplePaths[i] : select.returnPath;
            std::strncpy(control.chosenPaths[i], path ? path : "", sizeof control.chosenPaths[i] - 1);
            ++control.chosenCount;
            if (std::getenv("NODLET_TEST_PLUGIN_FILE_REQUEST"))
                std::fprintf(stderr, "TestGain chose %s\n", control.chosenPaths[i]);
        }
    }
    // Sent after a refusal as well, with the same structure, so the host can match it to the open
    // request and release what it attached.
    control.host(e, audioMasterCloseFileSelector, 0, 0, &select, 0.0f);
}

void idleEditor(AEffect* e, TestEffect* t)
{
    ++control.editorIdleCalls;
    // XNextEvent blocks on an empty queue, so XPending is asked first and the idle call returns at
    // once when nothing waits.
    while (t->display && XPending(t->display) > 0) {
        XEvent event;
        XNextEvent(t->display, &event);
    }
    if (control.fileRequest >= 0)
        askForFile(e);
    // One resize per opening: openEditor clears the mark, and both sizes must be above 0.
    if (!t->resizeAsked && control.resizeWidth > 0 && control.resizeHeight > 0) {
        // Set before the host hears of it, so an idle from within the host's resize does not start
        // another.
        t->resizeAsked = true;
        if (t->display) {
            XResizeWindow(t->display, t->view, static_cast<unsigned>(control.resizeWidth),
                          static_cast<unsigned>(control.resizeHeight));
            XSync(t->display, False);
        }
        // The new size is stored before the host is asked, so an effEditGetRect it sends during
        // the call already gets the new rectangle.
        control.editorWidth = static_cast<int16_t>(control.resizeWidth);
        control.editorHeight = static_cast<int16_t>(control.resizeHeight);
        control.sizeWindowAnswer =
            control.host(e, audioMasterSizeWindow, control.resizeWidth, control.resizeHeight, nullptr, 0.0f);
    }
}

TestEffect* self(AEffect* e)
{
    // Valid until effClose deletes the TestEffect, which takes the AEffect itself with it.
    return reinterpret_cast<TestEffect*>(e->object);
}

void copyName(void* to, const char* text)
{
    // strncpy fills the rest with zeros, so 23 bytes are written even for a short name and the
    // host's buffer must hold them. The names used here are shorter and so end in a zero.
    std::strncpy(static_cast<char*>(to), text, 23);
}

// Answers the host's opcodes mostly from control and records what it was told. Depending on the
// opcode, ptr is a buffer to fill, a window, a chunk or a list of events. Exceptions leave through
// the host's call on purpose-set switches only.
intptr_t dispatcher(AEffect* e, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    TestEffect* t = self(e);
    switch (opcode) {
    case effOpen:
#if defined(NODLET_TEST_PLUGIN_CRASH_IN_OPEN)
        __builtin_trap();
#elif defined(NODLET_TEST_PLUGIN_HANG_IN_OPEN)
        // pause() returns after a handled signal, so it has to stand in a loop to keep effOpen
        // from ending.
        for (;;)
            pause();
#endif
        if (control.throwInOpen)
            throw std::runtime_error("open");
        return 0;
    case effGetEffectName:
        // An empty text means "no answer": 0 is returned and the host's buffer stays untouched.
        // Product and vendor below work the same way.
        if (!control.effectName[0])
            return 0;
        std::strcpy(static_cast<char*>(ptr), control.effectName);
        return 1;
    case effGetProductString:
        if (!control.productName[0])
            return 0;
        std::strcpy(static_cast<char*>(ptr), control.productName);
        return 1;
    case effGetVendorString:
        if (!control.vendorName[0])
            return 0;
        std::strcpy(static_cast<char*>(ptr), control.vendorName);
        return 1;
    case effGetPlugCategory:
        return control.category;
    case effGetVendorVersion:
        return control.vendorVersion;
    case effShellGetNextPlugin: {
        // Gives the same name and identifier at every call and never the 0 that ends a shell's
        // list, so the host must stop by itself.
        if (control.shellNeverEnds) {
            std::strcpy(static_cast<char*>(ptr), "Endless");
            return 99;
        }
        // Each call yields the next sub-plug-in. With shellCount 2 the first two calls return
        // shellIds[0] and shellIds[1], the third returns 0. The position is in control and does
        // not restart with a new effect.
        const int32_t n = control.shellCalls++;
        if (n >= control.shellCount || n >= 8)
            return 0;
        std::snprintf(static_cast<char*>(ptr), 64, "Sub %d", control.shellIds[n]);
        return control.shellIds[n];
    }
    case effClose:
        ++control.closeCalls;
        // An editor still open is closed here, since its window and connection would be lost with
        // the object.
        if (t->display)
            closeEditor(t);
        delete t;
        return 1;
    case effEditGetRect:
        // ERect runs top, left, bottom, right, so the height comes before the width. The rectangle
        // lives in the effect because the host gets its address.
        t->rect = ERect{0, 0, control.editorHeight, control.editorWidth};
        if (ptr)
            *static_cast<ERect**>(ptr) = &t->rect;
        return 1;
    case effEditOpen:
        openEditor(e, t, reinterpret_cast<Window>(ptr));
        return 1;
    case effEditClose:
        closeEditor(t);
        return 1;
    case effEditIdle:
        idleEditor(e, t);
        return 1;
    case effEditKeyDown:
    case effEditKeyUp:
        ++(opcode == effEditKeyDown ? control.keyDownCalls : control.keyUpCalls);
        if (std::getenv("NODLET_TEST_PLUGIN_TRACE"))
            std::fprintf(stderr, "%s: %s %d\n", control.effectName,
                         opcode == effEditKeyDown ? "effEditKeyDown" : "effEditKeyUp", index);
        control.lastKeyIndex = index;
        control.lastKeyValue = static_cast<int32_t>(value);
        control.lastKeyModifier = opt;
        return 1;
    case effSetProgram:
        // Throws before anything is changed, so the old program and its parameters stay in force.
        if (control.throwOnSetProgram && value == 1)
            throw std::runtime_error("no program 1");
        ++control.setProgramCalls;
        t->program = static_cast<int32_t>(value);
        // Sets all parameters to one value that tells the program: 0.5 for program 0, 0.7 for
        // program 2.
        for (int i = 0; i < 64; ++i)
            t->params[i] = 0.5f + 0.1f * static_cast<float>(t->program);
        return 1;
    case effGetProgram:
        return t->program;
    case effSetProgramName:
        std::strncpy(control.lastProgramName, static_cast<const char*>(ptr), sizeof control.lastProgramName - 1);
        return 1;
    case effGetChunk: {
        if (control.chunkSize <= 0 || control.chunkSize > 4096)
            return 0;
        // A pattern that depends on seed, position and index, taken modulo 256. With seed 10 and
        // index 1 it runs 11, 18, 25, so a swapped index or shifted data shows up.
        for (int32_t i = 0; i < control.chunkSize; ++i)
            t->chunk[i] = static_cast<uint8_t>(control.chunkSeed + 7 * i + index);
        *static_cast<void**>(ptr) = t->chunk;
        // The size told to the host can be set apart from the number of bytes filled, to test how
        // a host deals with the difference.
        return control.claimedChunkSize > 0 ? control.claimedChunkSize : control.chunkSize;
    }
    case effSetChunk: {
        ++control.setChunkCalls;
        control.setChunkIndex = index;
        control.receivedChunkSize = static_cast<int32_t>(value);
        // Keeps the first 4096 bytes of a longer chunk, while receivedChunkSize still holds the
        // full size.
        std::memcpy(control.receivedChunk, ptr, value < 4096 ? static_cast<size_t>(value) : 4096u);
        if (std::getenv("NODLET_TEST_PLUGIN_TRACE"))
            std::fprintf(stderr, "%s: effSetChunk of %ld bytes\n", control.effectName, static_cast<long>(value));
        return 1;
    }
    case effGetProgramName: {
        static const char* const names[] = {"First", "Second", "Third", "Fourth"};
        // Programs from 4 on have an empty name.
        copyName(ptr, t->program < 4 ? names[t->program] : "");
        return 1;
    }
    case effGetParamName: {
        static const char* const names[] = {"Gain", "reserved", "Mix"};
        copyName(ptr, index < 3 ? names[index] : "Extra");
        return 1;
    }
    case effGetParamLabel:
        copyName(ptr, index == 0 ? "dB" : "");
        return 1;
    case effGetParamDisplay:
        copyName(ptr, index == 0 ? "-6.0" : "");
        return 1;
    case effCanBeAutomated:
        return 1;
    case effIdle: {
        // The first four calls give the prepared answers, and later ones give 0.
        const int32_t n = control.idleCalls++;
        return n < 4 ? control.idleAnswers[n] : 0;
    }
    case effIdentify:
        return control.identifyAnswer;
    case effGetVstVersion:
        return control.vstVersion;
    case effGetTailSize:
        if (control.throwOnTail)
            throw std::runtime_error("tail");
        return 0;
    case effSetProcessPrecision:
        return control.precisionAnswer;
    case effSetSpeakerArrangement: {
        // Every request is numbered, refused ones too; the first eight are recorded so a test can
        // follow what the host tried and in which order.
        const int32_t n = control.arrangementCalls++;
        auto* in = reinterpret_cast<VstSpeakerArrangement*>(value);
        auto* out = static_cast<VstSpeakerArrangement*>(ptr);
        if (n < 8 && in && out) {
            control.arrangementTypes[n][0] = in->type;
            control.arrangementTypes[n][1] = out->type;
            control.arrangementChannels[n][0] = in->numChannels;
            control.arrangementChannels[n][1] = out->numChannels;
        }
        // Bit n of the mask decides request n: a mask of 2 refuses the first and accepts the
        // second. From the 33rd on the mask is not asked, as a shift by 32 would pass its width.
        if (!control.acceptArrangements || (n < 32 && !(control.acceptMask & (1u << n))) ||
            (control.refuse51Input && in && in->type == kSpeakerArr51))
            return 0;
        if (out) {
            // Accepting changes the effect's own channel counts, which the process calls then go
            // by. Without an input arrangement the effect has no inputs.
            e->numOutputs = out->numChannels;
            e->numInputs = in ? in->numChannels : 0;
        }
        return 1;
    }
    case effCanDo: {
        const char* text = static_cast<const char*>(ptr);
        // The MIDI questions are answered 1 or -1, a firm no, while the time questions get 1 or 0,
        // which in VST means "don't know".
        if (std::strcmp(text, "sendVstMidiEvent") == 0 || std::strcmp(text, "sendVstEvents") == 0)
            return control.sendMidi ? 1 : -1;
        if (std::strcmp(text, "sendVstTimeInfo") == 0)
            return control.sendTime ? 1 : 0;
        if (std::strcmp(text, "receiveVstTimeInfo") == 0)
            return control.receiveTime ? 1 : 0;
        if (std::strcmp(text, "receiveVstMidiEvent") == 0 || std::strcmp(text, "receiveVstEvents") == 0)
            return control.receiveMidi ? 1 : -1;
        return 0;
    }
    case effProcessEvents: {
        const auto* list = static_cast<const VstEvents*>(ptr);
        // Counted before the throw, so a test can tell a failed delivery from none.
        ++control.processEventsCalls;
        if (control.throwOnEvents)
            throw std::runtime_error("events");
        control.lastNumEvents = list->numEvents;
        // Stores at most 64 events, though lastNumEvents keeps the full number.
        for (int32_t i = 0; i < list->numEvents && i < 64; ++i)
            std::memcpy(&control.lastEvents[i], eventSlots(*list)[i], sizeof(VstMidiEvent));
        // Sends the same list back from within the host's own call, so the host must cope with
        // being re-entered here.
        if (control.echoMidi && control.host)
            control.host(e, audioMasterProcessEvents, 0, 0, ptr, 0.0f);
        return 1;
    }
    case effSetSampleRate:
        control.toldRate = opt;
        return 0;
    case effSetBlockSize:
        control.toldBlock = value;
        return 0;
    case effMainsChanged:
        control.resumed = value != 0;
        return 0;
    case effConnectInput:
    case effConnectOutput:
        // Lets a test run code in the middle of the call. It receives pinQueryContext, the same
        // pointer the pin query hook gets.
        if (control.onConnect)
            control.onConnect(control.pinQueryContext);
        return 0;
    case effGetInputProperties:
    case effGetOutputProperties:
        if (control.onPinQuery)
            control.onPinQuery(control.pinQueryContext);
        return 0;
    default:
        return 0;
    }
}

void setParameter(AEffect* e, int32_t index, float value)
{
    // Every call counts, while an index outside 0 to 63 stores nothing.
    ++control.setParameterCalls;
    if (index >= 0 && index < 64) {
        self(e)->params[index] = value;
        control.params[index] = value;
    }
    if (index == 0)
        self(e)->derivedGain = value;
    if (index == 0 && value > control.ioChangeAbove) {
        // The number is changed before the host is told, so it finds 4 outputs when it looks
        // during audioMasterIOChanged.
        e->numOutputs = 4;
        control.host(e, audioMasterIOChanged, 0, 0, nullptr, 0.0f);
    }
}

float getParameter(AEffect* e, int32_t index)
{
    return index >= 0 && index < 64 ? self(e)->params[index] : 0.0f;
}

// The latency a block leaves, as a plug-in that never tells the host.
void followDelay(AEffect* e)
{
    // Changes the field without a word to the host, which has to notice by comparing after the
    // block.
    if (control.lateDelay > 0)
        e->initialDelay = control.lateDelay;
    // Takes precedence over lateDelay, being written last. With 100 per parameter and parameter 2
    // at 0.5 the delay is 50.
    if (control.delayPerParameter > 0)
        e->initialDelay = static_cast<int32_t>(self(e)->params[2] * static_cast<float>(control.delayPerParameter));
}

void readTime(AEffect* e)
{
    // The host returns the address as an integer, and 0 means it has no time to give; the last
    // values noted then stay.
    auto* time = reinterpret_cast<VstTimeInfo*>(control.host(e, audioMasterGetTime, 0, 0, nullptr, 0.0f));
    if (time) {
        control.lastTimeFlags = time->flags;
        control.lastTempo = time->tempo;
    }
    if (control.sendTime)
        control.host(e, audioMasterSetTime, 0, 0, &control.sentTime, 0.0f);
}

// What an output without an input of its own carries before the gain.
template <typename T>
T outputLevel(int32_t c)
{
    // Channel 0 carries 1/128 and channel 97 carries 98/128, so each of the 98 outputs can be told
    // by its level. Fractions of 128 are exact in float, so tests can compare them without a
    // tolerance.
    return control.distinctOutputs ? T(c + 1) / T(128) : T(0.25);
}

template <typename T>
void gain(AEffect* e, T** in, T** out, int32_t frames)
{
    // Read once, so one gain holds for the whole block.
    const T g = static_cast<T>(control.derivedGain ? self(e)->derivedGain : self(e)->params[0]);
    // Outputs beyond the inputs carry a constant level, so an instrument without inputs is heard
    // as well.
    for (int32_t c = 0; c < e->numOutputs; ++c)
        for (int32_t t = 0; t < frames; ++t)
            out[c][t] = (c < e->numInputs ? in[c][t] : outputLevel<T>(c)) * g;
}

void processReplacing(AEffect* e, float** in, float** out, int32_t frames)
{
    ++control.processCalls;
    followDelay(e);
    readTime(e);
    // Thrown after the count, the delay and the time, but before any output is written: the
    // buffers still hold what the host left in them.
    if (control.throwInProcess)
        throw std::runtime_error("bad block");
    gain(e, in, out, frames);
}

void processDouble(AEffect* e, double** in, double** out, int32_t frames)
{
    ++control.doubleProcessCalls;
    followDelay(e);
    readTime(e);
    if (control.throwInProcess)
        throw std::runtime_error("bad block");
    gain(e, in, out, frames);
}

// Adds to the output, so the host must clear it beforehand. It neither follows the delay nor asks
// for the time, and it uses parameter 0 whatever derivedGain says.
void processAccumulating(AEffect* e, float** in, float** out, int32_t frames)
{
    ++control.accumulatingCalls;
    const float g = self(e)->params[0];
    for (int32_t c = 0; c < e->numOutputs; ++c)
        for (int32_t t = 0; t < frames; ++t)
            out[c][t] += (c < e->numInputs ? in[c][t] : outputLevel<float>(c)) * g;
}

AEffect* makeEffect(HostCallback host)
{
    // Comes before the host is stored or an effect is made, so a failing entry leaves nothing
    // behind to free.
    if (control.throwInEntry)
        throw std::runtime_error("entry");
    // Shared by all effects of the library: the latest caller's callback serves earlier effects
    // too.
    control.host = host;
    // A run of the program by hand: an editor that asks for a file at once,
    // a program change and a tail size that throw.
    if (const char* request = std::getenv("NODLET_TEST_PLUGIN_FILE_REQUEST")) {
        control.flags |= effFlagsHasEditor;
        // Text that is no number becomes 0, and that still asks, because idleEditor takes any
        // value from 0 up as a request.
        control.fileRequest = std::atoi(request);
    }
    if (std::getenv("NODLET_TEST_PLUGIN_THROW_ON_SET_PROGRAM"))
        control.throwOnSetProgram = true;
    if (std::getenv("NODLET_TEST_PLUGIN_THROW_ON_TAIL"))
        control.throwOnTail = true;
    if (const char* perParameter = std::getenv("NODLET_TEST_PLUGIN_DELAY_PER_PARAMETER"))
        control.delayPerParameter = std::atoi(perParameter);
    // Belongs to the host from the return on and is freed by effClose.
    auto* t = new TestEffect;
    AEffect& e = t->effect;
    e.magic = kEffectMagic;
    e.dispatcher = dispatcher;
    e.process = processAccumulating;
    e.setParameter = setParameter;
    e.getParameter = getParameter;
    // The counts are copied once; a later change to control does not reach an effect that already
    // exists.
    e.numPrograms = control.numPrograms;
    e.numParams = control.numParams;
    e.numInputs = control.numInputs;
    e.numOutputs = control.numOutputs;
    e.flags = control.flags;
    e.initialDelay = control.initialDelay;
    e.uniqueID = control.uniqueID;
    e.version = control.version;
    e.object = t;
    t->program = control.initialProgram;
    // Without the replacing calls both pointers are null and both flags are cleared below, so the
    // host is left with the accumulating call.
    e.processReplacing = control.noReplacing ? nullptr : processReplacing;
    e.processDoubleReplacing = control.noReplacing ? nullptr : processDouble;
    if (control.noReplacing)
        e.flags &= ~(effFlagsCanReplacing | effFlagsCanDoubleReplacing);
    for (int i = 0; i < 64; ++i)
        t->params[i] = 0.5f;
    // Starts at 0.505 where parameter 0 is 0.5, so the sound differs from the reported value until
    // the host sets parameter 0. All fields must be filled by now, as the call below hands the
    // host an effect that has not been returned yet.
    t->derivedGain = 0.5f * 1.01f;
    // Announces its MIDI appetite while loading, as some instruments do.
    host(&e, audioMasterWantMidi, 0, 1, nullptr, 0.0f);
    control.lastEffect = &e;
    return &e;
}

} // namespace

extern "C" {

// Exported next to the entry point so that a test can find it by name in the loaded library and
// reach the very object the effects use.
__attribute__((visibility("default"))) TestPluginControl* nodletTestPluginControl()
{
    return &control;
}

#ifdef NODLET_TEST_PLUGIN_MAIN_ONLY
// The older entry point's name, which C++ keeps for the program's own main.
__attribute__((visibility("default"))) AEffect* legacyMain(HostCallback host) __asm__("main");
// The assembler name on the declaration exports this function as "main" while the C++ code calls
// it legacyMain.
AEffect* legacyMain(HostCallback host)
{
    return makeEffect(host);
}
#else
// The entry point a host looks up by name; each call makes a separate effect on the shared
// control.
__attribute__((visibility("default"))) AEffect* VSTPluginMain(HostCallback host)
{
    return makeEffect(host);
}
#endif
}
