/*
 * Gives Lua scripts touch, keyboard and accelerometer input on a layer by building event listeners
 * and forwarding what they hear to the script engine. A layer's settings, enabled flags and
 * current listeners live together in one dictionary kept as its user object, which setters create
 * on demand and getters only read. Touch settings are fixed into a listener when it is built, so a
 * changed setting is stored first and an enabled listener is then rebuilt from the dictionary.
 * Keyboard and accelerometer share a simpler switch that replaces one listener. Registering a
 * touch handler stores settings and the Lua function but does not itself enable touch.
 */
#include <cstdint>
#include <optional>
#include <vector>

#include "bindings/auto/core/additions.h"
#include "bindings/auto/core/layers.h"
#include "bindings/manual/lua_veng_layer_input.h"
#include "engine/2d/Layer.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListener.h"
#include "engine/base/ScriptEvents.h"
#include "engine/base/ScriptSupport.h"
#include "engine/base/WeakPointer.h"
#include "engine/deprecated/Dictionary.h"
#include "engine/deprecated/Numbers.h"
#include "engine/platform/Device.h"
#include "runtime/HandWritten.h"
#include "runtime/LuaHandler.h"
#include "runtime/conversions/NumberNarrowing.h"
#include "script/HandlerKinds.h"
#include "script/ScriptHandlerMgr.h"

namespace {

using layer_input::kAccelerometerEnabled;
using layer_input::kKeyboardEnabled;
using layer_input::kTouchEnabled;
using veng::__Bool;
using veng::__Dictionary;
using veng::__Integer;
using veng::EventListener;
using veng::Layer;

// The state dictionary's keys.
constexpr const char* kTouchMode = "touchMode";
// Stored as an __Integer of 0 or 1, not as a __Bool, so it is read through integerAt.
constexpr const char* kSwallowTouches = "swallowTouches";
// Zero, which is also what a missing entry reads as, selects scene graph order; any other value is
// passed on as a fixed priority.
constexpr const char* kPriority = "priority";
// At most one of the two touch listener entries is filled at a time; which one depends on the mode
// in force when the listener was built.
constexpr const char* kAllAtOnceListener = "touchListenerAllAtOnce";
constexpr const char* kOneByOneListener = "touchListenerOneByOne";
constexpr const char* kKeyboardListener = "keyboardListener";
constexpr const char* kAccelerometerListener = "accListener";

// The layer's state dictionary; null when the layer has none. A user object
// of another class set by a script is no state dictionary and is never read
// as one.
__Dictionary* stateOf(Layer* layer) { return dynamic_cast<__Dictionary*>(layer->getUserObject()); }

// The state dictionary, made (in place of any other user object) when the
// layer has none.
__Dictionary* stateFor(Layer* layer) {
    __Dictionary* state = stateOf(layer);
    if (!state) {
        state = __Dictionary::create();
        layer->setUserObject(state);
    }
    return state;
}

bool hasKey(__Dictionary* state, const char* key) { return state->objectForKey(key) != nullptr; }

// Reads the enabled flags, which are stored as __Bool; a missing entry or an object of another
// class counts as false.
bool flagAt(__Dictionary* state, const char* key) {
    auto* value = dynamic_cast<__Bool*>(state->objectForKey(key));
    return value && value->getValue();
}

// A missing entry reads as 0, so an absent setting and a stored 0 look the same to callers.
// changeSetting relies on this when it compares values.
int integerAt(__Dictionary* state, const char* key) {
    auto* value = dynamic_cast<__Integer*>(state->objectForKey(key));
    return value ? value->getValue() : 0;
}

// Gives null for a missing entry or one that is no listener, which detach accepts.
EventListener* listenerAt(__Dictionary* state, const char* key) {
    return dynamic_cast<EventListener*>(state->objectForKey(key));
}

// Does nothing for a null listener or a layer without a dispatcher, so callers can pass a
// looked-up entry without testing it. The dictionary entry is left for the caller to handle.
void detach(Layer* layer, EventListener* listener) {
    veng::EventDispatcher* dispatcher = layer->getEventDispatcher();
    if (dispatcher && listener) dispatcher->removeEventListener(listener);
}

// Hands one record to the installed script engine; its answer, 0 without one.
int send(veng::ScriptEventKind kind, void* data) {
    // The record and the data it points to sit on the stack of this call and its caller, so they
    // are valid only until the dispatch returns.
    veng::ScriptEventRecord record{kind, data};
    return veng::ScriptEngineManager::getInstance()->getScriptEngine()->dispatchScriptEvent(&record);
}

// The listeners' callables hold the layer weakly: a listener may outlive
// its layer in a dispatcher (at a fixed priority), and then reports nothing.
using LayerLink = veng::WeakPointer<Layer>;

// The answer matters only for the began action, where makeOneByOne turns it into a bool; a layer
// that is gone answers 0, hence false.
int sendTouch(const LayerLink& link, int action, veng::Touch* touch, veng::Event* event) {
    Layer* layer = link.get();
    if (!layer) return 0;
    veng::TouchEventData data{action, layer, touch, event};
    return send(veng::SCRIPT_EVENT_TOUCH, &data);
}

void sendTouches(const LayerLink& link, int action, const std::vector<veng::Touch*>& touches,
                 veng::Event* event) {
    Layer* layer = link.get();
    if (!layer) return;
    // Carries a pointer to the listener's own vector rather than a copy, so the touches may be
    // read only while the dispatch runs.
    veng::MultiTouchEventData data{action, layer, &touches, event};
    send(veng::SCRIPT_EVENT_TOUCHES, &data);
}

// The swallow flag is set once here, which is why a later change needs a new listener. The
// callables copy the link, so it must point to the layer before the first of them is made.
EventListener* makeOneByOne(Layer* layer, bool swallow) {
    auto* listener = veng::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(swallow);
    LayerLink link;
    link = layer;
    listener->onTouchBegan = [link](veng::Touch* t, veng::Event* e) {
        // Any nonzero answer from the script engine becomes true; the moved, ended and cancelled
        // callables below drop their answer.
        return sendTouch(link, veng::TOUCH_ACTION_BEGAN, t, e) != 0;
    };
    listener->onTouchMoved = [link](veng::Touch* t, veng::Event* e) {
        sendTouch(link, veng::TOUCH_ACTION_MOVED, t, e);
    };
    listener->onTouchEnded = [link](veng::Touch* t, veng::Event* e) {
        sendTouch(link, veng::TOUCH_ACTION_ENDED, t, e);
    };
    listener->onTouchCancelled = [link](veng::Touch* t, veng::Event* e) {
        sendTouch(link, veng::TOUCH_ACTION_CANCELLED, t, e);
    };
    return listener;
}

// Takes no swallow flag: that setting has an effect only in the one-by-one mode. Each callable
// passes on the whole group of touches in one event.
EventListener* makeAllAtOnce(Layer* layer) {
    auto* listener = veng::EventListenerTouchAllAtOnce::create();
    LayerLink link;
    link = layer;
    using Touches = std::vector<veng::Touch*>;
    listener->onTouchesBegan = [link](const Touches& t, veng::Event* e) {
        sendTouches(link, veng::TOUCH_ACTION_BEGAN, t, e);
    };
    listener->onTouchesMoved = [link](const Touches& t, veng::Event* e) {
        sendTouches(link, veng::TOUCH_ACTION_MOVED, t, e);
    };
    listener->onTouchesEnded = [link](const Touches& t, veng::Event* e) {
        sendTouches(link, veng::TOUCH_ACTION_ENDED, t, e);
    };
    listener->onTouchesCancelled = [link](const Touches& t, veng::Event* e) {
        sendTouches(link, veng::TOUCH_ACTION_CANCELLED, t, e);
    };
    return listener;
}

// Detaches the current touch listeners and, when enabled, attaches a new one
// of the stored mode, swallow flag and priority.
void rebuildTouch(Layer* layer, bool enabled) {
    __Dictionary* state = stateFor(layer);
    // The flag is stored even when no listener can be attached below, so it records what was asked
    // for, not whether a listener exists.
    state->setObject(__Bool::create(enabled), kTouchEnabled);
    // Both keys are looked up because the mode may have changed since the old listener was built,
    // which would leave it under the other key.
    EventListener* allAtOnce = listenerAt(state, kAllAtOnceListener);
    EventListener* oneByOne = listenerAt(state, kOneByOneListener);
    veng::EventDispatcher* dispatcher = layer->getEventDispatcher();
    if (dispatcher && (allAtOnce || oneByOne)) {
        // Detaching comes before the entries are removed, while the dictionary still refers to the
        // listeners.
        detach(layer, allAtOnce);
        detach(layer, oneByOne);
        state->removeObjectForKey(kAllAtOnceListener);
        state->removeObjectForKey(kOneByOneListener);
    }
    if (!enabled || !dispatcher) return;
    // A missing mode or 0 gives the all-at-once listener; any other number, 1 or 5 alike, gives
    // the one-by-one listener.
    const bool oneAtATime = hasKey(state, kTouchMode) && integerAt(state, kTouchMode) != 0;
    EventListener* listener =
        oneAtATime ? makeOneByOne(layer, integerAt(state, kSwallowTouches) != 0) : makeAllAtOnce(layer);
    const int priority = integerAt(state, kPriority);
    // With a fixed priority the listener is added without naming the layer, so its callables
    // depend on the weak link to notice that the layer is gone.
    if (priority != 0)
        dispatcher->addEventListenerWithFixedPriority(listener, priority);
    else
        dispatcher->addEventListenerWithSceneGraphPriority(listener, layer);
    state->setObject(listener, oneAtATime ? kOneByOneListener : kAllAtOnceListener);
}

// Rebuilds an enabled touch listener so it takes a changed setting.
void refreshTouch(Layer* layer, __Dictionary* state) {
    // While touch is disabled a changed setting is just kept in the dictionary, and the next
    // enabling picks it up.
    if (!flagAt(state, kTouchEnabled)) return;
    rebuildTouch(layer, false);
    // Also puts back the enabled flag that the call before it cleared; without it the layer would
    // end up disabled.
    rebuildTouch(layer, true);
}

void storeInteger(Layer* layer, __Dictionary* state, const char* key, int value) {
    // The value must be in the dictionary before the refresh, because rebuildTouch takes the mode,
    // swallow flag and priority from there.
    state->setObject(__Integer::create(value), key);
    refreshTouch(layer, state);
}

// Stores the touch setting under `key` when it changed, which refreshes an
// enabled listener.
void changeSetting(Layer* layer, const char* key, int value) {
    __Dictionary* state = stateFor(layer);
    // On a fresh state a value of 0 equals the missing entry, so nothing is stored and no listener
    // is rebuilt; a value of 1 is stored and refreshes.
    if (value != integerAt(state, key)) storeInteger(layer, state, key, value);
}

// Pushes the setting under `key` as `push` does and answers 1; answers 0,
// pushing nothing, for a layer without a state.
template <class Push>
int pushSetting(lua_State* L, Layer* layer, const char* key, Push&& push) {
    __Dictionary* state = stateOf(layer);
    if (!state) return 0;
    // A layer that has a state but lacks this entry still pushes a value, made from 0: after
    // setKeyboardEnabled alone, getTouchMode gives 0 rather than nothing.
    push(L, integerAt(state, key));
    return 1;
}

// Switches the layer's keyboard or accelerometer input: the flag under
// `flagKey` is set and the old listener detached (its entry stays until a
// new listener replaces it); `switchDevice` (where given) hears the switch;
// when enabled, the listener that `make(link)` builds is added and kept
// under `listenerKey`.
template <class Make>
void switchListener(Layer* self, bool enabled, const char* flagKey, const char* listenerKey,
                    void (*switchDevice)(bool), Make&& make) {
    __Dictionary* state = stateFor(self);
    state->setObject(__Bool::create(enabled), flagKey);
    // Runs when enabling too, so enabling twice replaces the listener instead of adding a second
    // one.
    detach(self, listenerAt(state, listenerKey));
    // Comes before the dispatcher test, so the device follows the flag even when no listener can
    // be attached.
    if (switchDevice) switchDevice(enabled);
    veng::EventDispatcher* dispatcher = self->getEventDispatcher();
    if (!enabled || !dispatcher) return;
    LayerLink link;
    link = self;
    EventListener* listener = make(link);
    dispatcher->addEventListenerWithSceneGraphPriority(listener, self);
    state->setObject(listener, listenerKey);
}

// Detaches the listeners under `keys` when the layer has a state; the
// state's entries stay as they are.
void detachAll(Layer* layer, std::initializer_list<const char*> keys) {
    // Uses stateOf, so detaching never creates a state. The enabled flags stay set as well: after
    // a touch detach, a changed touch setting still finds touch enabled and attaches a new
    // listener.
    if (__Dictionary* state = stateOf(layer))
        for (const char* key : keys) detach(layer, listenerAt(state, key));
}

}  // namespace

namespace layer_input {

void detach_touch_listeners(Layer* layer) { detachAll(layer, {kAllAtOnceListener, kOneByOneListener}); }
void detach_keyboard_listener(Layer* layer) { detachAll(layer, {kKeyboardListener}); }
void detach_accelerometer_listener(Layer* layer) { detachAll(layer, {kAccelerometerListener}); }

// Returns the number of Lua results. The key must name a __Bool entry; one not yet written pushes
// false, while a layer without a state pushes nothing.
int push_flag(lua_State* L, veng::Layer* layer, const char* key) {
    __Dictionary* state = stateOf(layer);
    if (!state) return 0;
    lua_pushboolean(L, flagAt(state, key));
    return 1;
}

}  // namespace layer_input

namespace {

using binding::Binding;
using binding::Form;
using binding::Loose;
using binding::NoResultCall;
using binding::Pushed;

// A layer's input method: no result.
template <class... P, class Act>
int layerInput(lua_State* L, const Binding& b, Act act) {
    // The types in P fix the Lua arguments and their order; act receives the Lua state, the layer
    // and then the converted values. They arrive as lvalues, so an act that keeps one, such as a
    // LuaHandler, has to move it.
    return binding::method<Layer, NoResultCall>(L, b, [&act](NoResultCall& c, Layer* self) {
        return c.list<P...>([&](auto&&... values) { act(c.L, self, values...); });
    });
}

// A layer's input setting, pushed as `push` does, or nothing for a layer
// without a state.
template <class Push>
int layerSetting(lua_State* L, const Binding& b, const char* key, Push push) {
    return binding::method<Layer>(L, b, [&](binding::Call& c, Layer* self) {
        return c.list<>([&] { return Pushed{pushSetting(c.L, self, key, push)}; });
    });
}

}  // namespace

int lua_veng_Layer_registerScriptTouchHandler(lua_State* L) {
    static constexpr Binding b{"cc.Layer:registerScriptTouchHandler",
                               "lua_veng_Layer_registerScriptTouchHandler", Form::HandWritten, true, 1};
    return layerInput<LuaHandler, std::optional<Loose<bool>>, std::optional<Loose<std::int32_t>>,
                      std::optional<Loose<bool>>>(
        L, b,
        [](lua_State* L, Layer* self, LuaHandler& function, std::optional<bool> multiTouches,
           std::optional<std::int32_t> priority, std::optional<bool> swallow) {
            // The script's flag is the reverse of the stored mode: true gives 0 (all at once),
            // while false or no argument gives 1 (one by one).
            const int mode = multiTouches.value_or(false) ? 0 : 1;
            // Each changed setting refreshes an enabled listener on its own.
            changeSetting(self, kTouchMode, mode);
            // With only a function given, a fresh state gets mode 1 and swallow 1, while priority
            // 0 matches the missing entry and is not stored. If touch was already enabled, that
            // makes two rebuilds.
            changeSetting(self, kPriority, priority.value_or(0));
            changeSetting(self, kSwallowTouches, swallow.value_or(true) ? 1 : 0);
            // The same handler kind serves both touch modes, so changing the mode later needs no
            // new registration. The function is moved out here and must not be used afterwards.
            ScriptHandlerMgr::of(L).setHandler(self, std::move(function), veng::HANDLER_LAYER_TOUCHES);
        });
}

int lua_veng_Layer_setTouchEnabled(lua_State* L) {
    static constexpr Binding b{"cc.Layer:setTouchEnabled", "lua_veng_Layer_setTouchEnabled",
                               Form::HandWritten, true, 1};
    // Calls rebuildTouch without comparing flags, so enabling an already enabled layer still
    // replaces its listener.
    return layerInput<Loose<bool>>(
        L, b, [](lua_State*, Layer* self, bool enabled) { rebuildTouch(self, enabled); });
}

int lua_veng_Layer_setTouchMode(lua_State* L) {
    static constexpr Binding b{"cc.Layer:setTouchMode", "lua_veng_Layer_setTouchMode", Form::HandWritten,
                               true, 1};
    // The number is stored as given, without a range check: setTouchMode(5) selects one-by-one
    // touches and getTouchMode then answers 5.
    return layerInput<Loose<std::int32_t>>(
        L, b, [](lua_State*, Layer* self, std::int32_t mode) { changeSetting(self, kTouchMode, mode); });
}

int lua_veng_Layer_getTouchMode(lua_State* L) {
    static constexpr Binding b{"cc.Layer:getTouchMode", "lua_veng_Layer_getTouchMode", Form::HandWritten,
                               true, 0};
    return layerSetting(L, b, kTouchMode, lua_pushinteger);
}

int lua_veng_Layer_setSwallowsTouches(lua_State* L) {
    static constexpr Binding b{"cc.Layer:setSwallowsTouches", "lua_veng_Layer_setSwallowsTouches",
                               Form::HandWritten, true, 1};
    return layerInput<Loose<bool>>(L, b, [](lua_State*, Layer* self, bool swallow) {
        // A change rebuilds an enabled listener in either mode, though only a one-by-one listener
        // uses the flag.
        changeSetting(self, kSwallowTouches, swallow ? 1 : 0);
    });
}

int lua_veng_Layer_isSwallowsTouches(lua_State* L) {
    static constexpr Binding b{"cc.Layer:isSwallowsTouches", "lua_veng_Layer_isSwallowsTouches",
                               Form::HandWritten, true, 0};
    // Turns the stored integer into a Lua boolean, so a state without this entry answers false.
    return layerSetting(L, b, kSwallowTouches,
                        [](lua_State* L, int value) { lua_pushboolean(L, value != 0); });
}

int lua_veng_Layer_setKeyboardEnabled(lua_State* L) {
    static constexpr Binding b{"cc.Layer:setKeyboardEnabled", "lua_veng_Layer_setKeyboardEnabled",
                               Form::HandWritten, true, 1};
    return layerInput<Loose<bool>>(L, b, [](lua_State*, Layer* self, bool enabled) {
        switchListener(
            self, enabled, kKeyboardEnabled, kKeyboardListener, nullptr, [](const LayerLink& link) {
                auto* listener = veng::EventListenerKeyboard::create();
                // A key press sends nothing to the script; only the release below is reported.
                listener->onKeyPressed = [](veng::EventKeyboard::KeyCode, veng::Event*) {};
                listener->onKeyReleased = [link](veng::EventKeyboard::KeyCode keyCode, veng::Event*) {
                    Layer* layer = link.get();
                    if (!layer) return;
                    veng::KeyEventData data{static_cast<int>(keyCode), layer};
                    send(veng::SCRIPT_EVENT_KEYPAD, &data);
                };
                return listener;
            });
    });
}

int lua_veng_Layer_setAccelerometerEnabled(lua_State* L) {
    static constexpr Binding b{"cc.Layer:setAccelerometerEnabled", "lua_veng_Layer_setAccelerometerEnabled",
                               Form::HandWritten, true, 1};
    return layerInput<Loose<bool>>(L, b, [](lua_State*, Layer* self, bool enabled) {
        // The device switch receives just the flag and no layer, so it acts apart from this
        // layer's own listener.
        switchListener(
            self, enabled, kAccelerometerEnabled, kAccelerometerListener,
            veng::Device::setAccelerometerEnabled, [](const LayerLink& link) {
                return veng::EventListenerAcceleration::create([link](veng::Acceleration* acc, veng::Event*) {
                    Layer* layer = link.get();
                    if (!layer) return;
                    // Passes on the listener's own acceleration pointer, so like the other event
                    // data it is meant to be read during the dispatch.
                    veng::ObjectEventData data{layer, acc};
                    send(veng::SCRIPT_EVENT_ACCELEROMETER, &data);
                });
            });
    });
}

int lua_veng_Layer_setAccelerometerInterval(lua_State* L) {
    static constexpr Binding b{"cc.Layer:setAccelerometerInterval", "lua_veng_Layer_setAccelerometerInterval",
                               Form::HandWritten, true, 1};
    // The layer is used only as the receiver of the call: the interval goes straight to the device
    // and is not kept in the layer's state.
    return layerInput<Loose<float>>(
        L, b, [](lua_State*, Layer*, float interval) { veng::Device::setAccelerometerInterval(interval); });
}
