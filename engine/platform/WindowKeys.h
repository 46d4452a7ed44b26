// The window library's keys as the engine's key codes: what the desktop view
// hands its keyboard listeners for a key the window reports.
#pragma once

#include "engine/base/Event.h"

namespace veng {

// KEY_NONE for a key with no counterpart (and for any number the window
// library does not define).
EventKeyboard::KeyCode keyCodeFromWindowKey(int windowKey);

}  // namespace veng
