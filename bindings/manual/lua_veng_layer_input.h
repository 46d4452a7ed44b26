// The layer's older input methods that only file or drop its Lua function
// of one handler kind, named by the additions rows of cc.Layer with the
// kind and the keys of the listeners that go with it. The rest of the
// layer's input (lua_veng_layer_input.cpp) keeps its state in the layer's
// user object, a string-keyed dictionary, under these keys.
#pragma once

#include <initializer_list>

#include "engine/2d/Layer.h"
#include "runtime/HandWritten.h"
#include "script/HandlerKinds.h"

namespace layer_input {

// The keys of the layer's own listeners in its state dictionary.
inline constexpr char kAllAtOnceListener[] = "touchListenerAllAtOnce";
inline constexpr char kOneByOneListener[] = "touchListenerOneByOne";
inline constexpr char kKeyboardListener[] = "keyboardListener";
inline constexpr char kAccelerometerListener[] = "accListener";

// Files the function of argument 2 under the layer's handler `kind`.
void file_handler(lua_State* L, veng::Layer* layer, int kind);

// Detaches the listeners under `keys` (when the layer has a state) and drops
// the handler of `kind`; the state's entries stay as they are.
void drop_handler(lua_State* L, veng::Layer* layer, std::initializer_list<const char*> keys, int kind);

// layer:registerScript...Handler(function).
template <class Layer, int kind>
int register_handler(lua_State* L, const binding::Binding& b) {
    Layer* self = binding::checked_self<Layer>(L, b);
    binding::check_count(L, b);
    file_handler(L, self, kind);
    return 0;
}

// layer:unregisterScript...Handler().
template <class Layer, int kind, const char*... keys>
int unregister_handler(lua_State* L, const binding::Binding& b) {
    Layer* self = binding::checked_self<Layer>(L, b);
    binding::check_count(L, b);
    drop_handler(L, self, {keys...}, kind);
    return 0;
}

}  // namespace layer_input
