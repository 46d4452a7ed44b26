// The engine's event listeners with Lua callbacks: "create", and where a
// listener has several callbacks "registerScriptHandler" and "clone", of the
// touch, keyboard and mouse listeners (the templates below, which the
// additions rows of the listeners' description name with the listener's
// traits); "create" of the acceleration and custom listeners. Each callback
// forwards to the script engine's dispatchHandlerEvent under its handler
// kind, with the listener as owner. lua_veng_add_manual adds them to their
// classes.
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/base/EventListener.h"
#include "engine/base/ScriptEvents.h"
#include "runtime/HandWritten.h"
#include "runtime/LuaHandler.h"
#include "runtime/conversions/NumberNarrowing.h"
#include "script/HandlerKinds.h"
#include "script/ScriptHandlerMgr.h"

namespace event_listeners {

// A listener's handlers are filed under its engine identity, the address its
// death is reported with.
inline void* owner(veng::Ref* listener) { return listener; }

// Hands one fired callback to the script engine, which calls the listener's
// function of that kind; answers the function's result (0 without one, or
// when no script engine exists any more).
int forward(veng::Ref* listener, int kind, void* args);

// What differs between the listeners with several callbacks: their kinds,
// which callback a kind sets, and the state a clone takes besides handlers.
// Each callable holds the listener it lives in.
struct OneByOne {
    using Listener = veng::EventListenerTouchOneByOne;
    static constexpr int firstKind = veng::HANDLER_TOUCH_BEGAN;
    static constexpr int lastKind = veng::HANDLER_TOUCH_CANCELLED;

    static void setCallback(Listener* l, int kind) {
        if (kind == veng::HANDLER_TOUCH_BEGAN) {
            // The engine claims the touch exactly when the function answers
            // true or a non-zero number.
            l->onTouchBegan = [l](veng::Touch* touch, veng::Event* event) {
                veng::TouchEventArgs args{touch, event};
                return forward(l, veng::HANDLER_TOUCH_BEGAN, &args) != 0;
            };
            return;
        }
        auto callable = [l, kind](veng::Touch* touch, veng::Event* event) {
            veng::TouchEventArgs args{touch, event};
            forward(l, kind, &args);
        };
        if (kind == veng::HANDLER_TOUCH_MOVED)
            l->onTouchMoved = callable;
        else if (kind == veng::HANDLER_TOUCH_ENDED)
            l->onTouchEnded = callable;
        else
            l->onTouchCancelled = callable;
    }
    static void copyState(const Listener* from, Listener* to) {
        to->setSwallowTouches(from->isSwallowTouches());
    }
};

// The callbacks of a listener whose kinds all take one callable type:
// `Traits::callbacks` names them in the order of their kinds, and
// `Traits::callable` makes the callable of a kind. Such a listener's clone
// takes nothing besides its handlers.
template <class Traits>
struct CallbackTable {
    template <class Listener>
    static void setCallback(Listener* l, int kind) {
        l->*Traits::callbacks[kind - Traits::firstKind] = Traits::callable(l, kind);
    }
    template <class Listener>
    static void copyState(const Listener*, Listener*) {}
};

struct AllAtOnce : CallbackTable<AllAtOnce> {
    using Listener = veng::EventListenerTouchAllAtOnce;
    static constexpr int firstKind = veng::HANDLER_TOUCHES_BEGAN;
    static constexpr int lastKind = veng::HANDLER_TOUCHES_CANCELLED;
    static constexpr decltype(&Listener::onTouchesBegan) callbacks[] = {
        &Listener::onTouchesBegan, &Listener::onTouchesMoved, &Listener::onTouchesEnded,
        &Listener::onTouchesCancelled};

    static auto callable(Listener* l, int kind) {
        // The record takes its own copy of the engine's touches.
        return [l, kind](const std::vector<veng::Touch*>& touches, veng::Event* event) {
            veng::TouchesEventArgs args{touches, event};
            forward(l, kind, &args);
        };
    }
};

struct Keyboard : CallbackTable<Keyboard> {
    using Listener = veng::EventListenerKeyboard;
    static constexpr int firstKind = veng::HANDLER_KEY_PRESSED;
    static constexpr int lastKind = veng::HANDLER_KEY_RELEASED;
    static constexpr decltype(&Listener::onKeyPressed) callbacks[] = {&Listener::onKeyPressed,
                                                                      &Listener::onKeyReleased};

    static auto callable(Listener* l, int kind) {
        return [l, kind](veng::EventKeyboard::KeyCode keyCode, veng::Event* event) {
            veng::KeyboardEventArgs args{static_cast<int>(keyCode), event};
            forward(l, kind, &args);
        };
    }
};

struct Mouse : CallbackTable<Mouse> {
    using Listener = veng::EventListenerMouse;
    static constexpr int firstKind = veng::HANDLER_MOUSE_DOWN;
    static constexpr int lastKind = veng::HANDLER_MOUSE_SCROLL;
    static constexpr decltype(&Listener::onMouseDown) callbacks[] = {
        &Listener::onMouseDown, &Listener::onMouseUp, &Listener::onMouseMove, &Listener::onMouseScroll};

    static auto callable(Listener* l, int kind) {
        return [l, kind](veng::EventMouse* event) {
            veng::MouseEventArgs args{event};
            forward(l, kind, &args);
        };
    }
};

// cls:create(): a listener without callbacks; nothing when none was made.
template <class Listener, class Traits>
int create(lua_State* L, const binding::Binding& b) {
    static_assert(std::is_same_v<Listener, typename Traits::Listener>, "the traits of another listener");
    return binding::call(L, b, [](binding::Call& c) {
        return c.list<>([&] {
            auto* listener = Listener::create();
            if (!listener) return binding::Pushed{0};
            binding::push_result(c.L, listener);
            return binding::Pushed{1};
        });
    });
}

// listener:registerScriptHandler(function, kind). A kind the class does not
// have files nothing, and the function stored for it is released again.
template <class Listener, class Traits>
int register_script_handler(lua_State* L, const binding::Binding& b) {
    static_assert(std::is_same_v<Listener, typename Traits::Listener>, "the traits of another listener");
    return binding::method<Listener, binding::NoResultCall>(
        L, b, [](binding::NoResultCall& c, Listener* self) {
            return c.list<LuaHandler, binding::Loose<std::int32_t>>(
                [&](LuaHandler& function, std::int32_t kind) {
                    if (kind < Traits::firstKind || kind > Traits::lastKind) return;
                    ScriptHandlerMgr::of(c.L).setHandler(owner(self), std::move(function), kind);
                    Traits::setCallback(self, kind);
                });
        });
}

// listener:clone(): a new listener with its own ids for the source's
// functions, and callbacks only where the source has a handler; nothing
// when none was made.
template <class Listener, class Traits>
int clone(lua_State* L, const binding::Binding& b) {
    static_assert(std::is_same_v<Listener, typename Traits::Listener>, "the traits of another listener");
    return binding::method<Listener>(L, b, [](binding::Call& c, Listener* self) {
        return c.list<>([&] {
            auto* copy = Listener::create();
            if (!copy) return binding::Pushed{0};
            ScriptHandlerMgr& handlers = ScriptHandlerMgr::of(c.L);
            for (int kind = Traits::firstKind; kind <= Traits::lastKind; ++kind) {
                const LuaHandler* source = handlers.handler(owner(self), kind);
                if (!source) continue;
                LuaHandler copied = source->duplicate();
                if (!copied) continue;  // the source's id holds no function
                handlers.setHandler(owner(copy), std::move(copied), kind);
                Traits::setCallback(copy, kind);
            }
            Traits::copyState(self, copy);
            binding::push_result(c.L, copy);
            return binding::Pushed{1};
        });
    });
}

}  // namespace event_listeners
