// Plays the user's part against a running Nodlet on a virtual display with a
// JACK server: checks that the patch sounds on Nodlet's JACK output, puts
// two modules from the palette onto the canvas and cables them, undoes and
// redoes each of these edits with the keys, saves with Ctrl+S through the
// file dialog, reopens the file by File > Open and saves again (the two
// saves must be byte for byte the same), stops and starts processing with
// Ctrl+Space, and closes the window. A picture of every stage goes to the
// screenshot folder.
//
//   nodlet_outcome_driver <screenshot folder> <log file> <patch path>
//
// Exit status 0 when every stage did what it should; otherwise the stage
// that failed is named on standard error.
#include "XDisplay.h"

#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace xdisplay;

namespace {

void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool empty() const { return right < left; }
    void add(int x, int y)
    {
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x);
        bottom = std::max(bottom, y);
    }
};

// A picture of the main window, in window coordinates.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// The canvas part of the window that the palette drawer leaves free.
// The row of the palette's "Mixing" category before anything is expanded:
// the tenth category, after "AU Generators" (the shipped speech unit) and
// "Audio Devices" (the test's JACK server), 18 pixels a row.
constexpr int kMixingRow = 319;
constexpr int kUseNextX = 223, kUseNextY = 69;
// The first file in the list of the toolkit's file dialog.
constexpr int kFirstFileX = 255, kFirstFileY = 83;
constexpr int kCanvasLeft = 280, kCanvasTop = 70, kCanvasRight = 790, kCanvasBottom = 560;

class Session {
public:
    Session(Display* display, Window window, std::string shots) : display_(display), window_(window), shots_(shots) {}

    Picture grab()
    {
        XWindowAttributes attributes;
        XGetWindowAttributes(display_, window_, &attributes);
        Picture picture;
        picture.width = attributes.width;
        picture.height = attributes.height;
        XImage* image = XGetImage(display_, window_, 0, 0, unsigned(attributes.width), unsigned(attributes.height),
                                  AllPlanes, ZPixmap);
        if (!image)
            return picture;
        picture.pixels.resize(size_t(picture.width) * size_t(picture.height));
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
                picture.pixels[size_t(y) * size_t(picture.width) + size_t(x)] = uint32_t(XGetPixel(image, x, y));
        XDestroyImage(image);
        return picture;
    }

    static bool differs(uint32_t a, uint32_t b)
    {
        int d = 0;
        for (int shift = 0; shift < 24; shift += 8)
            d += std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
        return d > 60;
    }
    // What changed between two pictures inside the canvas part.
    static Box changed(const Picture& a, const Picture& b)
    {
        Box box;
        for (int y = kCanvasTop; y < kCanvasBottom && y < a.height; ++y)
            for (int x = kCanvasLeft; x < kCanvasRight && x < a.width; ++x)
                if (differs(a.at(x, y), b.at(x, y)))
                    box.add(x, y);
        return box;
    }
    static int changedIn(const Picture& a, const Picture& b, const Box& box)
    {
        int count = 0;
        for (int y = box.top; y <= box.bottom; ++y)
            for (int x = box.left; x <= box.right; ++x)
                if (differs(a.at(x, y), b.at(x, y)))
                    ++count;
        return count;
    }

    void shot(const std::string& name) { savePng(display_, window_, shots_ + "/" + name + ".png"); }

    void origin(int& x, int& y)
    {
        Window child;
        XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
    }
    void moveTo(int x, int y)
    {
        int ox = 0, oy = 0;
        origin(ox, oy);
        XTestFakeMotionEvent(display_, -1, ox + x, oy + y, CurrentTime);
        XFlush(display_);
        sleepMs(15);
    }
    void button(bool down)
    {
        XTestFakeButtonEvent(display_, 1, down, CurrentTime);
        XFlush(display_);
        sleepMs(40);
    }
    void click(int x, int y)
    {
        moveTo(x, y);
        button(true);
        button(false);
    }
    // Presses, moves in small steps (a drag starts only after some motion)
    // and releases.
    void drag(int fromX, int fromY, int toX, int toY)
    {
        moveTo(fromX, fromY);
        button(true);
        // A few small steps first: the toolkit starts a drag only once the
        // pointer has left a small square around the press.
        for (int i = 1; i <= 5; ++i) {
            moveTo(fromX + 3 * i, fromY);
            sleepMs(30);
        }
        const int steps = 30;
        for (int i = 1; i <= steps; ++i) {
            moveTo(fromX + 15 + (toX - fromX - 15) * i / steps, fromY + (toY - fromY) * i / steps);
            sleepMs(25);
        }
        sleepMs(200);
        button(false);
    }
    void key(KeySym symbol, std::initializer_list<KeySym> modifiers = {})
    {
        for (KeySym m : modifiers)
            XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, m), True, CurrentTime);
        const KeyCode code = XKeysymToKeycode(display_, symbol);
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, False, CurrentTime);
        for (KeySym m : modifiers)
            XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, m), False, CurrentTime);
        XFlush(display_);
        sleepMs(60);
    }
    void type(const std::string& text)
    {
        for (char c : text) {
            KeySym symbol = NoSymbol;
            switch (c) {
            case '/': symbol = XK_slash; break;
            case '.': symbol = XK_period; break;
            case '-': symbol = XK_minus; break;
            case ' ': symbol = XK_space; break;
            default: symbol = XStringToKeysym(std::string(1, c).c_str()); break;
            }
            const KeyCode code = XKeysymToKeycode(display_, symbol);
            const bool shifted = XkbKeycodeToKeysym(display_, code, 0, 0) != symbol;
            key(symbol, shifted ? std::initializer_list<KeySym>{XK_Shift_L} : std::initializer_list<KeySym>{});
        }
    }
    std::string title() { return titleOf(display_, window_); }
    Display* display() const { return display_; }
    Window window() const { return window_; }

private:
    Display* display_;
    Window window_;
    std::string shots_;
};

// The test's own JACK client with one input, recording on request.
class Listener {
public:
    ~Listener()
    {
        if (client_) {
            jack_deactivate(client_);
            jack_client_close(client_);
        }
    }
    bool open()
    {
        client_ = jack_client_open("nodlet-outcome", JackNoStartServer, nullptr);
        if (!client_)
            return false;
        in_ = jack_port_register(client_, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        jack_set_process_callback(client_, &Listener::process, this);
        return in_ && jack_activate(client_) == 0;
    }
    // The level (RMS) of Nodlet's first output over half a second; -1 when
    // Nodlet has no output port.
    double level()
    {
        const char** ports = jack_get_ports(client_, "^Nodlet:out_", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
        if (!ports || !ports[0]) {
            jack_free(ports);
            return -1.0;
        }
        const std::string source = ports[0];
        jack_free(ports);
        jack_connect(client_, source.c_str(), jack_port_name(in_));
        sleepMs(100);
        sum_.store(0.0);
        count_.store(0);
        sleepMs(500);
        jack_disconnect(client_, source.c_str(), jack_port_name(in_));
        const long n = count_.load();
        return n > 0 ? std::sqrt(sum_.load() / double(n)) : 0.0;
    }

private:
    static int process(jack_nframes_t frames, void* arg)
    {
        auto* self = static_cast<Listener*>(arg);
        const auto* in = static_cast<const float*>(jack_port_get_buffer(self->in_, frames));
        double sum = 0.0;
        for (jack_nframes_t i = 0; i < frames; ++i)
            sum += double(in[i]) * double(in[i]);
        self->sum_.store(self->sum_.load() + sum);
        self->count_.store(self->count_.load() + long(frames));
        return 0;
    }
    jack_client_t* client_ = nullptr;
    jack_port_t* in_ = nullptr;
    std::atomic<double> sum_{0.0};
    std::atomic<long> count_{0};
};

std::string readWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int countIn(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

int fail(const char* stage)
{
    std::fprintf(stderr, "FAILED: %s\n", stage);
    return 1;
}

// The centre of the leftmost pin (a blue square) on the lowest (outputs) or
// highest (inputs) row of pins within the module's box; false without one.
bool findPin(const Picture& picture, const Box& box, bool outputs, int& px, int& py)
{
    auto isPin = [&](int x, int y) {
        const uint32_t p = picture.at(x, y);
        const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
        return b > 180 && g > 110 && r < 140;
    };
    for (int i = 0; i <= box.bottom - box.top; ++i) {
        const int y = outputs ? box.bottom - i : box.top + i;
        for (int x = box.left; x <= box.right; ++x)
            if (isPin(x, y)) {
                px = x + 3;
                py = outputs ? y - 3 : y + 3;
                return true;
            }
    }
    return false;
}

// The row of the palette tree that the search selected (its highlight).
int selectedTreeRow(const Picture& picture)
{
    for (int y = 120; y < std::min(picture.height, 560); ++y)
        for (int x = 40; x < 130; x += 4) {
            const uint32_t p = picture.at(x, y);
            const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
            if (b > 170 && r < 120 && g > 90 && g < 180)
                return y + 6;
        }
    return -1;
}

// Puts a palette entry onto the canvas at (x, y): the entry is the nth
// child of the category whose row is at categoryRow (the tree as it first
// shows, nothing scrolled), picked with the keys and put where the canvas
// was last clicked by the palette's "Use Next" button. Then checks
// that Ctrl+Z takes it away and Ctrl+Shift+Z brings it back. The module's
// box on the canvas goes to placed.
bool placeFromPalette(Session& s, int categoryRow, int nth, int x, int y, Box& placed, const std::string& shot)
{
    s.click(60, categoryRow);
    s.key(XK_Right);
    for (int i = 0; i < nth; ++i)
        s.key(XK_Down);
    sleepMs(400);
    const int row = selectedTreeRow(s.grab());
    s.shot(shot + "-picked");
    if (row < 0) {
        std::fprintf(stderr, "no palette entry selected\n");
        return false;
    }
    s.click(x, y);
    sleepMs(300);
    const Picture before = s.grab();
    s.click(kUseNextX, kUseNextY);
    sleepMs(800);
    const Picture after = s.grab();
    placed = Session::changed(before, after);
    if (placed.empty()) {
        std::fprintf(stderr, "%s did not land on the canvas\n", shot.c_str());
        return false;
    }
    s.shot(shot);
    const int drawn = Session::changedIn(before, after, placed);
    s.key(XK_z, {XK_Control_L});
    sleepMs(600);
    const int undone = Session::changedIn(before, s.grab(), placed);
    s.key(XK_z, {XK_Control_L, XK_Shift_L});
    sleepMs(600);
    const int redone = Session::changedIn(before, s.grab(), placed);
    std::fprintf(stderr, "%s: %d pixels drawn, %d after undo, %d after redo\n", shot.c_str(), drawn, undone, redone);
    return undone * 10 < drawn && redone * 2 > drawn;
}

// Waits for the file dialog and confirms it with the path typed in, or with
// the first file of the list it shows.
bool answerFileDialog(Session& s, const std::string& path, bool pickFirst, const std::string& shot)
{
    const Window dialog = waitFor(s.display(), [](const Found& f) { return f.title == "Select a file"; }, 10);
    if (!dialog) {
        for (const Found& f : viewableWindows(s.display()))
            std::fprintf(stderr, "window: %s\n", f.title.c_str());
        std::fprintf(stderr, "no file dialog\n");
        return false;
    }
    sleepMs(800);
    if (pickFirst) {
        // The dialog opens in the folder of the last patch chosen: its one
        // file is the first row of the list.
        Session inDialog(s.display(), dialog, "");
        savePng(s.display(), dialog, shot);
        inDialog.click(kFirstFileX, kFirstFileY);
        inDialog.click(kFirstFileX, kFirstFileY);
    } else {
        s.key(XK_a, {XK_Control_L});
        s.type(path);
        sleepMs(300);
        savePng(s.display(), dialog, shot);
        s.key(XK_Return);
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (waitFor(s.display(), [](const Found& f) { return f.title == "Select a file"; }, 0.1)) {
        if (std::chrono::steady_clock::now() > end) {
            std::fprintf(stderr, "the file dialog stays open\n");
            return false;
        }
        sleepMs(100);
    }
    return true;
}

bool waitForTitle(Session& s, const std::string& part, double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (s.title().find(part) != std::string::npos)
            return true;
        sleepMs(100);
    }
    return false;
}

int drive(Display* display, Window main, const std::string& shots, const std::string& logPath,
          const std::string& patch);

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <screenshot folder> <log file> <patch path>\n", argv[0]);
        return 2;
    }
    const std::string shots = argv[1], logPath = argv[2], patch = argv[3];
    Display* display = openDisplay();
    if (!display)
        return fail("no display");
    Window main = waitFor(display, [](const Found& f) { return f.title.rfind("Tarvik Nodlet (", 0) == 0; }, 90);
    if (!main)
        return fail("no main window");
    const int status = drive(display, main, shots, logPath, patch);
    // Closed whatever happened, so that the program's exit is seen too.
    requestClose(display, main);
    XCloseDisplay(display);
    return status;
}

namespace {

int drive(Display* display, Window main, const std::string& shots, const std::string& logPath,
          const std::string& patch)
{
    Session s(display, main, shots);
    sleepMs(4000);
    // A first start says what its plug-in and group scans found (the
    // shipped speech unit at least), one message after the other: each
    // answered as a user would, before anything else.
    const auto isMessage = [](const Found& f) { return f.title == "Tarvik Nodlet"; };
    for (int shown = 0; shown < 4; ++shown) {
        const Window message = waitFor(display, isMessage, 3);
        if (!message)
            break;
        requestClose(display, message);
        for (int i = 0; i < 100 && waitFor(display, [&](const Found& f) { return f.window == message; }, 0.1); ++i)
            sleepMs(100);
        sleepMs(500);
    }
    // Then the tip of the day, closed as well.
    answerTipOfTheDay(display, 3, shots + "/outcome-0-tip.png");

    Listener listener;
    if (!listener.open())
        return fail("the test's JACK client");
    const double playing = listener.level();
    std::fprintf(stderr, "default patch level %.4f\n", playing);
    s.shot("outcome-1-playing");
    if (playing < 0.001)
        return fail("the default patch sounds on Nodlet's output");

    Box source, target;
    // The "Mixing" category: its first and its third entry.
    if (!placeFromPalette(s, kMixingRow, 1, 430, 470, source, "outcome-2-first-module"))
        return fail("put the first module from the palette on the canvas, undo and redo it");
    if (!placeFromPalette(s, kMixingRow, 3, 640, 420, target, "outcome-3-second-module"))
        return fail("put the second module from the palette on the canvas, undo and redo it");

    // A cable from the first module's first output to the second's first
    // input, both unselected first.
    s.click(700, 540);
    sleepMs(400);
    const Picture unlinked = s.grab();
    int fromX = 0, fromY = 0, toX = 0, toY = 0;
    if (!findPin(unlinked, source, true, fromX, fromY) || !findPin(unlinked, target, false, toX, toY))
        return fail("find the modules' pins");
    s.drag(fromX, fromY, toX, toY);
    sleepMs(800);
    const Picture linked = s.grab();
    Box cable = Session::changed(unlinked, linked);
    if (cable.empty())
        return fail("cable the two modules");
    s.shot("outcome-4-cabled");
    const int drawn = Session::changedIn(unlinked, linked, cable);
    s.click(700, 540);  // the canvas takes the keys
    s.key(XK_z, {XK_Control_L});
    sleepMs(600);
    const int undone = Session::changedIn(unlinked, s.grab(), cable);
    s.key(XK_z, {XK_Control_L, XK_Shift_L});
    sleepMs(600);
    const int redone = Session::changedIn(unlinked, s.grab(), cable);
    std::fprintf(stderr, "cable: %d pixels drawn, %d after undo, %d after redo\n", drawn, undone, redone);
    if (!(undone * 5 < drawn && redone * 2 > drawn))
        return fail("undo and redo the cable");

    s.key(XK_s, {XK_Control_L});
    if (!answerFileDialog(s, patch, false, shots + "/outcome-5-save-dialog.png"))
        return fail("Ctrl+S asks for a file and saves");
    if (!waitForTitle(s, "[ " + patch + " ]", 10))
        return fail("the title names the saved file");
    s.shot("outcome-5-saved");
    const std::string saved = readWholeFile(patch);
    if (saved.empty())
        return fail("the patch file was written");

    const int loadsBefore = countIn(readWholeFile(logPath), "--Loading " + patch + " done!");
    s.click(19, 12);  // "File", the first menu
    sleepMs(700);
    s.shot("outcome-6-file-menu");
    s.click(50, 62);  // "Open", the second item
    if (!answerFileDialog(s, patch, true, shots + "/outcome-6-open-dialog.png"))
        return fail("File > Open asks for a file");
    for (int i = 0; i < 100 && countIn(readWholeFile(logPath), "--Loading " + patch + " done!") == loadsBefore; ++i)
        sleepMs(100);
    if (countIn(readWholeFile(logPath), "--Loading " + patch + " done!") == loadsBefore)
        return fail("File > Open loads the saved patch");
    sleepMs(1500);
    s.shot("outcome-6-reopened");
    s.click(700, 540);
    s.key(XK_s, {XK_Control_L});
    sleepMs(1000);
    if (readWholeFile(patch + ".previous") != saved || readWholeFile(patch) != saved)
        return fail("the reopened patch saves to the same bytes");

    s.key(XK_space, {XK_Control_L});
    sleepMs(1000);
    const double stopped = listener.level();
    s.shot("outcome-7-stopped");
    s.key(XK_space, {XK_Control_L});
    sleepMs(1500);
    const double restarted = listener.level();
    s.shot("outcome-8-restarted");
    std::fprintf(stderr, "level stopped %.4f, restarted %.4f\n", stopped, restarted);
    if (stopped > 0.0001 || restarted < 0.001)
        return fail("Ctrl+Space stops and starts processing");
    return 0;
}

} // namespace
