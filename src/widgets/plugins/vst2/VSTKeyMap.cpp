/*
 * Turns one toolkit key code into the character, virtual key and modifier that a plug-in's editor
 * takes. fromToolkit asks character and virtualKey independently, so a key may have both codes or
 * just one: Left has both, 5 on the numeric pad only a virtual key, the letter A only a character.
 * The lookups keep no state.
 */
#include "widgets/plugins/vst2/VSTKeyMap.h"

#include "platform/vst2/PVst2Effect.h"

#include <wx/defs.h>

namespace tarvik {

using namespace vst2;

int32_t VSTKey::virtualKey(int keyCode)
{
    // Both sides number the digits in sequence, so the offset carries over: 7 on the pad gives
    // VKEY_NUMPAD0 + 7.
    if (keyCode >= WXK_NUMPAD0 && keyCode <= WXK_NUMPAD9)
        return VKEY_NUMPAD0 + (keyCode - WXK_NUMPAD0);
    // F5 gives VKEY_F1 + 4; F13 and above match no case below and give 0.
    if (keyCode >= WXK_F1 && keyCode <= WXK_F12)
        return VKEY_F1 + (keyCode - WXK_F1);
    if (keyCode >= WXK_NUMPAD_F1 && keyCode <= WXK_NUMPAD_F4)
        return VKEY_F1 + (keyCode - WXK_NUMPAD_F1);
    // Numeric pad keys share the code of their main key, so the value alone does not tell the two
    // apart.
    switch (keyCode) {
    case WXK_BACK: return VKEY_BACK;
    case WXK_TAB: case WXK_NUMPAD_TAB: return VKEY_TAB;
    case WXK_CLEAR: return VKEY_CLEAR;
    case WXK_RETURN: case WXK_NUMPAD_ENTER: return VKEY_RETURN;
    case WXK_PAUSE: return VKEY_PAUSE;
    case WXK_ESCAPE: return VKEY_ESCAPE;
    case WXK_SPACE: case WXK_NUMPAD_SPACE: return VKEY_SPACE;
    case WXK_END: case WXK_NUMPAD_END: return VKEY_END;
    case WXK_HOME: case WXK_NUMPAD_HOME: return VKEY_HOME;
    case WXK_LEFT: case WXK_NUMPAD_LEFT: return VKEY_LEFT;
    case WXK_UP: case WXK_NUMPAD_UP: return VKEY_UP;
    case WXK_RIGHT: case WXK_NUMPAD_RIGHT: return VKEY_RIGHT;
    case WXK_DOWN: case WXK_NUMPAD_DOWN: return VKEY_DOWN;
    case WXK_PAGEUP: case WXK_NUMPAD_PAGEUP: return VKEY_PAGEUP;
    case WXK_PAGEDOWN: case WXK_NUMPAD_PAGEDOWN: return VKEY_PAGEDOWN;
    case WXK_SELECT: return VKEY_SELECT;
    case WXK_PRINT: return VKEY_PRINT;
    case WXK_SNAPSHOT: return VKEY_SNAPSHOT;
    case WXK_INSERT: case WXK_NUMPAD_INSERT: return VKEY_INSERT;
    case WXK_DELETE: case WXK_NUMPAD_DELETE: return VKEY_DELETE;
    case WXK_HELP: return VKEY_HELP;
    case WXK_MULTIPLY: case WXK_NUMPAD_MULTIPLY: return VKEY_MULTIPLY;
    case WXK_ADD: case WXK_NUMPAD_ADD: return VKEY_ADD;
    case WXK_SEPARATOR: case WXK_NUMPAD_SEPARATOR: return VKEY_SEPARATOR;
    case WXK_SUBTRACT: case WXK_NUMPAD_SUBTRACT: return VKEY_SUBTRACT;
    case WXK_DECIMAL: case WXK_NUMPAD_DECIMAL: return VKEY_DECIMAL;
    case WXK_DIVIDE: case WXK_NUMPAD_DIVIDE: return VKEY_DIVIDE;
    case WXK_NUMLOCK: return VKEY_NUMLOCK;
    case WXK_SCROLL: return VKEY_SCROLL;
    case WXK_SHIFT: return VKEY_SHIFT;
    case WXK_CONTROL: return VKEY_CONTROL;
    case WXK_ALT: return VKEY_ALT;
    case WXK_NUMPAD_EQUAL: return VKEY_EQUALS;
    default: return 0;
    }
}

int32_t VSTKey::character(int keyCode)
{
    if (keyCode < 300) {
        // Key events report letters in upper case whatever Shift does: 65 for A becomes 97, and
        // Shift travels in the modifier.
        if (keyCode >= 'A' && keyCode <= 'Z')
            return keyCode + 32;
        if (keyCode == WXK_RETURN)
            return 3;
        return keyCode;
    }
    // The numeric pad's cursor keys are not listed; they give 0 here and are known by their
    // virtual key.
    switch (keyCode) {
    case WXK_END: return 4;
    case WXK_HOME: return 1;
    case WXK_LEFT: return 28;
    case WXK_UP: return 30;
    case WXK_RIGHT: return 29;
    case WXK_DOWN: return 31;
    case WXK_PAGEUP: return 11;
    case WXK_PAGEDOWN: return 12;
    default: return 0;
    }
}

VSTKey VSTKey::fromToolkit(int keyCode, bool control, bool shift, bool alt)
{
    VSTKey key;
    key.index = character(keyCode);
    key.value = virtualKey(keyCode);
    // The modifiers are not combined: Control with Shift gives MODIFIER_CONTROL alone.
    if (control)
        key.modifier = static_cast<float>(MODIFIER_CONTROL);
    else if (shift)
        key.modifier = static_cast<float>(MODIFIER_SHIFT);
    else if (alt)
        key.modifier = static_cast<float>(MODIFIER_ALTERNATE);
    return key;
}

} // namespace tarvik
