/*
 * Translates a GLFW key number into the engine's key code through two constant tables. Stretches
 * where both numberings rise together are held as runs and translated by offset; the remaining
 * keys are listed one by one as pairs. The lookup tries the runs first, then the pairs, and falls
 * back to KEY_NONE. It keeps no state.
 */
#include "engine/platform/WindowKeys.h"

// Only the key numbers are wanted here: no GL header comes with them, so a
// unity batch may still include GLEW's after this file.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

namespace veng {

namespace {

using Key = EventKeyboard::KeyCode;

// Keys whose window and engine numbers both run in order.
struct KeyRun {
    // Both ends belong to the run. Only the first engine code is stored, so the engine's codes
    // must follow one another without a gap for the whole length of the run.
    int firstWindowKey, lastWindowKey;
    Key firstKeyCode;
};
// The runs do not overlap, so their order does not affect the result.
constexpr KeyRun kRuns[] = {
    {GLFW_KEY_A, GLFW_KEY_Z, Key::KEY_A},  // letters arrive as their lower case
    {GLFW_KEY_0, GLFW_KEY_9, Key::KEY_0},
    {GLFW_KEY_KP_0, GLFW_KEY_KP_9, Key::KEY_0},  // the keypad's digits are the digits
    {GLFW_KEY_F1, GLFW_KEY_F12, Key::KEY_F1},    // F13 and on have none
};

// One window key and the code it gives.
struct KeyPair {
    int windowKey;
    Key keyCode;
};
// Several window keys may share a code: both super keys give KEY_HYPER, and the keypad's decimal
// and equal keys give the plain period and equal. The table therefore cannot be turned round to
// find the window key from a code.
constexpr KeyPair kPairs[] = {
    {GLFW_KEY_SPACE, Key::KEY_SPACE},
    {GLFW_KEY_APOSTROPHE, Key::KEY_APOSTROPHE},
    {GLFW_KEY_COMMA, Key::KEY_COMMA},
    {GLFW_KEY_MINUS, Key::KEY_MINUS},
    {GLFW_KEY_PERIOD, Key::KEY_PERIOD},
    {GLFW_KEY_SLASH, Key::KEY_SLASH},
    {GLFW_KEY_SEMICOLON, Key::KEY_SEMICOLON},
    {GLFW_KEY_EQUAL, Key::KEY_EQUAL},
    {GLFW_KEY_LEFT_BRACKET, Key::KEY_LEFT_BRACKET},
    {GLFW_KEY_BACKSLASH, Key::KEY_BACK_SLASH},
    {GLFW_KEY_RIGHT_BRACKET, Key::KEY_RIGHT_BRACKET},
    {GLFW_KEY_GRAVE_ACCENT, Key::KEY_GRAVE},
    {GLFW_KEY_ESCAPE, Key::KEY_ESCAPE},
    {GLFW_KEY_ENTER, Key::KEY_ENTER},
    {GLFW_KEY_TAB, Key::KEY_TAB},
    {GLFW_KEY_BACKSPACE, Key::KEY_BACKSPACE},
    {GLFW_KEY_INSERT, Key::KEY_INSERT},
    {GLFW_KEY_DELETE, Key::KEY_DELETE},
    {GLFW_KEY_RIGHT, Key::KEY_RIGHT_ARROW},
    {GLFW_KEY_LEFT, Key::KEY_LEFT_ARROW},
    {GLFW_KEY_DOWN, Key::KEY_DOWN_ARROW},
    {GLFW_KEY_UP, Key::KEY_UP_ARROW},
    {GLFW_KEY_PAGE_UP, Key::KEY_PG_UP},
    {GLFW_KEY_PAGE_DOWN, Key::KEY_PG_DOWN},
    {GLFW_KEY_HOME, Key::KEY_HOME},
    {GLFW_KEY_END, Key::KEY_END},
    {GLFW_KEY_CAPS_LOCK, Key::KEY_CAPS_LOCK},
    {GLFW_KEY_SCROLL_LOCK, Key::KEY_SCROLL_LOCK},
    {GLFW_KEY_NUM_LOCK, Key::KEY_NUM_LOCK},
    {GLFW_KEY_PRINT_SCREEN, Key::KEY_PRINT},
    {GLFW_KEY_PAUSE, Key::KEY_PAUSE},
    {GLFW_KEY_KP_DECIMAL, Key::KEY_PERIOD},
    {GLFW_KEY_KP_DIVIDE, Key::KEY_KP_DIVIDE},
    {GLFW_KEY_KP_MULTIPLY, Key::KEY_KP_MULTIPLY},
    {GLFW_KEY_KP_SUBTRACT, Key::KEY_KP_MINUS},
    {GLFW_KEY_KP_ADD, Key::KEY_KP_PLUS},
    {GLFW_KEY_KP_ENTER, Key::KEY_KP_ENTER},
    {GLFW_KEY_KP_EQUAL, Key::KEY_EQUAL},
    {GLFW_KEY_LEFT_SHIFT, Key::KEY_LEFT_SHIFT},
    {GLFW_KEY_LEFT_CONTROL, Key::KEY_LEFT_CTRL},
    {GLFW_KEY_LEFT_ALT, Key::KEY_LEFT_ALT},
    {GLFW_KEY_LEFT_SUPER, Key::KEY_HYPER},
    {GLFW_KEY_RIGHT_SHIFT, Key::KEY_RIGHT_SHIFT},
    {GLFW_KEY_RIGHT_CONTROL, Key::KEY_RIGHT_CTRL},
    {GLFW_KEY_RIGHT_ALT, Key::KEY_RIGHT_ALT},
    {GLFW_KEY_RIGHT_SUPER, Key::KEY_HYPER},
    {GLFW_KEY_MENU, Key::KEY_MENU},
};

}  // namespace

// The distance from the start of the run is added to its first code: GLFW_KEY_C is 67 and
// GLFW_KEY_A is 65, so C gives KEY_A + 2.
EventKeyboard::KeyCode keyCodeFromWindowKey(int windowKey) {
    for (const KeyRun& run : kRuns)
        if (windowKey >= run.firstWindowKey && windowKey <= run.lastWindowKey)
            return Key(int(run.firstKeyCode) + (windowKey - run.firstWindowKey));
    for (const KeyPair& pair : kPairs)
        if (pair.windowKey == windowKey) return pair.keyCode;
    // GLFW_KEY_UNKNOWN, which is -1, ends here, as does F13, which lies just past the last run.
    return Key::KEY_NONE;
}

}  // namespace veng
