// The test units of the unit layer: one object exporting the factory of
// every component that TestUnits.component and CrashUnits.component declare.
#include "hosts/au/units/TestUnitControl.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace tarvik::au;
using tarvik::test::TestUnitControl;

namespace {

// One instance serves the whole loaded object, so units created side by side write into the same
// records and the last writer wins. Its fields are plain, not atomic.
TestUnitControl control;

// Parameter values are set from any thread while the unit renders.
struct AtomicFloat {
    // Relaxed order suffices because a parameter value stands alone: a reader needs an untorn
    // float, and no other data is published along with it.
    std::atomic<float> v;
    AtomicFloat(float f = 0.0f) : v(f) {}
    // std::atomic has no copy constructor, and Param lives in a std::vector that relocates its
    // elements as it grows, so the copy is spelled out here.
    AtomicFloat(const AtomicFloat& other) : v(other.v.load(std::memory_order_relaxed)) {}
    AtomicFloat& operator=(float f)
    {
        v.store(f, std::memory_order_relaxed);
        return *this;
    }
    operator float() const { return v.load(std::memory_order_relaxed); }
};

// A parameter is identified by id, scope and element together. The value indexes strings, so entry
// 0 is the text for 0.0; an empty list means the parameter has no value texts.
struct Param {
    uint32_t id;
    uint32_t scope;
    uint32_t element;
    const char* name;
    uint32_t unit;
    float min, max, def;
    uint32_t flags;
    std::vector<std::string> strings;
    AtomicFloat value;
};

struct Preset {
    int32_t number;
    const char* name;
    float volume;
};

const Preset kSynthPresets[] = {{0, "Init", 0.5f}, {1, "Bright", 0.9f}, {2, "Dark", 0.2f}};

// State of one created unit. The host holds a pointer to the procs member inside it, so the Unit
// must stay at its address until dispose deletes it.
struct Unit {
    PAUComponentDesc desc{};
    PAUHostProcs host{};
    PAUUnitProcs procs{};
    std::vector<PAUChannelInfo> table;
    uint32_t inputBuses = 1, outputBuses = 1;
    // Four entries bound the bus numbers: factories keep inputBuses and outputBuses at 4 or below,
    // and setProperty refuses render callbacks for element 4 and up.
    PAUStreamFormat inFormat[4]{}, outFormat[4]{};
    std::vector<Param> params;
    PAURenderCallback input[4]{};
    PAUHostCallbacks callbacks{};
    PAUMIDIOutputCallback midiOut{};
    std::vector<std::string> midiOutNames;
    double latency = 0.0;
    int32_t initResult = 0;
    bool initialized = false;
    bool presets = false;
    int32_t presetNumber = 0;
    std::string presetName = "Init";
    bool transposer = false;
    bool synth = false;
    // Synth voice: one note at a time.
    int note = -1;
    uint32_t startAt = 0;  // the note sounds from this frame of the block on
    float velocity = 0;
    double phase = 0;
    struct Echo {
        uint8_t bytes[3];
        uint32_t offset;
    };
    // Filled by midiEvent and emptied by sendEchoes at the start of a render. midiEvent stops
    // adding at 256 entries.
    std::vector<Echo> echoes;
    // Input samples for up to 8 channels, one channel after the other. initialize sizes it, and
    // render derives its largest block from that size.
    std::vector<float> scratch;
    // The view (gain unit): a plain coloured child window on a connection of
    // its own, as a unit's view would be.
    bool offersView = false;
    Display* display = nullptr;
    Window view = 0;

    // The pointer leads into params and would dangle after another addParam, so parameters are
    // added in the factories, before the host gets the unit.
    Param* find(uint32_t id, uint32_t scope, uint32_t element)
    {
        for (Param& p : params)
            if (p.id == id && p.scope == scope && p.element == element)
                return &p;
        return nullptr;
    }
    // A missing parameter reads as 0. The effect path relies on that: without a "Level" parameter
    // the decibel factor is 10^(0/20) = 1, leaving the plain gain.
    float value(uint32_t id)
    {
        Param* p = find(id, kScopeGlobal, 0);
        return p ? float(p->value) : 0.0f;
    }
};

// The default replaces whatever value the initializer carried, so the trailing 0 in the factories'
// parameter lists has no effect.
void addParam(Unit& u, Param p)
{
    p.value = p.def;
    u.params.push_back(std::move(p));
}

// Answers a property of fixed size. Null data is a size query; a buffer smaller than T gets
// kErrParam and stays untouched. T is copied bytewise, so it must be trivially copyable.
template <typename T>
int32_t put(void* data, uint32_t* size, const T& value)
{
    if (!data) {
        *size = sizeof(T);
        return kNoErr;
    }
    if (*size < sizeof(T))
        return kErrParam;
    std::memcpy(data, &value, sizeof(T));
    *size = sizeof(T);
    return kNoErr;
}

// Answers text of variable length. Unlike put, a short buffer is no error: it takes the bytes that
// fit, and size then tells how many were written.
int32_t putBytes(void* data, uint32_t* size, const std::string& bytes)
{
    if (!data) {
        *size = static_cast<uint32_t>(bytes.size());
        return kNoErr;
    }
    const uint32_t n = std::min<uint32_t>(*size, static_cast<uint32_t>(bytes.size()));
    std::memcpy(data, bytes.data(), n);
    *size = n;
    return kNoErr;
}

// Packs texts into one block, each closed by a zero byte: {"Soft", "Hard"} becomes 10 bytes. The
// result has embedded zeros, so callers must go by size() and not by C string length. An empty
// list gives zero bytes.
std::string joined(const std::vector<std::string>& texts)
{
    std::string out;
    for (const auto& t : texts) {
        out += t;
        out += '\0';
    }
    return out;
}

// Writes the unit's state as a property list that applyClassInfo can read back. Parameters get
// keys built from id, scope and element, such as p1.0.0 for id 1 when scope and element are 0. A
// change to the key format has to be made in both functions.
std::string classInfo(Unit& u)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    xml += "\t<key>name</key>\n\t<string>" + u.presetName + "</string>\n";
    char codes[200];
    std::snprintf(codes, sizeof codes,
                  "\t<key>type</key>\n\t<integer>%d</integer>\n\t<key>subtype</key>\n\t<integer>%d</integer>\n"
                  "\t<key>manufacturer</key>\n\t<integer>%d</integer>\n\t<key>version</key>\n\t<integer>0</integer>\n",
                  int32_t(u.desc.type), int32_t(u.desc.subType), int32_t(u.desc.manufacturer));
    xml += codes;
    for (const Param& p : u.params) {
        char line[160];
        // Nine significant digits are enough to bring any float back bit for bit.
        std::snprintf(line, sizeof line, "\t<key>p%u.%u.%u</key>\n\t<real>%.9g</real>\n", p.id, p.scope, p.element,
                      double(p.value));
        xml += line;
    }
    xml += "</dict>\n</plist>\n";
    return xml;
}

// Restores state by text search instead of XML parsing, so it depends on the layout classInfo
// writes. Text without the closing tag is refused before anything changes, which keeps a truncated
// state from being half applied.
bool applyClassInfo(Unit& u, const std::string& xml)
{
    if (xml.find("</plist>") == std::string::npos)
        return false;
    for (Param& p : u.params) {
        char key[64];
        std::snprintf(key, sizeof key, "<key>p%u.%u.%u</key>", p.id, p.scope, p.element);
        const size_t at = xml.find(key);
        // A parameter the text doesn't mention keeps its current value.
        if (at == std::string::npos)
            continue;
        // Takes the first number after the key; the 6 added below skips the length of "<real>", as
        // the 8 further down skips "<string>".
        const size_t real = xml.find("<real>", at);
        if (real != std::string::npos)
            p.value = std::strtof(xml.c_str() + real + 6, nullptr);
    }
    const size_t name = xml.find("<key>name</key>");
    if (name != std::string::npos) {
        const size_t s = xml.find("<string>", name);
        const size_t e = xml.find("</string>", s);
        if (s != std::string::npos && e != std::string::npos)
            u.presetName = xml.substr(s + 8, e - s - 8);
    }
    return true;
}

int32_t getProperty(void* self, uint32_t id, uint32_t scope, uint32_t element, void* data, uint32_t* size);

// Gets most sizes by calling getProperty with null data, so a property reached that way must treat
// null data as a size query. Host callbacks and the view are answered here directly.
int32_t getPropertyInfo(void* self, uint32_t id, uint32_t scope, uint32_t element, uint32_t* size, uint8_t* writable)
{
    Unit& u = *static_cast<Unit*>(self);
    *writable = id == kPropertyStreamFormat || id == kPropertyClassInfo || id == kPropertyPresentPreset;
    if (id == kPropertyHostCallbacks) {
        *size = sizeof(PAUHostCallbacks);
        return kNoErr;
    }
    if (id == kPropertyX11View) {
        // The view exists for the host once a test has set both dimensions. With the default zeros
        // the gain unit looks like one without a view.
        if (!u.offersView || control.viewWidth == 0 || control.viewHeight == 0)
            return kErrInvalidProperty;
        *size = sizeof(PAUX11View);
        *writable = true;
        return kNoErr;
    }
    (void)u;
    return getProperty(self, id, scope, element, nullptr, size);
}

int32_t getProperty(void* self, uint32_t id, uint32_t scope, uint32_t element, void* data, uint32_t* size)
{
    Unit& u = *static_cast<Unit*>(self);
    switch (id) {
    case kPropertyElementCount:
        // Input and output report their bus counts; any other scope counts as having one element.
        if (scope == kScopeInput)
            return put(data, size, u.inputBuses);
        if (scope == kScopeOutput)
            return put(data, size, u.outputBuses);
        return put(data, size, uint32_t(1));
    case kPropertyStreamFormat:
        if (scope == kScopeInput && element < u.inputBuses)
            return put(data, size, u.inFormat[element]);
        if (scope == kScopeOutput && element < u.outputBuses)
            return put(data, size, u.outFormat[element]);
        return kErrInvalidElement;
    case kPropertySupportedNumChannels: {
        if (u.table.empty())
            return kErrInvalidProperty;
        const uint32_t bytes = static_cast<uint32_t>(u.table.size() * sizeof(PAUChannelInfo));
        // The copy has to come before size is overwritten, since size still holds the buffer's
        // capacity here. A short buffer is filled as far as it goes, while size reports the whole
        // table. The parameter and preset lists below work the same way.
        if (data)
            std::memcpy(data, u.table.data(), std::min(bytes, *size));
        *size = bytes;
        return kNoErr;
    }
    case kPropertyLatency:
        // A positive latency in control overrides the unit's own. It is read at each query, so a
        // test can change it while the unit is loaded.
        return put(data, size, control.latency > 0.0 ? control.latency : u.latency);
    case kPropertyTailTime:
        return put(data, size, 0.0);
    case kPropertyParameterList: {
        std::vector<uint32_t> ids;
        for (const Param& p : u.params)
            if (p.scope == scope && p.element == element)
                ids.push_back(p.id);
        // An empty global list is a valid answer of zero bytes; in another scope, having no
        // parameters means the property doesn't exist there.
        if (ids.empty() && scope != kScopeGlobal)
            return kErrInvalidProperty;
        const uint32_t bytes = static_cast<uint32_t>(ids.size() * 4);
        if (data)
            std::memcpy(data, ids.data(), std::min(bytes, *size));
        *size = bytes;
        return kNoErr;
    }
    // Here element carries the parameter id, so the lookup can't use find and the parameter's own
    // element plays no part. The value strings below are looked up the same way.
    case kPropertyParameterInfo: {
        Param* p = nullptr;
        for (Param& q : u.params)
            if (q.id == element && q.scope == scope)
                p = &q;
        if (!p)
            return kErrInvalidParameter;
        PAUParameterInfo info;
        std::snprintf(info.name, sizeof info.name, "%s", p->name);
        info.unit = p->unit;
        info.minValue = p->min;
        info.maxValue = p->max;
        info.defaultValue = p->def;
        info.flags = p->flags;
        return put(data, size, info);
    }
    case kPropertyParameterValueStrings: {
        for (Param& p : u.params)
            if (p.id == element && p.scope == scope && !p.strings.empty()) {
                // Works on a copy, so the extra text appears and disappears with the switch:
                // "Shape" answers 15 bytes normally and 20 with "Wrap" added.
                std::vector<std::string> strings = p.strings;
                if (control.moreShapes)
                    strings.push_back("Wrap");
                return putBytes(data, size, joined(strings));
            }
        return kErrInvalidProperty;
    }
    // A query in both directions: the caller puts the id and perhaps a value into the struct, and
    // the text is written back into it. Without a value the current one is used.
    case kPropertyParameterStringFromValue: {
        if (!data)
            return put(data, size, PAUTextQuery());
        auto* q = static_cast<PAUTextQuery*>(data);
        Param* p = u.find(q->inID, scope, element);
        if (!p || p->strings.empty())
            return kErrInvalidParameter;
        // The value is cut to a whole index: 1.7 gives entry 1, "Hard" for "Shape". An index past
        // the list, such as 4 with three strings, gives "?".
        const size_t i = static_cast<size_t>(q->hasValue ? q->value : float(p->value));
        std::snprintf(q->text, sizeof q->text, "%s", i < p->strings.size() ? p->strings[i].c_str() : "?");
        return kNoErr;
    }
    case kPropertyMIDIOutputCallbackInfo:
        if (u.midiOutNames.empty() && !u.transposer && !u.synth)
            return kErrInvalidProperty;
        return putBytes(data, size, joined(u.midiOutNames));
    case kPropertyFactoryPresets: {
        if (!u.presets)
            return kErrInvalidProperty;
        // The count 3, here and in the loop, has to match the number of entries in kSynthPresets.
        PAUPreset list[3];
        for (int i = 0; i < 3; ++i)
            list[i] = {kSynthPresets[i].number, kSynthPresets[i].name};
        const uint32_t bytes = sizeof list;
        if (data)
            std::memcpy(data, list, std::min(bytes, *size));
        *size = bytes;
        return kNoErr;
    }
    case kPropertyPresentPreset: {
        PAUPreset p{u.presetNumber, u.presetName.c_str()};
        return put(data, size, p);
    }
    case kPropertyClassInfo:
        return putBytes(data, size, classInfo(u));
    case kPropertyHostCallbacks:
        return put(data, size, u.callbacks);
    case kPropertyX11View: {
        if (!u.offersView)
            return kErrInvalidProperty;
        PAUX11View v;
        v.parentWindow = control.viewParent;
        // Asks the X server for the size, so a window resized from outside reports its real
        // dimensions. With no open view, width and height keep the struct's initial values.
        if (u.display && u.view) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(u.display, u.view, &attributes)) {
                v.width = uint32_t(attributes.width);
                v.height = uint32_t(attributes.height);
            }
        }
        return put(data, size, v);
    }
    default:
        return kErrInvalidProperty;
    }
}

// Does nothing when no view is open, so openView and dispose can call it unconditionally and
// viewCloses counts real closes alone. The window goes first because destroying it needs the
// connection.
void closeView(Unit& u)
{
    if (!u.display)
        return;
    ++control.viewCloses;
    if (u.view)
        XDestroyWindow(u.display, u.view);
    XCloseDisplay(u.display);
    u.display = nullptr;
    u.view = 0;
    control.viewWindow = 0;
    control.viewParent = 0;
}

// Sets the parent of the view: a window id opens the view in it, and 0 closes the view.
int32_t openView(Unit& u, const void* data, uint32_t size)
{
    if (!u.offersView || size != sizeof(PAUX11View))
        return kErrParam;
    PAUX11View v;
    std::memcpy(&v, data, sizeof v);
    // Any earlier view is closed first, so a unit has at most one and a new parent means a new
    // window. If the display then can't be opened, the unit is left without a view.
    closeView(u);
    if (v.parentWindow == 0)
        return kNoErr;
    u.display = XOpenDisplay(nullptr);
    if (!u.display)
        return kErrCannotDoInCurrentContext;
    ++control.viewOpens;
    // Window ids are valid across the whole X server, so the parent may belong to the host's own
    // connection.
    u.view = XCreateSimpleWindow(u.display, Window(v.parentWindow), 0, 0, control.viewWidth, control.viewHeight, 0, 0,
                                 0x2a6f4e);
    XMapWindow(u.display, u.view);
    // Waits until the server has handled the create and map requests. Without it, a test on
    // another connection could read viewWindow before that window exists.
    XSync(u.display, False);
    control.viewWindow = u.view;
    control.viewParent = v.parentWindow;
    return kNoErr;
}

// Sets number, name and parameter 0 together: preset 1 gives "Bright" and volume 0.9. An unknown
// number changes nothing.
void applyPreset(Unit& u, int32_t number)
{
    for (const Preset& p : kSynthPresets)
        if (p.number == number) {
            u.presetNumber = number;
            u.presetName = p.name;
            if (Param* v = u.find(0, kScopeGlobal, 0))
                v->value = p.volume;
        }
}

int32_t setProperty(void* self, uint32_t id, uint32_t scope, uint32_t element, const void* data, uint32_t size)
{
    Unit& u = *static_cast<Unit*>(self);
    switch (id) {
    case kPropertyStreamFormat: {
        if (size != sizeof(PAUStreamFormat))
            return kErrParam;
        PAUStreamFormat f;
        std::memcpy(&f, data, sizeof f);
        // Recorded before the checks, so tests can also see a format that the unit went on to
        // refuse.
        control.lastFormatFlags = f.formatFlags;
        control.lastFormatID = f.formatID;
        control.lastSampleRate = f.sampleRate;
        // With the default maxChannels of 2, one or two channels pass, while 0 and 3 are refused.
        if (f.channelsPerFrame == 0 || f.channelsPerFrame > control.maxChannels)
            return kErrFormatNotSupported;
        if (scope == kScopeInput && element < u.inputBuses)
            u.inFormat[element] = f;
        else if (scope == kScopeOutput && element < u.outputBuses)
            u.outFormat[element] = f;
        else
            return kErrInvalidElement;
        return kNoErr;
    }
    case kPropertyMaximumFramesPerSlice:
        // Must arrive before initialize to count, because that is where the scratch buffer gets
        // its size from it.
        std::memcpy(&control.maxFrames, data, 4);
        return kNoErr;
    case kPropertyAUHostIdentifier: {
        PAUHostIdentifier h;
        std::memcpy(&h, data, sizeof h);
        std::snprintf(control.hostName, sizeof control.hostName, "%s", h.hostName ? h.hostName : "");
        std::memcpy(control.hostVersion, h.hostVersion, 4);
        return kNoErr;
    }
    case kPropertySetRenderCallback:
        // Checked against the array's size, not against inputBuses; render reads just the entries
        // below inputBuses.
        if (element >= 4)
            return kErrInvalidElement;
        std::memcpy(&u.input[element], data, sizeof(PAURenderCallback));
        return kNoErr;
    case kPropertyHostCallbacks:
        // A host passing a shorter struct sets the leading fields, and the remaining ones keep
        // their values.
        std::memcpy(&u.callbacks, data, std::min<uint32_t>(size, sizeof u.callbacks));
        return kNoErr;
    case kPropertyMIDIOutputCallback:
        std::memcpy(&u.midiOut, data, sizeof u.midiOut);
        return kNoErr;
    case kPropertyOfflineRender:
        std::memcpy(&control.offlineRender, data, 4);
        ++control.offlineSets;
        return kNoErr;
    case 164001:
        // The precision stops reading after size bytes, so the text needs no closing zero.
        // Anything beyond 255 characters is cut.
        std::snprintf(control.impulsePath, sizeof control.impulsePath, "%.*s", int(size),
                      static_cast<const char*>(data));
        return kNoErr;
    case kPropertyContextName:
        std::snprintf(control.contextName, sizeof control.contextName, "%.*s", int(size),
                      static_cast<const char*>(data));
        return kNoErr;
    case kPropertyPresentPreset: {
        PAUPreset p;
        std::memcpy(&p, data, sizeof p);
        if (!u.presets)
            return kErrInvalidProperty;
        applyPreset(u, p.presetNumber);
        // Told after the preset is applied, so a host that asks for the present preset from inside
        // the callback gets the new one.
        if (u.host.propertyChanged)
            u.host.propertyChanged(u.host.host, kPropertyPresentPreset, kScopeGlobal, 0);
        return kNoErr;
    }
    case kPropertyClassInfo:
        return applyClassInfo(u, std::string(static_cast<const char*>(data), size)) ? kNoErr
                                                                                   : kErrInvalidPropertyValue;
    case kPropertyX11View:
        return openView(u, data, size);
    default:
        return kErrInvalidProperty;
    }
}

// The unit's own refusal comes first, then the one a test has set in control. A refused call is
// not counted and leaves the unit uninitialized, so render keeps refusing too.
int32_t initialize(void* self)
{
    Unit& u = *static_cast<Unit*>(self);
    if (u.initResult != 0)
        return u.initResult;
    if (control.initFailure != 0)
        return control.initFailure;
    ++control.initializes;
    u.initialized = true;
    // Room for 8 channels of at least 4096 frames: with maxFrames 512 that is 32768 floats, and
    // with 8192 it is 65536.
    u.scratch.assign(size_t(std::max<uint32_t>(control.maxFrames, 4096)) * 8, 0.0f);
    return kNoErr;
}

int32_t uninitialize(void* self)
{
    static_cast<Unit*>(self)->initialized = false;
    return kNoErr;
}

// Restarts the oscillator's phase. A held note stays on, and queued echoes remain queued.
int32_t reset(void* self, uint32_t, uint32_t)
{
    Unit& u = *static_cast<Unit*>(self);
    ++control.resets;
    u.phase = 0;
    return kNoErr;
}

// Logs the message, plays it if the unit is a synth, and queues an echo for the next render.
int32_t midiEvent(void* self, uint32_t status, uint32_t data1, uint32_t data2, uint32_t offset)
{
    Unit& u = *static_cast<Unit*>(self);
    // The log keeps the first 256 messages. Later ones are not recorded but still act on the voice
    // below.
    if (control.midiCount < 256) {
        control.midi[control.midiCount][0] = uint8_t(status);
        control.midi[control.midiCount][1] = uint8_t(data1);
        control.midi[control.midiCount][2] = uint8_t(data2);
        control.midiOffsets[control.midiCount] = offset;
        ++control.midiCount;
    }
    // Drops the channel in the low four bits, so 0x93 is handled as a note-on just like 0x90.
    const uint32_t kind = status & 0xF0;
    if (u.synth) {
        if (kind == 0x90 && data2 > 0) {
            u.note = int(data1);
            u.startAt = offset;
            u.velocity = float(data2) / 127.0f;
        } else if (kind == 0x80 || (kind == 0x90 && data2 == 0) || (kind == 0xB0 && data1 == 123)) {
            u.note = -1;
        }
    }
    if ((u.synth || u.transposer) && u.echoes.size() < 256 && (kind == 0x90 || kind == 0x80)) {
        // The transposer answers an octave up, held at the highest MIDI note: 60 becomes 72, and
        // 120 becomes 127 instead of 132. The synth echoes the note unchanged.
        const uint8_t note = uint8_t(u.transposer ? std::min<uint32_t>(data1 + 12, 127) : data1);
        u.echoes.push_back({{uint8_t(status), note, uint8_t(data2)}, offset + control.echoOffsetShift});
    }
    return kNoErr;
}

// Asks for whatever the host offers and stores the answers in control. Callbacks are optional, and
// a missing one leaves its fields as they were.
void askTransport(Unit& u)
{
    const PAUHostCallbacks& c = u.callbacks;
    if (c.beatAndTempoProc)
        c.beatAndTempoProc(c.hostUserData, &control.beat, &control.tempo);
    if (c.musicalTimeLocationProc)
        c.musicalTimeLocationProc(c.hostUserData, &control.toNextBeat, &control.numerator, &control.denominator,
                                  &control.downbeat);
    if (c.transportStateProc) {
        uint8_t playing = 0, changed = 0, cycling = 0;
        double start = 0, end = 0;
        control.transportResult =
            c.transportStateProc(c.hostUserData, &playing, &changed, &control.sampleInTimeLine, &cycling, &start, &end);
    }
}

// Hands the queued notes to the host as one packet list. Without a callback they stay queued, so
// notes that arrive before the host connects are sent once it has.
void sendEchoes(Unit& u, const PAUTimeStamp* t)
{
    if (u.echoes.empty() || !u.midiOut.midiOutputCallback)
        return;
    // Sized for 256 packets, the same limit midiEvent puts on the queue; the two numbers have to
    // change together.
    alignas(8) uint8_t storage[4 + 256 * 16] = {};
    auto* list = reinterpret_cast<PAUMIDIPacketList*>(storage);
    PAUMIDIPacket* p = list->packet;
    for (const auto& e : u.echoes) {
        // The time stamp is the frame offset inside the coming block, not an absolute time.
        p->timeStamp = e.offset;
        p->length = 3;
        std::memcpy(p->data, e.bytes, 3);
        ++list->numPackets;
        // The next position is worked out from the packet alone, so it must be filled in before
        // stepping on.
        p = const_cast<PAUMIDIPacket*>(nextPacket(p));
    }
    u.midiOut.midiOutputCallback(u.midiOut.userData, t, 0, list);
    u.echoes.clear();
}

int32_t render(void* self, uint32_t* flags, const PAUTimeStamp* t, uint32_t bus, uint32_t frames, PAUBufferList* io)
{
    Unit& u = *static_cast<Unit*>(self);
    // Dividing by the 8 channels gives the largest block: with the default scratch size, 4096
    // frames pass and 4097 are refused.
    if (!u.initialized || frames > u.scratch.size() / 8)
        return kErrCannotDoInCurrentContext;
    if (control.askTransport)
        askTransport(u);
    // Comes before the transposer returns, since MIDI is all that unit produces and it never
    // touches io.
    sendEchoes(u, t);
    if (u.transposer)
        return kNoErr;
    const uint32_t outs = std::min<uint32_t>(io->numberBuffers, 8);
    // Clearing comes first because the effects add their buses onto the output. A null buffer is
    // skipped here and in the mixing below.
    for (uint32_t c = 0; c < outs; ++c)
        if (io->buffers[c].data)
            std::memset(io->buffers[c].data, 0, frames * 4);
    if (u.synth) {
        const float volume = u.value(0);
        // Phase counts cycles, so the step is frequency over 44100: note 69 is 440 Hz, about
        // 0.00998 cycles a frame, and note 81 is 880 Hz. The rate is fixed and does not follow the
        // stream format.
        const double step = u.note >= 0 ? 440.0 * std::pow(2.0, (u.note - 69) / 12.0) / 44100.0 : 0.0;
        for (uint32_t i = 0; i < frames; ++i) {
            // A note with offset 64 leaves frames 0 to 63 silent and begins at phase 0 or wherever
            // the last note stopped.
            const bool sounding = u.note >= 0 && i >= u.startAt;
            const float s = sounding ? float(std::sin(u.phase * 6.283185307179586)) * u.velocity * volume : 0.0f;
            if (sounding)
                u.phase = std::fmod(u.phase + step, 1.0);
            for (uint32_t c = 0; c < outs; ++c)
                if (io->buffers[c].data)
                    static_cast<float*>(io->buffers[c].data)[i] = s;
        }
        // A note still held has to sound from frame 0 of the next block.
        u.startAt = 0;
    } else {
        // Effects: every input bus summed, times the gain, into the output.
        const float gain = u.value(0) * std::pow(10.0f, u.value(1) / 20.0f);
        for (uint32_t b = 0; b < u.inputBuses; ++b) {
            if (!u.input[b].inputProc)
                continue;
            // At least one channel, so that numberBuffers - 1 below can't wrap around.
            const uint32_t ch = std::max<uint32_t>(u.inFormat[b].channelsPerFrame, 1);
            alignas(8) uint8_t listBytes[bufferListBytes(8)];
            auto* in = reinterpret_cast<PAUBufferList*>(listBytes);
            in->numberBuffers = std::min<uint32_t>(ch, 8);
            // Channels lie frames apart in scratch: with 512 frames, channel 1 starts at sample
            // 512. The next bus reuses the same space, so a bus is mixed before the next one is
            // pulled.
            for (uint32_t c = 0; c < in->numberBuffers; ++c)
                in->buffers[c] = {1, frames * 4, u.scratch.data() + size_t(c) * frames};
            uint32_t inFlags = 0;
            u.input[b].inputProc(u.input[b].inputProcRefCon, &inFlags, t, b, frames, in);
            // The silence flag is merely counted; the samples are mixed all the same.
            if (inFlags & kRenderOutputIsSilence)
                ++control.silentFlagSeen;
            for (uint32_t c = 0; c < outs; ++c) {
                auto* o = static_cast<float*>(io->buffers[c].data);
                // When the output has more channels than the input, the last input channel is
                // repeated, so a mono bus reaches both sides of a stereo output.
                const float* s = u.scratch.data() + size_t(std::min(c, in->numberBuffers - 1)) * frames;
                if (o)
                    for (uint32_t i = 0; i < frames; ++i)
                        o[i] += s[i] * gain;
            }
        }
    }
    // Done after rendering, so the host gets a successful call whose second buffer has no data.
    if (control.nullSecondBuffer && bus == 0 && io->numberBuffers > 1)
        io->buffers[1].data = nullptr;
    (void)flags;
    return kNoErr;
}

int32_t getParameter(void* self, uint32_t id, uint32_t scope, uint32_t element, float* value)
{
    Param* p = static_cast<Unit*>(self)->find(id, scope, element);
    if (!p)
        return kErrInvalidParameter;
    *value = p->value;
    return kNoErr;
}

int32_t setParameter(void* self, uint32_t id, uint32_t scope, uint32_t element, float value, uint32_t)
{
    Param* p = static_cast<Unit*>(self)->find(id, scope, element);
    if (!p)
        return kErrInvalidParameter;
    // Stored as given, without clamping to min and max, so tests can see exactly what the host
    // sent.
    p->value = value;
    ++control.parameterSets;  // tests read it with the unit at rest
    return kNoErr;
}

// Closes the view while its connection is still known, then frees the Unit. The procs table the
// host holds is part of it and ends here too.
void dispose(void* self)
{
    closeView(*static_cast<Unit*>(self));
    delete static_cast<Unit*>(self);
}

// Builds what the units have in common; the factories then set buses, flags and parameters. The
// description and host table are copied, so the caller's need not outlive the call.
Unit* makeUnit(const PAUComponentDesc* desc, const PAUHostProcs* host, std::vector<PAUChannelInfo> table)
{
    Unit* u = new Unit();
    u->desc = *desc;
    u->host = *host;
    u->table = std::move(table);
    u->procs = {u,           &getPropertyInfo, &getProperty, &setProperty, &initialize, &uninitialize,
                &reset,      &render,          &midiEvent,   &getParameter, &setParameter, &dispose};
    // All four entries start as 44100 Hz stereo, whatever the bus count, so a factory can raise
    // the count without setting formats.
    for (auto& f : u->inFormat)
        f = {44100.0, kFormatLinearPCM, 41, 4, 1, 4, 2, 32, 0};
    for (auto& f : u->outFormat)
        f = {44100.0, kFormatLinearPCM, 41, 4, 1, 4, 2, 32, 0};
    return u;
}

} // namespace

// The unit that sees this control hands it to the tests.
extern "C" __attribute__((visibility("default"))) TestUnitControl* nodletTestUnitControl()
{
    return &control;
}

extern "C" __attribute__((visibility("default"))) const PAUUnitProcs* testGainFactory(const PAUComponentDesc* d,
                                                                                       const PAUHostProcs* h)
{
    Unit* u = makeUnit(d, h, {{1, 1}, {2, 2}});
    u->offersView = true;
    addParam(*u, {0, kScopeGlobal, 0, "Gain", 14, 0.0f, 2.0f, 1.0f, 0, {}, 0});
    addParam(*u, {1, kScopeGlobal, 0, "Level", kUnitDecibels, -60.0f, 12.0f, 0.0f, 0, {}, 0});
    // The range goes up to 5 but has three texts, so the values 3 to 5 have no name of their own.
    addParam(*u, {2, kScopeGlobal, 0, "Shape", kUnitIndexed, 0.0f, 5.0f, 0.0f, kParameterFlagValuesHaveStrings,
                  {"Soft", "Hard", "Fold"}, 0});
    addParam(*u, {3, kScopeGlobal, 0, "reserved", kUnitGeneric, 0.0f, 1.0f, 0.0f, 0, {}, 0});
    // Lies outside the global scope, so it is missing from the global parameter list and shows up
    // when a host asks for the part scope.
    addParam(*u, {7, kScopePart, 0, "reserved", kUnitBoolean, -4.0f, 9.0f, 0.0f, 0, {}, 0});
    return &u->procs;
}

extern "C" __attribute__((visibility("default"))) const PAUUnitProcs* testSynthFactory(const PAUComponentDesc* d,
                                                                                        const PAUHostProcs* h)
{
    Unit* u = makeUnit(d, h, {{0, 2}});
    u->inputBuses = 0;
    u->synth = true;
    u->presets = true;
    u->midiOutNames = {"Echo"};
    // The default 0.5 equals the volume of preset 0, so a new unit agrees with the "Init" preset
    // it reports.
    addParam(*u, {0, kScopeGlobal, 0, "Volume", 14, 0.0f, 1.0f, 0.5f, 0, {}, 0});
    return &u->procs;
}

extern "C" __attribute__((visibility("default"))) const PAUUnitProcs* testBusMixerFactory(const PAUComponentDesc* d,
                                                                                           const PAUHostProcs* h)
{
    Unit* u = makeUnit(d, h, {{2, 2}});
    u->inputBuses = 3;
    addParam(*u, {0, kScopeGlobal, 0, "Gain", 14, 0.0f, 2.0f, 1.0f, 0, {}, 0});
    return &u->procs;
}

extern "C" __attribute__((visibility("default"))) const PAUUnitProcs* testLatencyFactory(const PAUComponentDesc* d,
                                                                                          const PAUHostProcs* h)
{
    Unit* u = makeUnit(d, h, {{2, 2}});
    // At 44100 Hz this is 110.25 frames, not a whole number, so a host has to round.
    u->latency = 0.0025;
    u->midiOutNames = {"Clock Out"};
    addParam(*u, {0, kScopeGlobal, 0, "Gain", 14, 0.0f, 2.0f, 1.0f, 0, {}, 0});
    return &u->procs;
}

extern "C" __attribute__((visibility("default"))) const PAUUnitProcs* testTablesFactory(const PAUComponentDesc* d,
                                                                                         const PAUHostProcs* h)
{
    // Read once at creation: a test must fill the table and outputBuses before the unit is made.
    // With no entries, the unit reports no channel table at all.
    Unit* u = makeUnit(d, h, std::vector<PAUChannelInfo>(control.table, control.table + control.tableEntries));
    u->outputBuses = std::min<uint32_t>(control.outputBuses, 4);
    addParam(*u, {0, kScopeGlobal, 0, "Gain", 14, 0.0f, 2.0f, 1.0f, 0, {}, 0});
    return &u->procs;
}

extern "C" __attribute__((visibility("default"))) const PAUUnitProcs* testTransposerFactory(const PAUComponentDesc* d,
                                                                                             const PAUHostProcs* h)
{
    // With an empty table and no buses, the unit has no audio side, and asking for its channel
    // configurations gives kErrInvalidProperty.
    Unit* u = makeUnit(d, h, {});
    u->transposer = true;
    u->inputBuses = 0;
    u->outputBuses = 0;
    u->midiOutNames = {"Transposed"};
    return &u->procs;
}

extern "C" __attribute__((visibility("default"))) const PAUUnitProcs* testLockedFactory(const PAUComponentDesc* d,
                                                                                         const PAUHostProcs* h)
{
    Unit* u = makeUnit(d, h, {{2, 2}});
    // Creation succeeds and initialize fails, so a host can still read the unit's properties
    // before it meets the refusal.
    u->initResult = kErrUnauthorized;
    return &u->procs;
}

extern "C" __attribute__((visibility("default"))) const PAUUnitProcs* testCrashFactory(const PAUComponentDesc*,
                                                                                        const PAUHostProcs*)
{
    // Crashes while the host is still creating the unit. The return below is reached only if a
    // signal handler returns.
    std::raise(SIGSEGV);
    return nullptr;
}

extern "C" __attribute__((visibility("default"))) const PAUUnitProcs* testHangFactory(const PAUComponentDesc*,
                                                                                       const PAUHostProcs*)
{
    // pause returns after a handled signal, so the loop is needed to keep the factory from ever
    // returning. The thread sleeps meanwhile and uses no processor time.
    for (;;)
        pause();
}
