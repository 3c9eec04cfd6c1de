#pragma once
#include "model/module/DeclaredNodlet.h"
#include "util/threads/MutexOLD.h"

#include <cstdint>

namespace tarvik {

// "Key Stroke": key presses and releases of its window (toolkit key codes;
// codes of 300 and more, the named special keys, all count as key 0) come
// out at the start of the next block, one key per sample in ascending key
// number: "Key Number", and 1.0 on "Key Down Trigger" or "Key Up Trigger"
// for its last transition since the block before. A held key's repeats are
// ignored. Transitions beyond the block's length wait for the next block.
//
// Threads: onKey on the GUI thread takes "NKStroke" (waiting, a few
// stores); process only tries it and leaves the transitions for the next
// block while it is busy.
class KeyStroke : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.KeyStroke";
    static constexpr int kKeyCount = 300;
    enum OutPin { KeyNumber, KeyDown, KeyUp };

    KeyStroke();

    // A key transition of the module's window.
    void onKey(int keyCode, bool pressed);
    void process() override;

    // The key number of a toolkit key code.
    static int keyNumberOf(int keyCode) { return keyCode >= kKeyCount || keyCode < 0 ? 0 : keyCode; }

private:
    enum Pending : uint8_t { NoTransition, Pressed, Released };

    MutexOLD lock_{"NKStroke"};
    uint8_t pending_[kKeyCount] = {};
    bool held_[kKeyCount] = {};
};

} // namespace tarvik
