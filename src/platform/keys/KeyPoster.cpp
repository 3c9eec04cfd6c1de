#include "platform/keys/KeyPoster.h"

#include "util/Log.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <atomic>

namespace tarvik {

namespace {

struct KeySymbolRow {
    int32_t code;
    unsigned long symbol;
};

constexpr KeySymbolRow kKeySymbols[] = {
    {0, XK_a},   {11, XK_b},  {8, XK_c},   {2, XK_d},   {14, XK_e},  {3, XK_f},   {5, XK_g},   {4, XK_h},
    {34, XK_i},  {38, XK_j},  {40, XK_k},  {37, XK_l},  {46, XK_m},  {45, XK_n},  {31, XK_o},  {35, XK_p},
    {12, XK_q},  {15, XK_r},  {1, XK_s},   {17, XK_t},  {32, XK_u},  {9, XK_v},   {13, XK_w},  {7, XK_x},
    {16, XK_y},  {6, XK_z},   {29, XK_0},  {18, XK_1},  {19, XK_2},  {20, XK_3},  {21, XK_4},  {23, XK_5},
    {22, XK_6},  {26, XK_7},  {28, XK_8},  {25, XK_9},  {123, XK_Left}, {124, XK_Right}, {125, XK_Down},
    {126, XK_Up}, {51, XK_BackSpace}, {117, XK_Delete}, {119, XK_End}, {76, XK_KP_Enter}, {53, XK_Escape},
    {115, XK_Home}, {114, XK_Insert}, {121, XK_Page_Down}, {116, XK_Page_Up}, {36, XK_Return}, {49, XK_space},
    {48, XK_Tab}, {82, XK_KP_0}, {83, XK_KP_1}, {84, XK_KP_2}, {85, XK_KP_3}, {86, XK_KP_4}, {87, XK_KP_5},
    {88, XK_KP_6}, {89, XK_KP_7}, {91, XK_KP_8}, {92, XK_KP_9}, {75, XK_KP_Divide}, {67, XK_KP_Multiply},
    {78, XK_KP_Subtract}, {69, XK_KP_Add}, {122, XK_F1}, {120, XK_F2}, {99, XK_F3}, {118, XK_F4},
    {96, XK_F5}, {97, XK_F6}, {98, XK_F7}, {100, XK_F8}, {101, XK_F9}, {109, XK_F10}, {103, XK_F11},
    {111, XK_F12}, {105, XK_F13}, {58, XK_Alt_L}, {59, XK_Control_L}, {56, XK_Shift_L}, {55, XK_Super_L},
};

std::atomic<KeyPoster*>& installedPoster()
{
    static std::atomic<KeyPoster*> poster{nullptr};
    return poster;
}

} // namespace

unsigned long keySymbolForCode(int32_t code)
{
    for (const KeySymbolRow& row : kKeySymbols)
        if (row.code == code)
            return row.symbol;
    return 0;
}

KeyPoster& KeyPoster::system()
{
    if (KeyPoster* p = installedPoster().load(std::memory_order_acquire))
        return *p;
    static XTestKeyPoster xtest;
    return xtest;
}

KeyPoster* KeyPoster::installed()
{
    return installedPoster().load(std::memory_order_acquire);
}

void KeyPoster::install(KeyPoster* poster)
{
    installedPoster().store(poster, std::memory_order_release);
}

XTestKeyPoster::~XTestKeyPoster()
{
    if (display_)
        XCloseDisplay(static_cast<Display*>(display_));
}

bool XTestKeyPoster::post(int32_t code, bool down)
{
    const unsigned long symbol = keySymbolForCode(code);
    if (symbol == 0)
        return false;
    if (!display_ && !failed_) {
        display_ = XOpenDisplay(nullptr);
        int event = 0, error = 0, major = 0, minor = 0;
        if (display_ && !XTestQueryExtension(static_cast<Display*>(display_), &event, &error, &major, &minor)) {
            XCloseDisplay(static_cast<Display*>(display_));
            display_ = nullptr;
        }
        if (!display_) {
            failed_ = true;
            Log::error("KeySender: no X display with the XTest extension, keys are not posted");
        }
    }
    if (!display_)
        return false;
    Display* display = static_cast<Display*>(display_);
    const KeyCode key = XKeysymToKeycode(display, symbol);
    if (key == 0)
        return false;
    const bool sent = XTestFakeKeyEvent(display, key, down ? True : False, CurrentTime) != 0;
    XFlush(display);
    return sent;
}

bool RecordingKeyPoster::post(int32_t code, bool down)
{
    std::lock_guard<std::mutex> guard(mutex_);
    posted_.push_back({code, down});
    return true;
}

std::vector<RecordingKeyPoster::Posted> RecordingKeyPoster::posted() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return posted_;
}

void RecordingKeyPoster::clear()
{
    std::lock_guard<std::mutex> guard(mutex_);
    posted_.clear();
}

} // namespace tarvik
