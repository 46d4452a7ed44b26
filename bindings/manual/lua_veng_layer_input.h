// What the layer's additions rows name besides the core templates: the
// older input's flag getters, and the listeners its unregister methods
// detach before they drop the function. The layer keeps its input state in
// its user object, a string-keyed dictionary (lua_veng_layer_input.cpp).
#pragma once

#include "bindings/manual/lua_veng_core_method_templates.h"
#include "engine/2d/Layer.h"

namespace layer_input {

// The keys of the input flags in the layer's state dictionary.
inline constexpr char kTouchEnabled[] = "touchEnabled";
inline constexpr char kKeyboardEnabled[] = "keyboardEnabled";
inline constexpr char kAccelerometerEnabled[] = "accelerometerEnabled";

// Pushes the flag under `key` and answers 1; answers 0, pushing nothing,
// for a layer that never used its input (no state dictionary).
int push_flag(lua_State* L, veng::Layer* layer, const char* key);

// layer:isXEnabled().
template <class Layer, const char* key>
int flag_getter(lua_State* L, const binding::Binding& b) {
    return binding::method<Layer>(L, b, [](binding::Call& c, Layer* self) {
        return c.list<>([&] { return binding::Pushed{push_flag(c.L, self, key)}; });
    });
}

void detach_touch_listeners(veng::Layer* layer);
void detach_keyboard_listener(veng::Layer* layer);
void detach_accelerometer_listener(veng::Layer* layer);

}  // namespace layer_input
