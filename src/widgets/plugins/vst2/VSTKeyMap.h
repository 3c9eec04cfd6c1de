#pragma once
#include <cstdint>

namespace tarvik {

// A key event of the toolkit as a plug-in's editor takes it
// (effEditKeyDown / effEditKeyUp): the character as index, the virtual key
// as value, and one modifier as opt (control before shift before alt; the
// meta key is never passed).
struct VSTKey {
    int32_t index = 0;
    int32_t value = 0;
    float modifier = 0.0f;

    // keyCode: the toolkit's key code (WXK_*, or the character).
    static VSTKey fromToolkit(int keyCode, bool control, bool shift, bool alt);
    // The virtual key of a toolkit key code; 0 for every key without one.
    static int32_t virtualKey(int keyCode);
    // The character of a toolkit key code: letters in lower case, Return
    // as 3, the cursor and paging keys as their control characters.
    static int32_t character(int keyCode);
};

} // namespace tarvik
