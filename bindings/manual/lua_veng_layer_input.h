// What the layer's additions rows name besides the core templates: the
// older input's unregister methods first detach the listeners the layer
// made for its function (lua_veng_layer_input.cpp keeps them in the layer's
// state dictionary), then drop the function.
#pragma once

#include "bindings/manual/lua_veng_core_method_templates.h"
#include "engine/2d/Layer.h"

namespace layer_input {

void detach_touch_listeners(veng::Layer* layer);
void detach_keyboard_listener(veng::Layer* layer);
void detach_accelerometer_listener(veng::Layer* layer);

}  // namespace layer_input
