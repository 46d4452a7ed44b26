#include "bindings/manual/lua_veng_event_listeners.h"

#include <string>
#include <vector>

#include "bindings/auto/core/additions.h"
#include "bindings/auto/core/event_listeners.h"
#include "engine/base/EventListener.h"
#include "engine/base/ScriptEvents.h"
#include "engine/base/ScriptSupport.h"
#include "runtime/HandWritten.h"
#include "runtime/conversions/NumberNarrowing.h"
#include "runtime/conversions/ScalarConversions.h"
#include "script/HandlerKinds.h"
#include "script/LuaEngine.h"
#include "script/ScriptHandlerMgr.h"

namespace event_listeners {

int forward(veng::Ref* listener, int kind, void* args) {
    LuaEngine* engine = LuaEngine::existingInstance();
    if (!engine) return 0;
    veng::HandlerEventData data{owner(listener), args};
    return engine->dispatchHandlerEvent(kind, &data);
}

}  // namespace event_listeners

using event_listeners::forward;
using event_listeners::owner;

namespace {

// Pushes the listener that its init `made`, with `function` filed as its
// handler of `kind`; one that did not init is released, and nil is pushed.
template <class Listener>
int hand_over(lua_State* L, Listener* listener, bool made, LuaHandler function, int kind) {
    if (made) {
        listener->autorelease();
        ScriptHandlerMgr::of(L).setHandler(owner(listener), std::move(function), kind);
    } else {
        listener->release();
        listener = nullptr;
    }
    binding::push_result(L, listener);
    return 1;
}

}  // namespace

// cc.EventListenerCustom:create(name, function): a name that is not a string
// or number is the empty name.
int lua_veng_EventListenerCustom_create(lua_State* L) {
    static constexpr binding::Binding b =
        binding::hand_written("cc.EventListenerCustom:create", "lua_veng_EventListenerCustom_create", 2);
    binding::check_count(L, b);
    std::string name;
    read_string_from_lua(L, 2, &name, b.luaName);
    LuaHandler function = LuaHandler::store(L, 3);
    auto* listener = new veng::EventListenerCustom();
    const bool made = listener->init(name, [listener](veng::EventCustom* event) {
        forward(listener, veng::HANDLER_LISTENER_CUSTOM, event);
    });
    return hand_over(L, listener, made, std::move(function), veng::HANDLER_LISTENER_CUSTOM);
}

int lua_veng_EventListenerAcceleration_create(lua_State* L) {
    static constexpr binding::Binding b = binding::hand_written(
        "cc.EventListenerAcceleration:create", "lua_veng_EventListenerAcceleration_create", 1);
    binding::check_count(L, b);
    LuaHandler function = LuaHandler::store(L, 2);
    auto* listener = new veng::EventListenerAcceleration();
    const bool made = listener->init([listener](veng::Acceleration* acceleration, veng::Event* event) {
        veng::AccelerationEventArgs args{acceleration, event};
        forward(listener, veng::HANDLER_LISTENER_ACCELERATION, &args);
    });
    return hand_over(L, listener, made, std::move(function), veng::HANDLER_LISTENER_ACCELERATION);
}
